#pragma once
// A PostgreSQL address as libpq takes it: a connection URI
//   postgresql://[user@][host][:port][/database][?name=value&...]
// with the host a TCP name or address, or a socket folder (percent-encoded, or as ?host=/path).
// A password in the address (user:password@ or ?password=) is refused: credentials come from the
// password file, the service file or the environment, never from a command line or a settings file.

#include <QString>

namespace kt::records {

struct PgAddress {
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString options; // Qt's QPSQL connect options ("name='value';..."), the time-out first
    QString error;   // why the address cannot be used; never repeats the address
    bool passwordGiven = false;
};

PgAddress parsePgAddress(const QString& address);

} // namespace kt::records
