// Saves pictures of the module window's pages at the window's default size, to look at the layout:
//   window_shots [--language CODE] OUTDIR [TABSHEET...]
// Without page names every visible page of product 74 is saved; --language applies language CODE
// ("0" Hungarian ... "8" Finnish) first. Run under Xvfb (xvfb-run) or on the
// offscreen platform.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "i18n/Localisation.h"
#include "module/config/ContactId.h"
#include "module/config/HandOver.h"
#include "module/config/ModuleData.h"
#include "module/config/Opening.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString language;
    if (args.size() >= 2 && args.first() == QLatin1String("--language")) {
        language = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: window_shots [--language CODE] OUTDIR [TABSHEET...]\n");
        return 1;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());

    kt::ModuleData m;
    kt::ScriptedDialogs dialogs;
    kt::createModuleWindow(m);
    kt::gui::ModuleWindow window(m, dialogs, nullptr);
    kt::applyHandOver(m, 74);
    m.firmwareVersion = 88;
    m.form.setItems("StatusBar1",
                    {"/dev/ttyUSB0", "KT-PARVINUS", "Firmware: 8.8", "", "KT-SETUPER Verzió 2013.06"});
    for (const char* type : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox9", "ComboBox10"})
        m.form.setIndex(type, 1); // "01/ 24h normál bemenet", as the window's activation sets them
    m.form.setText("MaskEdit1", "+36301234567");
    m.form.setText("MaskEdit2", "+36209876543");
    kt::loadDefaultEventTable(m.form, "0");
    kt::loadZoneTemplate(m.form, "0");
    QTemporaryDir settingsDir;
    kt::SettingsStore settings(settingsDir.filePath("settings.ini"));
    kt::i18n::Localisation localisation(settings);
    if (!language.isEmpty()) {
        settings.write("Language", language);
        localisation.activationApplication();
    }
    window.resize(kt::gui::ModuleWindow::defaultSize());
    window.show();

    QStringList pages = args.mid(1);
    if (pages.isEmpty())
        for (const QString& n : kt::tabSheetsOf(m.form, "PageControl1"))
            if (m.form.visible(n)) pages << n;
    for (const QString& page : pages) {
        kt::showPage(m.form, page);
        app.processEvents();
        const QString file = out.filePath(page + ".png");
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
