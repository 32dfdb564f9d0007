// Captions in every language fit their room: every page of every window is shown offscreen in each of
// the nine languages, and no label, button, check box, frame title, tab or page list entry may be
// narrower than its text. A window joins the test with one line in kWindows.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/DoorPhoneWindow.h"
#include "gui/MainWindow.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/SideWindows.h"
#include "i18n/Languages.h"
#include "i18n/Localisation.h"
#include "link/AsynComm32.h"
#include "module/config/HandOver.h"
#include "module/config/Rules.h"
#include "windows/MonitorWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kt::gui::Windows;

// A window of the program and the pages to look at: each call of `show(page)` brings one page to
// the front; `pages` lists them (one entry for a window without pages).
struct WindowCase {
    QString name;
    std::function<QWidget*(Windows&)> window;
    std::function<QStringList(Windows&)> pages = [](Windows&) { return QStringList{QString()}; };
    std::function<void(Windows&, const QString&)> show = [](Windows&, const QString&) {};
};

QStringList modulePages(Windows& w) {
    kt::FormModel& f = w.module().data().form;
    QStringList pages;
    for (const QString& top : kt::tabSheetsOf(f, "PageControl1")) {
        if (!f.visible(top)) continue;
        pages << top;
        for (const QString& pc :
             {QStringLiteral("PageControl2"), QStringLiteral("PageControl3"), QStringLiteral("PageControl4")})
            for (const QString& sub : kt::tabSheetsOf(f, pc))
                if (f.control(pc).parent == top && f.visible(sub)) pages << sub;
    }
    return pages;
}

// A side window of the module window, found by its window class name.
QWidget* sideWindow(Windows& w, const char* name) {
    return w.module().window().findChild<QWidget*>(QString::fromLatin1(name));
}

// A window of the module window's side windows (status, monitor, ...): top-level windows of their
// own, kept by the SideWindows object of the module window's host.
QWidget* sideDialog(Windows& w, const char* name) {
    auto* side = w.module().findChild<kt::gui::SideWindows*>();
    if (!side) return nullptr;
    for (kt::gui::SideDialog* d : side->sideDialogs())
        if (d->objectName() == QLatin1String(name)) return d;
    return nullptr;
}

const std::vector<WindowCase> kWindows{
    {"TForm1", [](Windows& w) { return &w.main(); }},
    {"TQ7Form1", [](Windows& w) { return &w.module().window(); }, modulePages,
     [](Windows& w, const QString& page) { kt::showPage(w.module().data().form, page); }},
    {"TDPhone1", [](Windows& w) { return &w.doorPhone(); }},
    {"TQ7Form10", [](Windows& w) { return sideWindow(w, "TQ7Form10"); }},
    {"TSMSk", [](Windows& w) { return sideWindow(w, "TSMSk"); }},
    {"TMESS1", [](Windows& w) { return sideWindow(w, "TMESS1"); }},
    {"TQ7Form2", [](Windows& w) { return sideDialog(w, "TQ7Form2"); }},
    {"TQ7Form3", [](Windows& w) { return sideDialog(w, "TQ7Form3"); },
     [](Windows&) {
         return QStringList{"Monitor", "MonitorAt"};
     },
     [](Windows& w, const QString& mode) {
         // Monitor mode and with the AT command row.
         w.module().findChild<kt::gui::SideWindows*>()->monitor().open(
             mode == "MonitorAt" ? kt::MonitorWindow::Mode::MonitorAt : kt::MonitorWindow::Mode::Monitor);
     }},
    {"TQ7Form4", [](Windows& w) { return sideDialog(w, "TQ7Form4"); }},
    {"Tq7Form5", [](Windows& w) { return sideDialog(w, "Tq7Form5"); }},
    {"TQ7Form6", [](Windows& w) { return sideDialog(w, "TQ7Form6"); }},
    {"TQ7Form7", [](Windows& w) { return sideDialog(w, "TQ7Form7"); }},
    {"TQ7Form8", [](Windows& w) { return sideDialog(w, "TQ7Form8"); }},
    {"TQ7Form9", [](Windows& w) { return sideWindow(w, "TQ7Form9"); }},
};

bool inStatusBar(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QStatusBar*>(p)) return true;
    return false;
}

// Names (and texts) of the visible captions below `root` that do not fit.
QStringList clippedCaptions(QWidget* root) {
    QStringList out;
    auto report = [&out](const QWidget* w, const QString& text) {
        out << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
    };
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || inStatusBar(l)) continue;
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->width() >= l->sizeHint().width();
        if (!fits) report(l, l->text());
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        if (b->width() < b->sizeHint().width()) report(b, b->text());
    }
    for (QGroupBox* g : root->findChildren<QGroupBox*>()) {
        if (!g->isVisible() || g->title().isEmpty()) continue;
        if (g->width() < g->fontMetrics().horizontalAdvance(g->title()) + g->fontMetrics().averageCharWidth())
            report(g, g->title());
    }
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i) &&
                bar->tabRect(i).width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                report(bar, bar->tabText(i));
    }
    for (QListWidget* list : root->findChildren<QListWidget*>()) {
        if (!list->isVisible()) continue;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->isHidden() || item->text().isEmpty()) continue;
            const int need = list->fontMetrics().horizontalAdvance(item->text()) +
                             ((item->flags() & Qt::ItemIsUserCheckable) ? 24 : 0);
            if (list->visualItemRect(item).width() < need && list->viewport()->width() < need)
                report(list, item->text());
        }
    }
    return out;
}

TEST(Clipping, NoCaptionIsClippedInAnyLanguage) {
    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", dir.filePath("none"));
    settings.write("monitor", "2");
    kt::AsynComm32 port;
    kt::Launcher launcher(port, settings);
    launcher.setStartDir(dir.path());
    Windows windows(launcher, settings, {});
    // Product 74 with its newest firmware shows the most pages.
    kt::ModuleData& data = windows.module().data();
    kt::applyHandOver(data, 74);
    data.firmwareVersion = 88;
    for (const WindowCase& c : kWindows) {
        QWidget* window = c.window(windows);
        ASSERT_NE(window, nullptr) << c.name.toStdString();
        window->show();
        for (int code = 0; code < kt::i18n::kLanguageCount; ++code) {
            settings.write("Language", QString::number(code));
            windows.module().localisation().activationApplication();
            for (const QString& page : c.pages(windows)) {
                c.show(windows, page);
                QApplication::processEvents();
                const QStringList clipped = clippedCaptions(window);
                EXPECT_TRUE(clipped.isEmpty())
                    << c.name.toStdString() << " " << page.toStdString() << " language " << code << ": "
                    << clipped.join(", ").toStdString();
            }
        }
        window->hide();
    }
}

} // namespace
