#include "records/PgAddress.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace kt::records {

namespace {

// A value in libpq's connection string: quoted, with quote and backslash escaped.
QString quoted(QString v) {
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: it's becomes 'it\'s'.
    v.replace('\\', QLatin1String("\\\\"));
    v.replace('\'', QLatin1String("\\'"));
    return '\'' + v + '\'';
}

QString decoded(const QString& part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

PgAddress parsePgAddress(const QString& address) {
    PgAddress a;
    // Taken apart as libpq does: scheme, [user[:password]@]host[:port], /database, ?name=value&...
    qsizetype schemeEnd = -1;
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (address.startsWith(QLatin1String(scheme))) schemeEnd = qsizetype(qstrlen(scheme));
    const QString rest = schemeEnd < 0 ? QString() : address.mid(schemeEnd);
    // Everything after the first '?' is the query. section gives the text before it, or the whole
    // rest when there is no '?'.
    const QString beforeQuery = rest.section('?', 0, 0);
    const QString queryText = rest.contains('?') ? rest.mid(rest.indexOf('?') + 1) : QString();
    const QString authority = beforeQuery.section('/', 0, 0);
    // The last '@' separates the user info from the host, so an earlier '@' stays in the user
    // info. With no '@', lastIndexOf gives -1 and hostPort is the whole authority.
    const QString userInfo = authority.contains('@') ? authority.left(authority.lastIndexOf('@')) : QString();
    const QString hostPort = authority.mid(authority.lastIndexOf('@') + 1);
    QList<std::pair<QString, QString>> items;
    for (const QString& item : queryText.split('&', Qt::SkipEmptyParts))
        items.append({decoded(item.section('=', 0, 0)), decoded(item.section('=', 1))});
    const bool passwordItem = std::any_of(items.begin(), items.end(),
                                          [](const auto& i) { return i.first == QLatin1String("password"); });
    // The address itself stays unsaid: it may hold the password.
    a.passwordGiven = userInfo.contains(':') || passwordItem;
    if (schemeEnd < 0) {
        a.error = QStringLiteral("not a postgresql:// connection address");
        return a;
    }
    // The error names only the problem and never echoes the address, because the address holds the
    // password.
    if (a.passwordGiven) {
        a.error = QStringLiteral("the records address carries a password; give it through the password file "
                                 "(~/.pgpass), the service file or PGPASSWORD instead");
        return a;
    }
    a.user = decoded(userInfo);
    QString host = hostPort, port;
    // For [::1]:5432, the port is the text after ']' without its ':', and the host is the text
    // between the brackets.
    if (host.startsWith('[')) { // an IPv6 address
        port = host.section(']', 1).mid(1);
        host = host.section(']', 0, 0).mid(1);
    } else if (host.contains(':')) {
        // Otherwise the last ':' separates the port, so host1:5433 gives host host1 and port 5433.
        port = host.section(':', -1);
        host = host.section(':', 0, -2);
    }
    a.host = decoded(host);
    if (!port.isEmpty()) {
        bool ok = false;
        a.port = port.toInt(&ok);
        if (!ok || a.port <= 0 || a.port > 65535) {
            a.error = QStringLiteral("the records address has a port that is not a number");
            return a;
        }
    }
    // The path after the first '/' is the database. A dbname parameter is used only when this is
    // empty.
    a.database = decoded(beforeQuery.section('/', 1));
    QStringList options{QStringLiteral("connect_timeout=2")};
    for (const auto& [name, value] : items) {
        // A name must start with a letter and hold only letters, digits and underscores, because
        // names go into the options string unquoted.
        if (name.isEmpty() || !name.at(0).isLetter() ||
            name.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")))) {
            a.error = QStringLiteral("the records address has a parameter that is not a name: %1").arg(name);
            return a;
        }
        // Parts from the URI win: the host, dbname, user and port parameters fill a field only
        // when the URI left it empty.
        if (name == QLatin1String("host") && a.host.isEmpty()) {
            a.host = value;
        } else if (name == QLatin1String("dbname") && a.database.isEmpty()) {
            a.database = value;
        } else if (name == QLatin1String("user") && a.user.isEmpty()) {
            a.user = value;
        } else if (name == QLatin1String("port") && a.port == 0) {
            a.port = value.toInt();
        } else if (name == QLatin1String("connect_timeout")) {
            // A given connect_timeout replaces the default in slot 0 instead of adding a second
            // entry.
            options[0] = name + '=' + quoted(value);
        } else {
            options << name + '=' + quoted(value);
        }
    }
    a.options = options.join(';');
    return a;
}

} // namespace kt::records
