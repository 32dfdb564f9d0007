// Keeping configurations safe on the command line:
//   archive [CUSTOMER]                                  the archived configurations, one JSON object a line
//   diff A.dat B.dat [--product CODE] [--firmware N] [--json]
//                                                       the settings that differ, then every area whose
//                                                       bytes differ where no setting showed it; exit as
//                                                       diff(1): 0 same, 1 different, 2 trouble
//   set IN.dat NAME=VALUE... -o OUT.dat [--product CODE] [--firmware N]
//                                                       a configuration with exactly the named settings
//                                                       changed (their bits only; every other byte of the
//                                                       file stays as it was)
// Values take the form `show` prints them in.
#include "cli/Safety.h"

#include "cli/Cli.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "i18n/Localisation.h"
#include "module/config/ConfigDiff.h"
#include "module/config/ConfigFiles.h"
#include "module/config/Encodings.h"
#include "module/config/ImageCodec.h"
#include "module/config/LiveChange.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/config/SettingPlaces.h"
#include "module/config/SettingValues.h"
#include "module/engine/Engine.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>
#include <cstring>

namespace kt::cli {

namespace {

// Decoding without --firmware: firmware 8.8.
constexpr int kDefaultFirmware = 88;

struct SafetyArgs {
    int product = 0;  // 0: not given
    int firmware = 0; // 0: not given
    bool json = false;
    QString out;
    QStringList plain; // file names and assignments, in order
    QString error;
};

// The values of --product and --firmware, checked.
SafetyArgs parse(const Args& args) {
    SafetyArgs a;
    a.json = args.has("--json");
    a.out = args.value("--output");
    a.plain = args.positional;
    for (const QString& s : {QStringLiteral("--product"), QStringLiteral("--firmware")}) {
        if (!args.has(s)) continue;
        bool ok = false;
        const int v = args.value(s).toInt(&ok);
        if (!ok || v < 1 || (s == "--product" && (v < 72 || v > 76))) {
            a.error =
                cliText("msgCliBadOptionValue", QStringLiteral("hibás %1 érték: %2")).arg(s, args.value(s));
            return a;
        }
        (s == "--product" ? a.product : a.firmware) = v;
    }
    return a;
}

void printLine(const QJsonObject& o) {
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
}

// A window model whose captions and list items are in this run's language: the places and item names
// of difference lines come from it. It takes the language table before any file is opened into a
// model of its own, so the table touches no value of theirs; the pages that repeat input 1's captions
// take them too.
std::unique_ptr<ModuleData> captionModel(int product, int firmware) {
    auto m = std::make_unique<ModuleData>();
    m->productCode = product;
    m->firmwareVersion = firmware;
    i18n::applyTableToLiveModels(language());
    i18n::propagateTexts({}, {}, {});
    return m;
}

// A value as a person reads it: a list's item name in this run's language (the position stays in
// the JSON), yes or no for a check box, else the value as `show` prints it.
QString readableValue(const FormModel& names, const QString& control, const QJsonValue& v) {
    const Control* c = names.find(control);
    if (c && (c->kind == Kind::ComboBox || c->kind == Kind::RadioGroup) && v.isDouble()) {
        const QString item = c->items.value(v.toInt());
        if (!item.isEmpty()) return item;
    }
    if (c && c->kind == Kind::CheckBox && v.isBool())
        return v.toBool() ? cliText("msgCliYes", QStringLiteral("igen"))
                          : cliText("msgCliNo", QStringLiteral("nem"));
    return compactJson(v);
}

// "PAGE / CAPTION (NAME): A -> B" in this run's language, with item names for lists.
QString namedDifferenceLine(const SettingDifference& d, const FormModel& names) {
    if (d.control.isEmpty() || d.row >= 0) return differenceLine(d);
    QString where = d.place.page.isEmpty() ? QStringLiteral("-") : d.place.page;
    where += QStringLiteral(" / ") + (d.place.caption.isEmpty() ? d.control : d.place.caption);
    return QStringLiteral("%1 (%2): %3 -> %4")
        .arg(where, d.name, readableValue(names, d.control, d.a), readableValue(names, d.control, d.b));
}

int archive(const Options& opt) {
    for (const ArchiveEntry& e : listArchive(opt.arg.positional.value(0)))
        printLine({{"customer", e.customer},
                   {"folder", e.folder},
                   {"date", e.time.toString(Qt::ISODate)},
                   {"product", e.product},
                   {"direction", e.direction},
                   {"file", e.path}});
    return Ok;
}

// diff(1)'s exit codes: 0 same, 1 different, 2 trouble (usage, a file that cannot be read).
constexpr int kDiffSame = 0, kDiffDifferent = 1, kDiffTrouble = 2;

QByteArray readWhole(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + ": " + f.errorString();
        return {};
    }
    // A configuration file is 4,065,024 bytes; anything past that is not part of it.
    QByteArray data = f.read(kConfigFileSize + 1);
    if (data.size() > kConfigFileSize) data.truncate(kConfigFileSize);
    return data;
}

int diff(const Options& opt) {
    const SafetyArgs a = parse(opt.arg);
    if (!a.error.isEmpty()) return usageError("diff", a.error);
    const int product = a.product ? a.product : kDefaultProduct;
    const int firmware = a.firmware ? a.firmware : kDefaultFirmware;
    QString error;
    const QByteArray bytesA = readWhole(a.plain[0], &error);
    if (!error.isEmpty()) return fail(kDiffTrouble, error);
    const QByteArray bytesB = readWhole(a.plain[1], &error);
    if (!error.isEmpty()) return fail(kDiffTrouble, error);
    // The lines name pages and captions in this run's language: they come from a window model of their
    // own that takes the language table before the two files are opened, so the table touches no value
    // of theirs. The JSON keeps the design captions scripts may match.
    const std::unique_ptr<ModuleData> captions = a.json ? nullptr : captionModel(product, firmware);
    const auto fa = openForCompare(a.plain[0], product, firmware, &error);
    if (!fa) return fail(kDiffTrouble, error);
    const auto fb = openForCompare(a.plain[1], product, firmware, &error);
    if (!fb) return fail(kDiffTrouble, error);
    const PlaceOf place =
        a.json ? PlaceOf(windowPlace) : PlaceOf([&captions](const FormModel&, const QString& c) {
            return windowPlace(captions->form, c);
        });
    const QList<SettingDifference> diffs = compareSettings(*fa, *fb, place);
    const QList<AreaDifference> areas = compareAreas(bytesA, bytesB, diffs);
    if (a.json) {
        QJsonArray list;
        for (const SettingDifference& d : diffs)
            list.append(differenceJson(d));
        for (const AreaDifference& d : areas)
            list.append(areaJson(d));
        std::fputs(QJsonDocument(list).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
    } else {
        for (const SettingDifference& d : diffs)
            std::printf("%s\n", qPrintable(namedDifferenceLine(d, captions->form)));
        for (const AreaDifference& d : areas)
            std::printf("%s\n", qPrintable(areaLine(d)));
    }
    if (!a.product && !areas.isEmpty())
        std::fprintf(
            stderr, "%s\n",
            qPrintable(cliText("msgCliDecodedAs",
                               QStringLiteral("%1 beállításaként dekódolva; a --product CODE egy másik "
                                              "termék beállításait mutatja"))
                           .arg(archiveProductName(product))));
    return diffs.isEmpty() && areas.isEmpty() ? kDiffSame : kDiffDifferent;
}

int set(const Options& opt) {
    const SafetyArgs a = parse(opt.arg);
    if (!a.error.isEmpty() || a.out.isEmpty()) return usageError("set", a.error);
    for (const QString& assignment : a.plain.mid(1))
        if (!assignment.contains('='))
            return fail(Usage,
                        cliText("msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
                            .arg(assignment));
    QFile in(a.plain.first());
    if (!in.open(QIODevice::ReadOnly)) return fail(BadFile, a.plain.first() + ": " + in.errorString());
    const QByteArray original = in.read(kConfigFileSize);
    in.close();
    const auto settings = openSettings(opt);
    const EditResult r = editExactly(original, a.plain.first(), a.plain.mid(1), a.product, a.firmware,
                                     settings->read("company"));
    if (r.exitCode != Ok) return fail(r.exitCode, r.error);
    QSaveFile out(a.out);
    if (!out.open(QIODevice::WriteOnly) || out.write(r.file) != r.file.size() || !out.commit())
        return fail(BadFile, a.out + ": " + out.errorString());
    return Ok;
}

// --- exact edits ----------------------------------------------------------------------------------

QString assignedName(const QString& assignment) {
    return assignment.left(assignment.indexOf('='));
}

// Characters a phone number's mask takes: digits, and "+" in the first place only.
bool fitsPhoneMask(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isDigit() && !(i == 0 && text[i] == '+')) return false;
    return true;
}

// Refusals the window makes by not letting the user type or click: characters outside a mask, a
// disabled control, a disabled recipient item checked.
QString refusedByWindow(const ModuleData& m, const QString& name, const QJsonValue& before) {
    const FormModel& f = m.form;
    if (name == QLatin1String("eventSmsMask")) return {};
    const Control& c = f.control(name);
    if (c.kind == Kind::MaskEdit && !fitsPhoneMask(c.text))
        return cliText("msgCliPhoneMask", QStringLiteral("%1: \"%2\" nem felel meg a telefonszám-maszknak "
                                                         "(számjegyek, \"+\" csak elöl)"))
            .arg(name, c.text);
    if (!c.enabled)
        return cliText("msgCliSettingDisabled", QStringLiteral("%1: a beállítás le van tiltva az ablakban"))
            .arg(name);
    if (c.kind == Kind::CheckList) {
        const QJsonArray was = before.toArray();
        for (qsizetype i = 0; i < c.itemChecked.size(); ++i)
            if (c.itemChecked[i] && !was.at(i).toBool() && i < c.itemEnabled.size() && !c.itemEnabled[i])
                return cliText("msgCliItemDisabled",
                               QStringLiteral("%1: a(z) %2. elem le van tiltva (a(z) %2. telefonszám üres)"))
                    .arg(name, QString::number(i + 1));
    }
    return {};
}

QJsonValue namedValue(const ModuleData& m, const QString& name) {
    if (name == QLatin1String("eventSmsMask")) {
        QJsonArray a;
        for (int i = 1; i <= 256; ++i)
            a.append(m.eventSmsMask[size_t(i)]);
        return a;
    }
    return settingJson(m.form, name);
}

void prepare(ModuleData& m, int product, int firmware, const QString& company) {
    m.productCode = product;
    m.firmwareVersion = firmware;
    m.company = company;
    m.brandWriteAllowed = company.startsWith('*');
}

} // namespace

EditResult editExactly(const QByteArray& fileBytes, const QString& fileName, const QStringList& given,
                       int product, int firmware, const QString& company) {
    const auto refuse = [](int code, const QString& text) { return EditResult{code, text, {}}; };
    // A readable name stands for its control from here on.
    QStringList assignments;
    for (const QString& s : given)
        assignments << withControlName(s);
    QStringList names;
    for (const QString& s : assignments) {
        if (!s.contains('='))
            return refuse(
                Usage, cliText("msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
                           .arg(s));
        if (!names.contains(assignedName(s))) names << assignedName(s);
    }
    for (const QString& name : names) {
        if (encodingDependsOnProduct(name) && product == 0)
            return refuse(Usage, cliText("msgCliNeedsProduct",
                                         QStringLiteral("%1: a tárolás módja a terméktől függ; adja meg: "
                                                        "--product CODE"))
                                     .arg(name));
        if (encodingDependsOnFirmware(name, product) && firmware == 0)
            return refuse(Usage, cliText("msgCliNeedsFirmware",
                                         QStringLiteral("%1: a tárolás módja a firmware-től függ; adja meg: "
                                                        "--firmware N"))
                                     .arg(name));
    }
    product = product ? product : kDefaultProduct;
    firmware = firmware ? firmware : kDefaultFirmware;

    ModuleData m;
    prepare(m, product, firmware, company);
    if (const FileResult r = applyConfigFileBytes(m, fileBytes); !r)
        return refuse(BadFile, fileName + ": " + r.error);
    const QByteArray originalImage = m.imageBuffer;
    ConsoleDialogs dialogs; // the rules' notes go to stderr
    EditingRules rules(m, dialogs);
    rules.applyAll(); // the dependent controls enabled as in the window after opening the file
    rules.rulesBeforeWrite();
    QHash<QString, QJsonValue> before;
    for (const QString& name : names) {
        if (name != QLatin1String("eventSmsMask") && !isSettingName(m.form, name))
            return refuse(BadFile,
                          unknownSettingText(
                              name,
                              cliText("msgCliNoSuchSetting", QStringLiteral("%1: nincs ilyen beállítás")),
                              cliText("msgCliClosestNames", QStringLiteral("a legközelebbi nevek: %1"))));
        if (settingBits(name).isEmpty())
            return refuse(BadFile, cliText("msgCliSettingNotHeld",
                                           QStringLiteral("%1: ez a beállítás nincs a konfigurációban"))
                                       .arg(name));
        before.insert(name, namedValue(m, name));
    }
    if (const QString e = applyWithRules(m, rules, assignments); !e.isEmpty()) return refuse(BadFile, e);
    for (const QString& name : names)
        if (const QString e = refusedByWindow(m, name, before.value(name)); !e.isEmpty())
            return refuse(BadFile, e);
    // An empty customer text is stored as " " (as "Mentés fájlba" does).
    for (int n = 2; n <= 7; ++n)
        if (const QString e = QStringLiteral("Edit%1").arg(n); names.contains(e) && m.form.text(e).isEmpty())
            m.form.setText(e, QStringLiteral(" "));

    // What the named settings would hold, taken before the encoder adjusts the controls.
    QHash<QString, QJsonValue> wanted;
    QHash<QString, QString> wantedText;
    for (const QString& name : names) {
        wanted.insert(name, namedValue(m, name));
        if (name != QLatin1String("eventSmsMask")) wantedText.insert(name, settingText(m.form, name));
    }

    EncodeImage(m);
    QByteArray image = originalImage;
    for (const QString& name : names)
        for (const ImageBits& b : settingBits(name)) {
            const auto o = std::uint8_t(image[b.address]), e = std::uint8_t(m.imageBuffer[b.address]);
            image[b.address] = char((o & ~b.mask) | (e & b.mask));
        }

    // The file: the original with the patched image and the customer blocks of the named texts.
    QByteArray file = fileBytes;
    file.resize(kConfigFileSize, '\0');
    std::memcpy(file.data(), image.constData(), kConfigSection1);
    std::memcpy(file.data() + kConfigSection1 + kConfigSection2, image.constData() + kConfigSection1,
                kConfigSection3);
    for (int n = 2; n <= 7; ++n) {
        const QString e = QStringLiteral("Edit%1").arg(n);
        if (!names.contains(e)) continue;
        char* block = file.data() + kConfigSection1 + (n - 2) * kCustomerBlock;
        std::memset(block, 0, kCustomerBlock);
        const QByteArray text = toAnsi(m.form.text(e)).left(kCustomerBlock - 1);
        std::memcpy(block + 1, text.constData(), size_t(text.size()));
    }

    // Opened again as the window opens a file, every named setting must read back as assigned; what
    // the configuration cannot hold (a text past its field, a character its code page lacks, a value
    // another setting overwrites, a setting this product stores as off) is refused.
    ModuleData readBack;
    prepare(readBack, product, firmware, company);
    if (const FileResult r = applyConfigFileBytes(readBack, file); !r) return refuse(BadFile, r.error);
    for (const QString& name : names) {
        if (settingIsWriteOnly(name) || name == QLatin1String("StringGrid2") ||
            name == QLatin1String("StringGrid3"))
            continue;
        const QJsonValue got = namedValue(readBack, name), want = wanted.value(name);
        if (got == want || (want == QJsonValue(QString()) && got == QJsonValue(QStringLiteral(" "))))
            continue;
        if (isFreeTextList(m.form, name) && settingText(readBack.form, name) == wantedText.value(name))
            continue;
        const std::unique_ptr<ModuleData> names = captionModel(product, firmware);
        return refuse(
            BadFile,
            cliText("msgCliWouldHold", QStringLiteral("%1: a konfigurációban %2 lenne, nem %3"))
                .arg(name, readableValue(names->form, name, got), readableValue(names->form, name, want)));
    }
    return {Ok, {}, file};
}

AssignmentChecker::AssignmentChecker(const QByteArray& fileBytes, int product, const QString& company)
    : m_product(product ? product : kDefaultProduct), m_data(std::make_unique<ModuleData>()),
      m_dialogs(std::make_unique<ScriptedDialogs>()) {
    prepare(*m_data, m_product, kDefaultFirmware, company);
    if (const FileResult r = applyConfigFileBytes(*m_data, fileBytes); !r) m_fileError = r.error;
    m_rules = std::make_unique<EditingRules>(*m_data, *m_dialogs);
    m_rules->applyAll();
}

AssignmentChecker::~AssignmentChecker() = default;

EditResult AssignmentChecker::check(const QStringList& assignments) {
    const auto refuse = [](int code, const QString& text) { return EditResult{code, text, {}}; };
    ModuleData& m = *m_data;
    QStringList names, applied;
    for (const QString& s : assignments) {
        if (!s.contains('='))
            return refuse(
                Usage, cliText("msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
                           .arg(s));
        const QString name = assignedName(s);
        if (name != QLatin1String("eventSmsMask") && !isSettingName(m.form, name))
            return refuse(
                BadFile,
                cliText("msgCliNoSuchSetting", QStringLiteral("%1: nincs ilyen beállítás")).arg(name));
        if (settingBits(name).isEmpty())
            return refuse(BadFile, cliText("msgCliSettingNotHeld",
                                           QStringLiteral("%1: ez a beállítás nincs a konfigurációban"))
                                       .arg(name));
        if (encodingDependsOnFirmware(name, m_product)) continue; // checked with the module's firmware
        if (!names.contains(name)) names << name;
        applied << s;
    }
    QList<std::pair<QString, QJsonValue>> before;
    for (const QString& name : names)
        before.append({name, namedValue(m, name)});
    // Whatever the outcome, the configuration goes back to what it held (the rules follow it back).
    const auto restore = [&] {
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            applySetting(m, it->first + '=' + compactJson(it->second));
        m_dialogs->messages.clear();
    };
    EditResult out{Ok, {}, {}};
    for (const QString& s : applied)
        if (const QString e = applySetting(m, s); !e.isEmpty()) {
            out = refuse(BadFile, e);
            break;
        }
    for (qsizetype i = 0; out.exitCode == Ok && i < before.size(); ++i) {
        const QString& name = before[i].first;
        if (const QString e = refusedByWindow(m, name, before[i].second); !e.isEmpty()) {
            out = refuse(BadFile, e);
            break;
        }
        // A text goes out in the code page: a character it lacks would be stored as another.
        const Control& c = m.form.control(name);
        if (name == QLatin1String("eventSmsMask") || (c.kind != Kind::Edit && c.kind != Kind::MaskEdit))
            continue;
        if (const QString stored = fromAnsi(toAnsi(c.text)); stored != c.text)
            out = refuse(BadFile,
                         cliText("msgCliWouldHold", QStringLiteral("%1: a konfigurációban %2 lenne, nem %3"))
                             .arg(name, compactJson(stored), compactJson(c.text)));
    }
    restore();
    return out;
}

QString applyAssignments(ModuleData& m, const QStringList& assignments) {
    for (const QString& s : assignments)
        if (!s.contains('='))
            return cliText("msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
                .arg(s);
    ConsoleDialogs dialogs; // the rules' notes go to stderr
    EditingRules rules(m, dialogs);
    return applyWithRules(m, rules, assignments);
}

QString applyWithRules(ModuleData& m, EditingRules& rules, const QStringList& given) {
    for (const QString& readable : given) {
        const QString s = withControlName(readable);
        if (const QString e = applySetting(m, s, cliText); !e.isEmpty()) return e;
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
        std::fprintf(stderr, "%s\n",
                     qPrintable(cliText("msgCliArchived", QStringLiteral("archiválva: %1")).arg(r.path)));
    else
        std::fprintf(
            stderr, "%s\n",
            qPrintable(cliText("msgCliNotArchived", QStringLiteral("nincs archiválva: %1")).arg(r.error)));
}

void printVerifyDifferences(Engine& engine) {
    const ModuleData& m = engine.module();
    // The lines name pages, captions and items in this run's language, as `diff` does.
    const std::unique_ptr<ModuleData> captions = captionModel(m.productCode, m.firmwareVersion);
    const auto diffs = writeDifferences(
        engine.sentImage, engine.readBackImage, engine.verifyMismatches, m.productCode, m.firmwareVersion,
        [&captions](const FormModel&, const QString& c) { return windowPlace(captions->form, c); });
    for (const SettingDifference& d : diffs)
        std::fprintf(stderr, "%s\n", qPrintable(namedDifferenceLine(d, captions->form)));
}

KT_CLI_COMMAND_ABOUT("archive", "archive [CUSTOMER]", "msgCliAboutArchive",
                     "az archivált konfigurációk listája JSON-sorokként", archive);
KT_CLI_COMMAND_ABOUT("diff", "diff A.dat B.dat [--product CODE] [--firmware N] [--json]", "msgCliAboutDiff",
                     "az eltérő beállítások kiírása", diff);
KT_CLI_COMMAND_ABOUT("set", "set IN.dat NAME=VALUE... -o OUT.dat [--product CODE] [--firmware N]",
                     "msgCliAboutSet", "egy fájl beállításainak módosítása", set);
KT_CLI_HELP("archive", {}, 0, 1, exitCodes({Ok, Usage}), "archive \"Shop 12\"");
KT_CLI_HELP("diff",
            {productOption(), firmwareOption(),
             KT_CLI_OPT("--json", "", "msgCliOptJson", "kimenet JSON-ként")},
            2, 2,
            {ExitSpec{kDiffSame, "msgCliExitDiffSame", QStringLiteral("a két fájl beállításai egyformák")},
             ExitSpec{kDiffDifferent, "msgCliExitDiffDifferent", QStringLiteral("a fájlok eltérnek")},
             ExitSpec{kDiffTrouble, "msgCliExitDiffTrouble",
                      QStringLiteral("hiba: hibás használat vagy olvashatatlan fájl")}},
            "diff before.dat after.dat", kDiffTrouble);
KT_CLI_HELP("set",
            {KT_CLI_OPT("--output", "OUT.dat", "msgCliOptOutput", "a kimeneti fájl", "-o"), productOption(),
             firmwareOption()},
            2, -1, exitCodes({Ok, Usage, BadFile}), "set module.dat Edit2=Shop SpinEdit1=30 -o new.dat");

} // namespace kt::cli
