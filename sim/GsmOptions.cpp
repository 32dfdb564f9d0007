/*
 * Builds the module's starting memory and its GSM chip from ktsim's command line. factoryMemory
 * encodes a sample configuration into the image layout and adds two own-memory numbers;
 * setUpGsmSide loads that memory unless "memory" or --erased is set, then parses each GSM option
 * into a GsmOptions value. It returns a null pointer with the error text set on the first unusable
 * value, and otherwise installs the chip, whose output is written to the server's line.
 */
#include "GsmOptions.h"

#include "PtyServer.h"
#include "SimGsm.h"
#include "SimModule.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace kt::sim {

namespace {

const QCommandLineOption kImei("imei", "IMEI of the GSM chip (15 digits).", "DIGITS");
const QCommandLineOption kPin("pin", "PIN of the SIM card (default 1234).", "PIN");
const QCommandLineOption kPhonebook("phonebook",
                                    "SIM phone book: entries INDEX=NUMBER:NAME separated by ';' "
                                    "(\"\" for an empty book).",
                                    "LIST");
const QCommandLineOption kBalance("balance", "The network's answer to the balance code.", "TEXT");
const QCommandLineOption kBalanceDelay("balance-delay", "Milliseconds before the balance answer arrives.",
                                       "MS");
const QCommandLineOption kGsmSilent("gsm-silent", "The GSM chip never answers.");
const QCommandLineOption
    kGsmRefuse("gsm-refuse",
               "The GSM chip answers ERROR (or the ANSWER given, e.g. \"+CME ERROR: 20\") "
               "to every line that starts with PREFIX.",
               "PREFIX[=ANSWER]");
const QCommandLineOption kErased("erased", "Start from erased memory (all 0xFF) instead of the factory "
                                           "configuration.");

} // namespace

QList<QCommandLineOption> gsmOptions() {
    return {kImei, kPin, kPhonebook, kBalance, kBalanceDelay, kGsmSilent, kGsmRefuse, kErased};
}

QByteArray factoryMemory(int product, int firmware) {
    ModuleData m;
    m.productCode = product;
    m.firmwareVersion = firmware;
    FormModel& f = m.form;
    f.setText("MaskEdit1", QStringLiteral("+36301234567"));
    f.setText("MaskEdit2", QStringLiteral("+36209876543"));
    f.setText("Edit2", QStringLiteral("Minta Kft."));
    f.setText("Edit3", QStringLiteral("Budapest, Fő utca 1."));
    f.setText("riasztas", QStringLiteral("Bejárati ajtó riasztás"));
    f.setText("riasztas2", QStringLiteral("Garázs riasztás"));
    // What the configuration does not cover stays erased flash (0xFF).
    m.imageBuffer.fill(char(0xFF));
    EncodeImage(m);
    QByteArray memory = m.imageBuffer.left(SimModule::kMemorySize);
    // Pads with 0xFF when the encoded image is shorter than the module memory; a longer one was
    // already cut by left.
    memory.resize(SimModule::kMemorySize, char(0xFF));
    // Two own-memory numbers (entries of 16 bytes from page 0x3600: the number, 0xFF, the rights at 14).
    const QByteArray own[] = {"+36301234567", "+36209876543"};
    for (int i = 0; i < 2; ++i) {
        // Page 0x3600 is byte offset 0x360000; entry 1 starts at 0x360010, and its rights byte is
        // at 0x36001E.
        memory.replace(0x3600 * 256 + 16 * i, int(own[i].size()), own[i]);
        memory[0x3600 * 256 + 16 * i + 14] = 0; // no control rights
    }
    return memory;
}

std::shared_ptr<SimGsm> setUpGsmSide(const QCommandLineParser& parser, SimModule& module, PtyServer& server,
                                     QString* error) {
    if (!parser.isSet(QStringLiteral("memory")) && !parser.isSet(kErased))
        module.loadMemory(factoryMemory(module.productCode, module.firmware));

    GsmOptions o;
    if (parser.isSet(kImei)) o.imei = parser.value(kImei);
    if (parser.isSet(kPin)) o.pin = parser.value(kPin);
    // Compiled once; the checks apply to the GsmOptions defaults as well when --imei or --pin is
    // not given.
    static const QRegularExpression imei(QStringLiteral("^[0-9]{15}$")), pin(QStringLiteral("^[0-9]{4}$"));
    if (!imei.match(o.imei).hasMatch() || !pin.match(o.pin).hasMatch()) {
        *error = QStringLiteral("--imei takes 15 digits, --pin 4 digits");
        return nullptr;
    }
    if (parser.isSet(kBalance)) o.balance = parser.value(kBalance);
    o.silent = parser.isSet(kGsmSilent);
    if (parser.isSet(kGsmRefuse)) {
        const QString v = parser.value(kGsmRefuse);
        // Without '=' the index is -1 and left(-1) returns the whole value: "AT+CPIN" becomes the
        // prefix and the refusal keeps its default, while "AT+CPIN=+CME ERROR: 20" splits at the
        // first '='.
        const qsizetype eq = v.indexOf('=');
        o.refusePrefix = v.left(eq).toLatin1();
        if (eq >= 0) o.refusal = v.mid(eq + 1).toLatin1();
        // "=X" leaves an empty prefix and "P=" an empty answer; both are rejected.
        if (o.refusePrefix.isEmpty() || o.refusal.isEmpty()) {
            *error = QStringLiteral("--gsm-refuse takes PREFIX or PREFIX=ANSWER");
            return nullptr;
        }
    }
    if (parser.isSet(kBalanceDelay)) {
        bool ok = false;
        o.balanceDelayMs = parser.value(kBalanceDelay).toInt(&ok);
        // Zero is allowed and means no delay beyond the chip's own handling.
        if (!ok || o.balanceDelayMs < 0) {
            *error = QStringLiteral("--balance-delay takes milliseconds");
            return nullptr;
        }
    }
    if (parser.isSet(kPhonebook)) {
        // A given book replaces the default one; "" yields no entries after SkipEmptyParts, so the
        // book stays empty.
        o.phonebook.clear();
        for (const QString& entry : parser.value(kPhonebook).split(';', Qt::SkipEmptyParts)) {
            const qsizetype eq = entry.indexOf('=');
            bool ok = false;
            const int index = entry.left(eq).toInt(&ok);
            if (eq < 0 || !ok || index < 1 || index > 250) {
                *error = QStringLiteral("--phonebook takes INDEX=NUMBER:NAME;... (index 1 to 250)");
                return nullptr;
            }
            const QString rest = entry.mid(eq + 1);
            const qsizetype colon = rest.indexOf(':');
            // "3=+3630:Anna" stores number "+3630" with name "Anna" at index 3; "3=+3630" has no
            // colon, so left(-1) keeps the whole number and the name is empty.
            o.phonebook.insert(index, {rest.left(colon), colon < 0 ? QString() : rest.mid(colon + 1)});
        }
    }
    // The lambda captures the server by reference, so the server must outlive the returned chip.
    return installGsm(module, o, [&server](const QByteArray& b) { server.writeToLine(b); });
}

} // namespace kt::sim
