// Configuration files on the command line:
//   show FILE.dat [--product CODE] [--firmware N]   the module window's settings decoded from a file, as JSON
//   show --names                                    every setting's readable name and control name
//   new --product CODE OUT.dat                      a freshly opened window's configuration
#include "cli/Cli.h"
#include "form/Settings.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/LiveChange.h"
#include "module/config/ModuleData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>

namespace kt::cli {

namespace {

struct FileArgs {
    int product = 72;
    bool productGiven = false;
    int firmware = 88;
    QStringList files;
    QString error;
};

// The values of --product and --firmware, checked; the files in order.
FileArgs parseFileArgs(const Args& args) {
    FileArgs out;
    out.files = args.positional;
    if (args.has("--product")) {
        if (const QString why = checkProductCode(args.value("--product"), &out.product); !why.isEmpty()) {
            out.error = why;
            return out;
        }
        out.productGiven = true;
    }
    if (args.has("--firmware")) {
        bool ok = false;
        const int v = args.value("--firmware").toInt(&ok);
        if (!ok || v < 0 || v > 255) {
            out.error =
                cliText("msgCliBadFirmware",
                        QStringLiteral("hibás --firmware érték (0-255, pl. 88 a 8.8-as verzióhoz): %1"))
                    .arg(args.value("--firmware"));
            return out;
        }
        out.firmware = v;
    }
    return out;
}

QJsonValue controlValue(const FormModel& form, const Control& c) {
    switch (c.kind) {
    case Kind::Edit:
    case Kind::MaskEdit:
        return c.text; // a label's text is the window's caption, not a setting
    case Kind::ComboBox:
        // A list that takes typed text (access point name, DNS servers ...) holds text that is not one
        // of its items: that text is the setting.
        if (c.index < 0 && !c.text.isEmpty()) return c.text;
        return c.index;
    case Kind::RadioGroup:
        return c.index;
    case Kind::CheckBox:
        return c.checked;
    case Kind::SpinEdit:
    case Kind::TrackBar:
        return c.value;
    case Kind::CheckList: {
        QJsonArray a;
        for (bool b : c.itemChecked)
            a.append(b);
        return a;
    }
    case Kind::Grid: {
        if (c.name != "StringGrid2" && c.name != "StringGrid3") return QJsonValue::Undefined;
        QJsonArray rows;
        for (int r = 0; r < form.rowCount(c.name); ++r)
            rows.append(QJsonArray::fromStringList(c.cells[r]));
        return rows;
    }
    default:
        return QJsonValue::Undefined;
    }
}

// show --names: every setting's readable name and control name, one pair a line.
int showNames() {
    for (const SettingName& n : settingNameTable())
        std::printf("%s %s\n", n.readable, n.control);
    return Ok;
}

int show(const Options& opt) {
    if (opt.arg.has("--names")) {
        if (!opt.arg.positional.isEmpty())
            return usageError("show",
                              cliText("msgCliUnexpectedArg", QStringLiteral("váratlan argumentum: %1"))
                                  .arg(opt.arg.positional.first()));
        return showNames();
    }
    // One file, unless --names: the reader lets none through for that.
    if (opt.arg.positional.isEmpty())
        return usageError(
            "show", cliText("msgCliMissingArgument", QStringLiteral("%1: hiányzó argumentum")).arg("show"));
    const FileArgs a = parseFileArgs(opt.arg);
    if (!a.error.isEmpty()) return usageError("show", a.error);
    if (const QString why = checkConfigFile(a.files.first()); !why.isEmpty()) return fail(BadFile, why);
    ModuleData m;
    m.productCode = a.product;
    m.firmwareVersion = a.firmware;
    if (FileResult r = openConfigFile(m, a.files.first()); !r) return fail(BadFile, r.error);

    QJsonObject controls;
    for (const QString& name : m.form.names()) {
        const QJsonValue v = controlValue(m.form, *m.form.find(name));
        if (!v.isUndefined()) controls.insert(name, v);
    }
    QJsonArray mask;
    for (size_t i = 0; i < 256; ++i)
        mask.append(m.eventSmsMask[i + 1]);
    controls.insert("eventSmsMask", mask);
    const QJsonObject out{{"product", a.product}, {"firmware", a.firmware}, {"controls", controls}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return Ok;
}

int newFile(const Options& opt) {
    const FileArgs a = parseFileArgs(opt.arg);
    if (!a.error.isEmpty()) return usageError("new", a.error);
    // The product decides the whole layout of the file: there is no default to fall back on.
    if (!a.productGiven)
        return usageError("new",
                          cliText("msgCliNewNeedsProduct",
                                  QStringLiteral("new: meg kell adni a --product CODE értéket (72-76): new "
                                                 "--product CODE OUT.dat")));
    if (const QString why = checkOutputPath(a.files.first()); !why.isEmpty()) return fail(BadFile, why);
    ModuleData m;
    m.productCode = a.product;
    m.firmwareVersion = a.firmware;
    // The brand text in the image comes from the "company" setting, as in the module window.
    const SettingsStore settings =
        opt.settingsFile.isEmpty() ? SettingsStore() : SettingsStore(opt.settingsFile);
    m.company = settings.read("company");
    if (FileResult r = saveConfigFile(m, a.files.first()); !r) return fail(BadFile, r.error);
    return Ok;
}

} // namespace

KT_CLI_COMMAND_ABOUT("show", "show FILE.dat [--product CODE] [--firmware N] | show --names",
                     "msgCliAboutShow", "egy konfigurációs fájl beállításainak kiírása JSON-ként", show);
KT_CLI_COMMAND_ABOUT("new", "new --product CODE OUT.dat", "msgCliAboutNew",
                     "alapértelmezett konfigurációs fájl írása", newFile);
KT_CLI_HELP("show",
            {productOption(), firmwareOption(),
             KT_CLI_OPT("--names", "", "msgCliOptShowNames",
                        "a beállítások olvasható nevei (a get és a change ezeket is érti)")},
            0, 1, exitCodes({Ok, Usage, BadFile}), "show module.dat --product 73");
KT_CLI_HELP("new", {productOption(), firmwareOption()}, 1, 1, exitCodes({Ok, Usage, BadFile}),
            "new --product 72 default.dat");

} // namespace kt::cli
