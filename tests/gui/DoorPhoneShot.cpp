// Saves a picture of the door-phone unit window with example settings, to look at the layout:
//   door_phone_shot OUTFILE.png
// Run under Xvfb (xvfb-run) or on the offscreen platform.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/DoorPhoneWindow.h"
#include "module/config/HandOver.h"
#include "module/config/ModuleData.h"
#include "windows/DoorPhone.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

// Builds a product-75 module with example phone numbers, the forwarding and night-block boxes
// ticked and both transfer buttons enabled. It then saves a grab of the door-phone window to the
// single path argument. It exits with 1 on a wrong argument count or a failed save.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: door_phone_shot OUTFILE.png\n");
        return 1;
    }
    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("kt.ini"));
    kt::ScriptedDialogs dialogs;
    kt::ModuleData m;
    // The product-75 hand-over runs on m before the logic and the window are built from it.
    kt::applyHandOver(m, 75);
    kt::DoorPhone logic(m, settings, dialogs);
    kt::gui::DoorPhoneWindow window(m, logic);
    kt::FormModel& f = m.dphone;
    f.setText("MaskEdit1", "+36301234567");
    f.setText("MaskEdit2", "+36209876543");
    f.setText("MaskEdit3", "+36705551234");
    f.setText("MaskEdit5", "+36301112233");
    f.setText("MaskEdit6", "+36204445566");
    f.setText("MaskEdit7", "+36307778899");
    f.setChecked("CheckEgyeb2", true);
    f.setChecked("CheckBox1", true);
    for (const char* b : {"BitBtn1", "BitBtn2"})
        f.setEnabled(b, true);
    logic.forwardingListFocused();
    logic.activate();
    window.show();
    // The window is resized to its size hint after show, and processEvents lets layout and
    // painting finish before the grab.
    window.resize(window.sizeHint());
    app.processEvents();
    if (!window.grab().save(args.first())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.first()));
        return 1;
    }
    // On success, the written path is printed to standard output.
    std::printf("%s\n", qPrintable(args.first()));
    return 0;
}
