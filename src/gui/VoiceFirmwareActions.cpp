/*
 * Builds the voice page and the firmware window for one module window host and hooks both into the
 * window's named actions. A QtAudio that takes its texts from engine.msg goes to the VoicePage,
 * and every named action of that page is copied into the window. The FirmwareWindow is given the
 * voice page and is shown through a FirmwareWindowView on the window. The lambdas hold references
 * to the host's engine and window, so these must outlive the actions.
 */
#include "gui/VoiceFirmwareActions.h"

#include "gui/FirmwareWindowView.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtAudio.h"
#include "gui/QtDialogs.h"
#include "module/engine/Engine.h"
#include "windows/FirmwareWindow.h"
#include "windows/VoicePage.h"

namespace kt::gui {

void attachVoiceFirmware(ModuleWindowHost& host) {
    ModuleWindow& window = host.window();
    Engine& engine = host.engine();
    auto* audio = new QtAudio(&host);
    audio->translate = [&engine](i18n::MessageKey key, const QString& hungarian) {
        return engine.msg(key, hungarian);
    };
    auto* voice = new VoicePage(
        host.data(), engine, host.dialogs(), *audio, host.startDir(), [&window] { return window.language(); },
        &host);
    for (const auto& [name, action] : voice->actions())
        window.setAction(name, action);

    auto* firmware = new FirmwareWindow(engine, host.dialogs(), host.settings(), voice, &host);
    new FirmwareWindowView(*firmware, &window);
    // "Firmware" of the new-firmware notice and the menu item "Firmware Download".
    for (const char* name : {"Button29", "FirmwareDownload1"})
        window.setAction(name, [&engine, firmware] {
            // Cleared each time either of these two items opens the window, so open() always sees
            // the flag false, whatever an earlier action left.
            engine.firmware.fpgaVariantB = false;
            firmware->open();
        });
    window.setAction("FPGAVER21", [firmware] { firmware->openForFpga(false); });
    window.setAction("FPGAGMAX1", [firmware] { firmware->openForFpga(true); });
    window.setAction("FPGAdownloadteszt1", [firmware] { firmware->fpgaTest(); });
}

} // namespace kt::gui
