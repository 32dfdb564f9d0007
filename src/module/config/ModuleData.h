#pragma once
// The module window's data without widgets: its form model, the configuration image and the state
// the codecs, rules, gating and command engine share. One instance per program, as the module window.

#include "form/FormModel.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kt {

constexpr int kImageSize = 4 * 1024 * 1024;

struct ModuleData {
    ModuleData();

    FormModel form{"TQ7Form1"};   // the module window's controls
    FormModel dphone{"TDPhone1"}; // the door-phone unit window's controls (the encoder reads some)

    // Byte-for-byte picture of the module's memory; index = module address. One spare byte at the end.
    QByteArray imageBuffer;

    std::array<int, 4> outputSeconds{3, 3, 3, 3};
    std::array<std::uint8_t, 257> eventSmsMask{}; // index 1..256 used

    // Window state set at creation, opening and version answer.
    int productCode = 72;
    int firmwareVersion = 0;
    QString programName = "KT-SETUPER";
    QStringList modelNames{"KT-LIN", "KT-ROVENS", "KT-PARVINUS", "KT-GATEWIS"};
    QString registryKey = "\\software\\GSM\\KT-SETUPER";
    QString modeValue;
    QString company; // the "company" setting as read at activation; "*Text" puts "Text" into the image
    bool brandWriteAllowed = false;
    // The built-in private data service: access point name and server address that the hidden list
    // ComboBox14 ("Datanet APN") and "Memory load" put into Edit10 / Edit11.
    QString builtInApnName = "datanet";
    QString builtInServerAddress;
    bool confirmationsOff = false;
    int pendingAction = 0; // 0 read after the version answer, 1 write, 255 nothing
    bool demoMode = false;

    std::uint8_t byte(int address) const { return static_cast<std::uint8_t>(imageBuffer[address]); }
    void setByte(int address, std::uint8_t v) { imageBuffer[address] = static_cast<char>(v); }
};

// Declares every control of the module window and of the door-phone window. Each area of the program
// keeps its controls in its own description file under form/; a name declared twice is refused and
// shows in FormModel::duplicateNames().
void declareModuleWindow(FormModel& form);
void declareDoorPhoneWindow(FormModel& form);

// The description files (one per area).
void declareConfigControls(FormModel& form);    // settings the image codec reads and writes
void declareEngineControls(FormModel& form);    // transfer buttons, progress, status bar, gating labels
void declarePageControls(FormModel& form);      // tabs, menus, help memos and the remaining controls
void declareVoiceControls(FormModel& form);     // player stop/record buttons, voice menu upload
void declareCaptionControls(FormModel& form);   // frames and field labels of the settings pages
void declareDoorPhoneControls(FormModel& form); // TDPhone1
void declareSafetyControls(FormModel& form);    // archive, compare and verify menu items

} // namespace kt
