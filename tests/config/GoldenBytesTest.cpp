// Golden bytes: what the module's memory holds for the defaults and for a few edited settings, written
// by hand from the image layout (address and bytes), not produced by the encoder. Checked both ways:
// EncodeImage writes these bytes, and DecodeImage of an otherwise erased image gives the settings back.
// ktsim's factory memory, which tests use as "a module", is checked against the same table.
#include "GsmOptions.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace kt;

namespace {

struct Golden {
    int address;
    QByteArray bytes;
};

QByteArray b(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

const QByteArray kFF(1, char(0xFF));

// The defaults every product shares.
const std::vector<Golden> kDefaults{
    {0, "8527"},                       // SMS security code
    {32, b({0, 0, 0, 0, 0, 0, 0, 0})}, // two unused channels
    {52, b({0x01})},                   // jammer channel type is fixed
    {70, b({7, '1', '2', 1, 0x00})},   // heartbeat every 7 days at 12, first after 0 (+1), no one
    {76, b({0x00, 0xFF, 30, 50, 3})},  // options, no forwarding, ring 30 s, 50 calls, normal
    {82, b({0xFF, 0xFF})},             // temperature limits off
    {85, b({120, 6})},                 // speed limit, lifting
    {92, b({0, 0, 14, 20, 12, 35, 30, 60, 0, 0, 4})}, // test period, gains, delays, panel, pulse, level
    {104, b({0x05, 0xA0})},                           // heartbeat cycle 1440 minutes, high byte first
    {106, b({0xFF, 0, 0, 32, 0})},                    // no line mode, test period copy, 48 V, jammer off
    {111, b({5, 5, 90, 76, 0, 23, 6, 0, 0, 0, 0})},   // door phone, talk time, power code, night, open/close
    {122, b({0x08})},                                 // all SIM numbers barred
    {131, b({0x58, 0x02, 30, 4})},                    // GPS stamp 600 s low byte first, SMS limit, attempts
    {256, kFF},                                       // phone numbers 1 and 8 empty
    {256 + 16 * 7, kFF},
    {400, "\"UDP\",\""},                       // the data service's UDP string
    {512, "1 bemenet riasztas" + kFF},         // text slot 0
    {864, "Eletjel kuldes, minden rendben.."}, // text slot 11: 32 characters, no terminator
    {992, "Visszaallas:" + kFF},               // text slot 15
    {1024, b({1, 2, 3, 4})},                   // customer code "1234" as nibbles
    {1040, b({1, 3, 10, 10, 10, 1})},          // input 1: "130", zone "001" ("0" is 10)
    {1104, b({1, 3, 7, 10, 10, 1})},           // tamper: "137", "001"
    {1112, b({3, 10, 2, 10, 10, 1})},          // power failure: "302", "001"
    {1168, b({6, 10, 2, 10, 10, 1})},          // heartbeat: "602", "001"
    {1176, b({4, 10, 1, 10, 10, 1})},          // opening/closing: "401", "001"
};

// Byte 81: GPS receiver used, and on product 74 (the line simulator) the Tip/Ring customer code and
// the kiss-off signal.
QByteArray optionsByte81(int product) {
    return b({product == 74 ? 0x14 : 0x00});
}

struct Edit {
    const char* what;
    std::function<void(FormModel&)> set;
    std::function<bool(const FormModel&)> decoded; // the setting as DecodeImage gives it back
    Golden golden;
};

const std::vector<Edit> kEdits{
    {"phone number 3",
     [](FormModel& f) { f.setText("MaskEdit3", "+36301234567"); },
     [](const FormModel& f) { return f.text("MaskEdit3").trimmed() == "+36301234567"; },
     {256 + 32, "+36301234567" + kFF}},
    {"customer name with accents",
     [](FormModel& f) { f.setText("Edit2", QStringLiteral("Kovács Bt.")); },
     [](const FormModel& f) { return f.text("Edit2") == QStringLiteral("Kovács Bt."); },
     {1536, "Kov\xE0"
            "cs Bt." +
                kFF}},
    {"ring time 45 s",
     [](FormModel& f) { f.setValue("SpinEdit4", 45); },
     [](const FormModel& f) { return f.value("SpinEdit4") == 45; },
     {78, b({45})}},
    {"input sensitivity strong",
     [](FormModel& f) { f.setIndex("ComboBox12", 4); },
     [](const FormModel& f) { return f.index("ComboBox12") == 4; },
     {80, b({60})}},
    {"round call and opening report",
     [](FormModel& f) {
         f.setChecked("CheckEgyeb1", true);
         f.setChecked("CheckEgyeb8", true);
     },
     [](const FormModel& f) { return f.checked("CheckEgyeb1") && f.checked("CheckEgyeb8"); },
     {76, b({0x81})}},
    {"customer code 5E0F",
     [](FormModel& f) { f.setText("CIDUGYFEL", "5E0F"); },
     [](const FormModel& f) { return f.text("CIDUGYFEL") == "5E0F"; },
     {1024, b({5, 14, 10, 15})}},
    {"heartbeat cycle 65000 min",
     [](FormModel& f) { f.setValue("SpinEdit17", 65000); },
     [](const FormModel& f) { return f.value("SpinEdit17") == 65000; },
     {104, b({0xFD, 0xE8})}},
    {"GPS stamp 1000 s",
     [](FormModel& f) { f.setValue("GPSstampALL", 1000); },
     [](const FormModel& f) { return f.value("GPSstampALL") == 1000; },
     {131, b({0xE8, 0x03})}},
    {"entry and exit delays",
     [](FormModel& f) {
         f.setValue("SpinEdit15", 45);
         f.setValue("SpinEdit16", 120);
     },
     [](const FormModel& f) { return f.value("SpinEdit15") == 45 && f.value("SpinEdit16") == 120; },
     {98, b({45, 120})}},
};

std::string hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

class GoldenBytes : public ::testing::TestWithParam<int> {
protected:
    void prepare(ModuleData& m) const {
        m.productCode = GetParam();
        m.firmwareVersion = 88;
    }
};

TEST_P(GoldenBytes, DefaultsEncodeToTheTable) {
    ModuleData m;
    prepare(m);
    EncodeImage(m);
    for (const Golden& g : kDefaults)
        EXPECT_EQ(hex(m.imageBuffer.mid(g.address, g.bytes.size())), hex(g.bytes)) << "address " << g.address;
    EXPECT_EQ(hex(m.imageBuffer.mid(81, 1)), hex(optionsByte81(GetParam())));
}

TEST_P(GoldenBytes, EditedSettingsEncodeToTheTableAndDecodeFromIt) {
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.what);
        ModuleData m;
        prepare(m);
        e.set(m.form);
        EncodeImage(m);
        EXPECT_EQ(hex(m.imageBuffer.mid(e.golden.address, e.golden.bytes.size())), hex(e.golden.bytes));

        // An image of the defaults' bytes with only the golden bytes of the edit written in by hand.
        ModuleData plain;
        prepare(plain);
        EncodeImage(plain);
        ModuleData read;
        prepare(read);
        read.imageBuffer = plain.imageBuffer;
        read.imageBuffer.replace(e.golden.address, e.golden.bytes.size(), e.golden.bytes);
        DecodeImage(read);
        EXPECT_TRUE(e.decoded(read.form));
    }
}

// The memory a fresh ktsim starts from holds the same bytes, with its sample numbers and texts.
TEST_P(GoldenBytes, SimulatorFactoryMemoryMatchesTheTable) {
    const QByteArray memory = sim::factoryMemory(GetParam(), 88);
    std::vector<Golden> expected;
    for (const Golden& g : kDefaults)
        if (g.address != 256 && g.address != 512) expected.push_back(g); // the samples replace these
    expected.push_back({81, optionsByte81(GetParam())});
    expected.push_back({256, "+36301234567" + kFF});
    expected.push_back({272, "+36209876543" + kFF});
    expected.push_back({512, "Bej\xE0rati ajt\xF2 riaszt\xE0s" + kFF});
    expected.push_back({544, "Gar\xE0zs riaszt\xE0s" + kFF});
    expected.push_back({1536, "Minta Kft." + kFF});
    expected.push_back({1568, "Budapest, F\xF5 utca 1." + kFF});
    expected.push_back({0x360000, "+36301234567" + kFF + b({0xFF, 0x00})});
    for (const Golden& g : expected)
        EXPECT_EQ(hex(memory.mid(g.address, g.bytes.size())), hex(g.bytes)) << "address " << g.address;
}

INSTANTIATE_TEST_SUITE_P(Products, GoldenBytes, ::testing::Values(72, 73, 74, 75, 76),
                         [](const auto& info) { return "product" + std::to_string(info.param); });

} // namespace
