// Opening the module window and the firmware gating: settings, modes, voice slots, screen scale, and
// what each firmware and product shows.
#include "module/config/Gating.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/config/Opening.h"
#include "module/engine/Engine.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// One visibility check: the control's name and whether it must be visible after the gating has
// run.
struct Expect {
    const char* control;
    bool visible;
};

// One gating scenario: the product code and firmware put into ModuleData, the device string handed
// to applyFirmwareGating, the firmware it must leave in the module (it may differ, as "ALL" with
// 50 becomes 90), the visibility checks, and optional further checks on the module form and the
// status form.
struct GatingCase {
    const char* name;
    int product;
    int firmware;
    QString device;
    int effectiveFirmware;
    std::vector<Expect> visibility;
    std::function<void(ModuleData&, FormModel&)> more; // further checks
};

class FirmwareGating : public ::testing::TestWithParam<GatingCase> {};

// Each case builds its own ModuleData and status form, so no gating result carries over from
// another case.
TEST_P(FirmwareGating, ShowsWhatTheFirmwareAndProductHave) {
    const GatingCase& c = GetParam();
    ModuleData m;
    FormModel status("TQ7Form2");
    declareStatusWindow(status);
    m.productCode = c.product;
    m.firmwareVersion = c.firmware;
    // BitBtn1 is disabled first, so the later check shows that the gating enables it rather than
    // that it started enabled.
    m.form.setEnabled("BitBtn1", false);
    applyFirmwareGating(m, c.device, &status);
    EXPECT_EQ(m.firmwareVersion, c.effectiveFirmware);
    EXPECT_TRUE(m.form.enabled("BitBtn1"));
    for (const Expect& x : c.visibility)
        EXPECT_EQ(m.form.visible(x.control), x.visible) << c.name << " " << x.control;
    if (c.more) c.more(m, status);
    // The form must report no unknown names after the gating and the case's checks; any that it
    // reports are printed, joined by spaces.
    EXPECT_TRUE(m.form.unknownNames().isEmpty()) << m.form.unknownNames().values().join(' ').toStdString();
    EXPECT_TRUE(status.unknownNames().isEmpty());
}

// The last lambda turns each case's readable name into the test's name through caseName.
INSTANTIATE_TEST_SUITE_P(
    Gating, FirmwareGating,
    ::testing::Values(
        GatingCase{"74 at 8.5",
                   74,
                   85,
                   "0",
                   85,
                   {{"TabSheet24", false}, {"TabSheet39", true}, {"TabSheet20", true}, {"TabSheet42", false}},
                   [](ModuleData& m, FormModel& status) {
                       // On product 74 at 8.5 the gating sets SpinEdit11 to 15 and SpinEdit12 to
                       // 20, and shows Edit3 on the status window.
                       EXPECT_EQ(m.form.value("SpinEdit11"), 15);
                       EXPECT_EQ(m.form.value("SpinEdit12"), 20);
                       EXPECT_TRUE(status.visible("Edit3"));
                   }},
        GatingCase{"72 at 8.1",
                   72,
                   81,
                   "0",
                   81,
                   {{"TabSheet24", false},
                    {"ComboBox20", false},
                    {"Label175", false},
                    {"TabSheet20", true},
                    {"TabSheet42", false},
                    {"CheckBox16", false},
                    {"TabSheet39", false},
                    {"rer1", true}},
                   {}},
        GatingCase{"ALL with 5.0 counts as 9.0",
                   72,
                   50,
                   "ALL",
                   90,
                   {{"TabSheet24", true}, {"TabSheet39", true}, {"TabSheet42", true}, {"TabSheet15", true}},
                   {}},
        GatingCase{
            "5.0 without ALL",
            72,
            50,
            "0",
            50,
            {{"TabSheet15", false}, {"CheckBox12", false}, {"Naplkiolvassa1", false}, {"SpinEdit17", false}},
            [](ModuleData& m, FormModel&) { EXPECT_TRUE(m.form.enabled("Hibakeress1")); }},
        GatingCase{"73 at 8.8",
                   73,
                   88,
                   "0",
                   88,
                   {{"CheckEgyeb3", false}, {"CheckEgyeb6", false}, {"ComboBox15", false}},
                   [](ModuleData& m, FormModel& status) {
                       // On product 73 at 8.8, ComboBox3 is reset to its first entry and the
                       // status window's Image2 is hidden.
                       EXPECT_EQ(m.form.index("ComboBox3"), 0);
                       EXPECT_FALSE(status.visible("Image2"));
                   }},
        GatingCase{"74 at 7.9",
                   74,
                   79,
                   "0",
                   79,
                   {{"TabSheet23", false}, {"CheckBox18", false}, {"TabSheet24", true}},
                   [](ModuleData& m, FormModel&) {
                       // On product 74 at 7.9, TAV1 is disabled and TAV2 is left empty.
                       EXPECT_FALSE(m.form.enabled("TAV1"));
                       EXPECT_EQ(m.form.text("TAV2"), "");
                   }}),
    [](const auto& info) { return kt::test::caseName(info.param.name); });

// Shared setup for the activation tests: a temporary directory for the settings file and the start
// directory, and an environment whose callbacks let a test read or change the main label, mark a
// command as busy, count version queries and fix the clock.
class Activation : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir must come before settings, which takes its
    // file path from it, and env must come after everything it refers to.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ModuleData m;
    FormModel status{"TQ7Form2"};
    // One activation state serves every activation within a test; a test that needs a first
    // activation again makes a new one.
    ActivationState state;
    int versionQueries = 0;
    bool busy = false;
    QString mainLabel = "KT-PARVINUS";
    // The designated initializers follow the order of ActivationEnv's fields, which C++20
    // requires; the fixed clock makes the timestamp written into the form predictable.
    ActivationEnv env{.settings = settings,
                      .startDir = dir.filePath("start"),
                      .statusWindow = &status,
                      .mainProductLabel = [this] { return mainLabel; },
                      .setMainProductLabel = [this](const QString& l) { mainLabel = l; },
                      .applyLanguage = {},
                      .commandActive = [this] { return busy; },
                      .startVersionQuery = [this] { ++versionQueries; },
                      .now = [] { return QDateTime(QDate(2026, 12, 13), QTime(18, 0)); }};

    // The status window is declared and the module window created before any test activates it.
    Activation() {
        declareStatusWindow(status);
        createModuleWindow(m);
    }
    // This only builds a path; tests that write into the start directory create it first with
    // mkpath.
    QString startFile(const char* name) const { return QDir(env.startDir).filePath(name); }
};

// An empty mode or ContactIdSend removes the key from the settings, so the case covers a key that
// is absent, not one that is empty.
TEST_F(Activation, ModeAndContactIdSettings) {
    struct Case {
        QString mode, contactIdSend;
        bool admin, checkBox14, specialCommands;
        QString modeStored;
    };
    // Reading the rows: with no mode, "0" is stored and neither the admin tab nor the special
    // commands show; the service mode shows both, and with ContactIdSend "0" CheckBox14 is left
    // unchecked; the maker mode shows the special commands but not the admin tab.
    const Case cases[] = {
        {"", "", false, true, false, "0"},
        {KT_SERVICE_MODE_CODE, "0", true, false, true, KT_SERVICE_MODE_CODE},
        {KT_SERVICE_MODE_CODE, "", true, true, true, KT_SERVICE_MODE_CODE},
        {"0", "0", false, true, false, "0"}, // outside the service mode the table always travels
        {KT_MAKER_MODE_CODE, "1", false, true, true, KT_MAKER_MODE_CODE},
    };
    for (const Case& c : cases) {
        ModuleData fresh;
        FormModel freshStatus("TQ7Form2");
        declareStatusWindow(freshStatus);
        // The environment is pointed at the fresh status form, so the Button1 check sees only this
        // round's activation.
        env.statusWindow = &freshStatus;
        c.mode.isEmpty() ? settings.remove("mode") : settings.write("mode", c.mode);
        c.contactIdSend.isEmpty() ? settings.remove("ContactIdSend")
                                  : settings.write("ContactIdSend", c.contactIdSend);
        activateModuleWindow(fresh, env, state);
        EXPECT_EQ(settings.read("mode"), c.modeStored);
        EXPECT_EQ(fresh.form.visible("TabSheet37"), c.admin) << c.mode.toStdString();
        // Whenever the admin tab shows, Button19 must show as well.
        EXPECT_TRUE(!c.admin || fresh.form.visible("Button19"));
        EXPECT_EQ(fresh.form.checked("CheckBox14"), c.checkBox14) << c.mode.toStdString();
        EXPECT_EQ(fresh.form.visible("Specialcommand1"), c.specialCommands) << c.mode.toStdString();
        EXPECT_EQ(freshStatus.visible("Button1"), c.admin);
        EXPECT_TRUE(fresh.form.unknownNames().isEmpty())
            << fresh.form.unknownNames().values().join(' ').toStdString();
    }
}

// A specfunc.txt whose first line is NPLDEL shows the special commands; one holding OTHER does
// not.
TEST_F(Activation, SpecialFunctionFileOpensTheSpecialCommands) {
    QDir().mkpath(env.startDir);
    for (auto [content, visible] : {std::pair{"NPLDEL\nx\n", true}, std::pair{"OTHER\n", false}}) {
        ModuleData fresh;
        QFile f(startFile("specfunc.txt"));
        // Truncate makes the second round's shorter content replace the first round's instead of
        // overwriting only its start.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        activateModuleWindow(fresh, env, state);
        EXPECT_EQ(fresh.form.visible("Specialcommand1"), visible) << content;
    }
}

// With monitor "1", the first activation returns the scale and a second one with the same state
// returns nothing; a fresh state with no monitor key returns a default scale and stores "2".
TEST_F(Activation, ScreenScaleOnlyAtTheFirstActivation) {
    settings.write("monitor", "1");
    const auto first = activateModuleWindow(m, env, state);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (WindowScale{2, 3, true, false, 0}));
    EXPECT_FALSE(activateModuleWindow(m, env, state).has_value());

    ActivationState fresh;
    settings.remove("monitor");
    EXPECT_EQ(activateModuleWindow(m, env, fresh), WindowScale{});
    EXPECT_EQ(settings.read("monitor"), "2");
}

TEST_F(Activation, VoiceSlotsGetSilentRecordingsUnlessPresent) {
    QDir().mkpath(env.startDir);
    // sound3.wav already exists, so activation must keep it and write the silent file only into
    // the other slots.
    QFile own(startFile("sound3.wav"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("own recording");
    own.close();
    activateModuleWindow(m, env, state);

    QFile base(startFile("base.wav"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray wav = base.readAll();
    // 844 bytes are the 44-byte header and 800 one-byte samples, and the RIFF size field counts
    // everything after its first 8 bytes: 844 - 8 = 836. At 8000 samples per second, 800 samples
    // last 0.1 s, each 0x80, the silent midpoint of unsigned 8-bit PCM.
    ASSERT_EQ(wav.size(), 844);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 836u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1);     // channels
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 8000u); // samples per second
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 8);     // bits
    EXPECT_EQ(wav.mid(44), QByteArray(800, char(0x80)));

    EXPECT_EQ(m.form.text("Edit13"), "Internal");
    // Each slot's file must exist afterwards; only sound3.wav keeps its own bytes and has
    // "Internal" in its edit field, while every other slot gets a copy of base.wav and an empty
    // field.
    for (const VoiceSlot& slot : kVoiceSlots) {
        QFile f(startFile(slot.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << slot.file;
        EXPECT_EQ(f.readAll(), QString(slot.file) == "sound3.wav" ? QByteArray("own recording") : wav)
            << slot.file;
        EXPECT_EQ(m.form.text(slot.edit), QString(slot.file) == "sound3.wav" ? "Internal" : "") << slot.file;
    }
}

TEST_F(Activation, CompanyConfirmVersionQueryAndDefaults) {
    settings.write("Confirm", "1");
    activateModuleWindow(m, env, state);
    EXPECT_TRUE(m.confirmationsOff);
    EXPECT_TRUE(m.form.checked("Megerstkrdsektiltva1"));
    EXPECT_FALSE(settings.read("company").isEmpty());
    EXPECT_FALSE(settings.read("company").startsWith('*'));
    EXPECT_FALSE(m.brandWriteAllowed);
    EXPECT_EQ(versionQueries, 1);
    // Edit6 takes the main label as it was before activation, which then replaces the label with
    // KT-LIN.
    EXPECT_EQ(m.form.text("Edit6"), "KT-PARVINUS");
    EXPECT_EQ(m.form.text("Edit7"), "2026.12.13 18:00:00");
    EXPECT_EQ(mainLabel, "KT-LIN");
    EXPECT_TRUE(m.form.visible("Contact1"));
    EXPECT_EQ(m.form.caption("Contact1"), "Kapcsoalt"); // the menu's own spelling
    EXPECT_EQ(m.form.index("ComboBox1"), 1);
    EXPECT_EQ(m.form.index("ComboBox12"), 2);

    // A later activation keeps what has been read or edited since, and starts no query while busy.
    settings.write("company", "*ACME");
    // A company starting with '*' allows brand writes and is copied into the module; the index
    // chosen by hand must survive, and while busy is set no second version query starts.
    m.form.setIndex("ComboBox1", 3);
    busy = true;
    activateModuleWindow(m, env, state);
    EXPECT_TRUE(m.brandWriteAllowed);
    EXPECT_EQ(m.company, "*ACME");
    EXPECT_EQ(m.form.index("ComboBox1"), 3);
    EXPECT_EQ(versionQueries, 1);
}

// For product 75, the rows of StringGrid4 are numbered two to a number, with "b" on even rows: row
// r shows (r - 1) / 2, so row 500 shows 499 / 2 = 249 with "b".
TEST_F(Activation, ProductControlsAndOwnListNumbering) {
    m.productCode = 75;
    activateModuleWindow(m, env, state);
    EXPECT_EQ(m.form.cell("StringGrid4", 1, 0), "0");
    EXPECT_EQ(m.form.cell("StringGrid4", 2, 0), "0b");
    EXPECT_EQ(m.form.cell("StringGrid4", 500, 0), "249b");

    // A separate ModuleData builds a fresh window for product 73, whose rows are numbered plainly,
    // so that row 2 shows "2".
    ModuleData rovens;
    rovens.productCode = 73;
    activateModuleWindow(rovens, env, state);
    EXPECT_EQ(rovens.form.index("ComboBox16"), 5);
    for (const char* hidden : {"CIDbe3", "ZONAtamper", "Edit19", "jammerKI2", "Edit14"})
        EXPECT_FALSE(rovens.form.visible(hidden)) << hidden;
    EXPECT_EQ(rovens.form.cell("StringGrid4", 2, 0), "2");
    EXPECT_TRUE(rovens.form.unknownNames().isEmpty())
        << rovens.form.unknownNames().values().join(' ').toStdString();
}

} // namespace
