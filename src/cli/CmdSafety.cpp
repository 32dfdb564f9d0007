// Keeping configurations safe on the command line:
//   archive [CUSTOMER]                                  the archived configurations, one JSON object a line
//   diff A.dat B.dat [--product CODE] [--firmware N] [--json]
//                                                       the settings that differ; exit 0 equal, 1 different
//   set IN.dat NAME=VALUE... -o OUT.dat [--product CODE] [--firmware N]
//                                                       a configuration with settings changed
// Values take the form `show` prints them in.
#include "cli/Safety.h"

#include "cli/Cli.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/SettingPlaces.h"
#include "module/config/ConfigDiff.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/config/SettingValues.h"
#include "module/engine/Engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace kt::cli {

namespace {

int fail(int code, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return code;
}

struct SafetyArgs {
    int product = 72;
    int firmware = 88;
    bool json = false;
    QString out;
    QStringList plain; // file names and assignments, in order
    QString error;
};

SafetyArgs parse(const QStringList& args, bool allowJson, bool allowOut) {
    SafetyArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        if (s == "--product" || s == "--firmware") {
            bool ok = false;
            const int v = args.value(i + 1).toInt(&ok);
            if (!ok || i + 1 >= args.size()) {
                a.error = "bad " + s + " value: " + args.value(i + 1);
                return a;
            }
            (s == "--product" ? a.product : a.firmware) = v;
            ++i;
        } else if (allowJson && s == "--json") {
            a.json = true;
        } else if (allowOut && (s == "-o" || s == "--output")) {
            if (i + 1 >= args.size()) {
                a.error = s + " needs a file name";
                return a;
            }
            a.out = args[++i];
        } else if (s.startsWith("--")) {
            a.error = "unknown option: " + s;
            return a;
        } else {
            a.plain << s;
        }
    }
    return a;
}

void printLine(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
}

int archive(const Options& opt) {
    if (opt.args.size() > 1 || (!opt.args.isEmpty() && opt.args.first().startsWith("--")))
        return fail(Usage, "usage: archive [CUSTOMER]");
    for (const ArchiveEntry& e : listArchive(opt.args.value(0)))
        printLine({{"customer", e.customer},
                   {"date", e.time.toString(Qt::ISODate)},
                   {"product", e.product},
                   {"direction", e.direction},
                   {"file", e.path}});
    return Ok;
}

int diff(const Options& opt) {
    const SafetyArgs a = parse(opt.args, true, false);
    if (!a.error.isEmpty() || a.plain.size() != 2)
        return fail(Usage, a.error.isEmpty()
                               ? "usage: diff A.dat B.dat [--product CODE] [--firmware N] [--json]"
                               : a.error);
    QString error;
    const auto fa = openForCompare(a.plain[0], a.product, a.firmware, &error);
    if (!fa) return fail(BadFile, error);
    const auto fb = openForCompare(a.plain[1], a.product, a.firmware, &error);
    if (!fb) return fail(BadFile, error);
    const QList<SettingDifference> diffs = compareSettings(*fa, *fb, gui::windowPlace);
    if (a.json) {
        QJsonArray list;
        for (const SettingDifference& d : diffs)
            list.append(differenceJson(d));
        std::fputs(QJsonDocument(list).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
    } else {
        for (const SettingDifference& d : diffs)
            std::printf("%s\n", qPrintable(differenceLine(d)));
    }
    return diffs.isEmpty() ? 0 : 1;
}

int set(const Options& opt) {
    const SafetyArgs a = parse(opt.args, false, true);
    if (!a.error.isEmpty() || a.plain.size() < 2 || a.out.isEmpty())
        return fail(Usage, a.error.isEmpty()
                               ? "usage: set IN.dat NAME=VALUE... -o OUT.dat [--product CODE] [--firmware N]"
                               : a.error);
    for (const QString& assignment : a.plain.mid(1))
        if (!assignment.contains('=')) return fail(Usage, assignment + ": NAME=VALUE is needed");
    ModuleData m;
    m.productCode = a.product;
    m.firmwareVersion = a.firmware;
    const auto settings = openSettings(opt);
    m.company = settings->read("company");
    m.brandWriteAllowed = m.company.startsWith('*');
    if (const FileResult r = openConfigFile(m, a.plain.first()); !r) return fail(BadFile, r.error);
    if (const QString e = applyAssignments(m, a.plain.mid(1)); !e.isEmpty()) return fail(BadFile, e);
    if (const FileResult r = saveConfigFile(m, a.out); !r) return fail(BadFile, r.error);
    return Ok;
}

} // namespace

QString applyAssignments(ModuleData& m, const QStringList& assignments) {
    for (const QString& s : assignments)
        if (!s.contains('=')) return s + ": NAME=VALUE is needed";
    ConsoleDialogs dialogs; // the rules' notes go to stderr
    EditingRules rules(m, dialogs);
    for (const QString& s : assignments) {
        if (const QString e = applySetting(m, s); !e.isEmpty()) return e;
        const QString name = s.left(s.indexOf('='));
        if (const QString hint = inputHint(name, m.form.text(name)); !hint.isEmpty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(hint));
    }
    rules.rulesBeforeWrite();
    return {};
}

void archiveAfterTransfer(const ModuleData& m, ArchiveDirection direction, const SettingsStore& settings) {
    if (!archiveEnabled(settings)) return;
    const ArchiveResult r = saveToArchive(m, direction, QDateTime::currentDateTime());
    if (r.ok)
        std::fprintf(stderr, "archived: %s\n", qPrintable(r.path));
    else
        std::fprintf(stderr, "not archived: %s\n", qPrintable(r.error));
}

void printVerifyDifferences(Engine& engine) {
    const ModuleData& m = engine.module();
    const auto diffs = writeDifferences(engine.sentImage, engine.readBackImage, engine.verifyMismatches,
                                        m.productCode, m.firmwareVersion, gui::windowPlace);
    for (const SettingDifference& d : diffs)
        std::fprintf(stderr, "%s\n", qPrintable(differenceLine(d)));
}

KT_CLI_COMMAND("archive", "archive [CUSTOMER]  list the archived configurations as JSON lines", archive);
KT_CLI_COMMAND("diff",
               "diff A.dat B.dat [--product CODE] [--firmware N] [--json]  print the settings that differ",
               diff);
KT_CLI_COMMAND(
    "set", "set IN.dat NAME=VALUE... -o OUT.dat [--product CODE] [--firmware N]  change settings of a file",
    set);

} // namespace kt::cli
