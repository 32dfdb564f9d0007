#pragma once
// What the module window does when it is created and each time it becomes active: the settings
// "mode", "company", "Confirm", "ContactIdSend" and "monitor", the service and maker modes, the
// special-command switch file, the product's hidden controls, the defaults of the lists, the screen
// scale of the first activation and the silent recordings of the seven voice slots.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace kt {

class FormModel;
class SettingsStore;
struct ModuleData;

// The screen scale chosen by "monitor" at the first activation ("2" leaves the window as it is).
struct WindowScale {
    int numerator = 1;
    int denominator = 1;
    bool moveToCorner = false; // move the window to (5, 5)
    bool autoSize = false;     // let the window and its panels size themselves ("0")
    int pageControlExtra = 0;  // extra height of PageControl1 in pixels ("0": 40)
    bool operator==(const WindowScale&) const = default;
};

struct ActivationEnv {
    SettingsStore& settings;
    QString startDir;                          // the start folder (sound slots, specfunc.txt)
    FormModel* statusWindow = nullptr;         // TQ7Form2
    std::function<QString()> mainProductLabel; // the main window's product label
    std::function<void(const QString&)> setMainProductLabel;
    std::function<void()> applyLanguage;     // step 8
    std::function<bool()> commandActive;     // the engine's current command is not 0
    std::function<void()> startVersionQuery; // command 99
    std::function<QDateTime()> now;          // for "Telepítés dátuma:" (Edit7)
};

// What the activations remember between calls, and what the window has to apply.
struct ActivationState {
    bool firstActivationDone = false;
    int defaultsForProduct = 0;       // the product whose list defaults have been set
    WindowScale scale;                // set by the first activation
    std::array<QString, 7> slotFiles; // the recording each voice slot's player holds
};

// The voice slots: slot file, player and edit, in slot order.
struct VoiceSlot {
    const char* file;
    const char* player;
    const char* edit;
};
extern const std::array<VoiceSlot, 7> kVoiceSlots;

// The 844-byte "base.wav": PCM, one channel, 8000 samples per second, 8 bits, 800 bytes of silence.
QByteArray silentWave();

// Creation of the window: first page, help texts visible.
void createModuleWindow(ModuleData& m);

// One activation of the module window, steps in order. Returns the screen scale the window applies
// now: only the first activation of a run has one.
std::optional<WindowScale> activateModuleWindow(ModuleData& m, ActivationEnv& env, ActivationState& state);

} // namespace kt
