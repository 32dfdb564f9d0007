// Captions in every language fit their room: every page of every window is shown offscreen in each of
// the nine languages, and no label, button, check box, frame title, tab or page list entry may be
// narrower than its text. The same pages shown in English show nothing still in Hungarian. A window
// joins both tests with one line in kWindows.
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
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

// Every window of the program on a launcher with a settings file of its own, the module window holding
// product 74 with its newest firmware (the most pages). `apply` applies a language as activation does.
class EveryWindow : public ::testing::Test {
protected:
    EveryWindow() {
        settings.write("comport", dir.filePath("none"));
        settings.write("monitor", "2");
        launcher = std::make_unique<kt::Launcher>(port, settings);
        launcher->setStartDir(dir.path());
        all = std::make_unique<Windows>(*launcher, settings, nullptr);
        kt::ModuleData& data = all->module().data();
        kt::applyHandOver(data, 74);
        data.firmwareVersion = 88;
    }
    void apply(const QString& code) {
        settings.write("Language", code);
        all->module().localisation().activationApplication();
    }

    QTemporaryDir dir;
    kt::SettingsStore settings{dir.filePath("kt.ini")};
    kt::AsynComm32 port;
    std::unique_ptr<kt::Launcher> launcher;
    std::unique_ptr<Windows> all;
};
using Clipping = EveryWindow;
using Languages = EveryWindow;

TEST_F(Clipping, NoCaptionIsClippedInAnyLanguage) {
    Windows& windows = *all;
    for (const WindowCase& c : kWindows) {
        QWidget* window = c.window(windows);
        ASSERT_NE(window, nullptr) << c.name.toStdString();
        window->show();
        for (int code = 0; code < kt::i18n::kLanguageCount; ++code) {
            apply(QString::number(code));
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

// The visible texts below `root` (window title, labels, buttons, frame titles, tabs, list and combo
// box entries, table headers, read-only texts and menu items), each under a name that stays the same
// across a change of language.
QHash<QString, QString> visibleTexts(QWidget* root) {
    QHash<QString, QString> out;
    const auto id = [](const QObject* o, const char* what, int i = -1) {
        return QStringLiteral("%1/%2#%3@%4")
            .arg(o->objectName(), QLatin1String(what))
            .arg(i)
            .arg(quintptr(o), 0, 16);
    };
    const auto put = [&out](const QString& key, const QString& text) {
        if (!text.trimmed().isEmpty()) out.insert(key, text);
    };
    put(id(root, "title"), root->windowTitle());
    // Status bar texts are messages of the moment: they stay in the language they were shown in.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !inStatusBar(l)) put(id(l, "label"), l->text());
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible()) put(id(b, "button"), b->text());
    for (QGroupBox* g : root->findChildren<QGroupBox*>())
        if (g->isVisible()) put(id(g, "frame"), g->title());
    for (QTabBar* bar : root->findChildren<QTabBar*>())
        if (bar->isVisible())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) put(id(bar, "tab", i), bar->tabText(i));
    for (QListWidget* list : root->findChildren<QListWidget*>())
        if (list->isVisible())
            for (int i = 0; i < list->count(); ++i)
                if (!list->item(i)->isHidden()) put(id(list, "entry", i), list->item(i)->text());
    for (QComboBox* box : root->findChildren<QComboBox*>())
        if (box->isVisible())
            for (int i = 0; i < box->count(); ++i)
                put(id(box, "item", i), box->itemText(i));
    for (QTableView* table : root->findChildren<QTableView*>())
        if (table->isVisible() && table->model() && !table->horizontalHeader()->isHidden())
            for (int i = 0; i < table->model()->columnCount(); ++i)
                put(id(table, "header", i), table->model()->headerData(i, Qt::Horizontal).toString());
    for (QTextEdit* t : root->findChildren<QTextEdit*>())
        if (t->isVisible() && t->isReadOnly()) put(id(t, "text"), t->toPlainText());
    for (QPlainTextEdit* t : root->findChildren<QPlainTextEdit*>())
        if (t->isVisible() && t->isReadOnly()) put(id(t, "text"), t->toPlainText());
    std::function<void(const QList<QAction*>&)> menus = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (!a->isVisible() || a->isSeparator()) continue;
            put(id(a, "menu"), a->text());
            if (a->menu()) menus(a->menu()->actions());
        }
    };
    for (QMenuBar* bar : root->findChildren<QMenuBar*>())
        menus(bar->actions());
    return out;
}

// Texts that read the same in Hungarian and English: names, abbreviations, units and numbers; the
// language names; data (ports, phone book names, paths); and the design's own English texts and the
// output mode items that stay Hungarian in every language.
bool sameInBothLanguages(const QString& text, const QString& dataDir) {
    static const QSet<QString> same{"Anti-Jammer",
                                    "SMS test",
                                    "Reset GSM",
                                    "IMEI number",
                                    "GSM check",
                                    "Stop",
                                    "SMS end",
                                    "PSTN send",
                                    "Open/Close",
                                    "Download Start",
                                    "COM ERROR",
                                    "Bluetooth",
                                    "SMSk",
                                    "MESS1",
                                    "Firmware download memory and FPGA",
                                    "GSM hiba",
                                    "Send AT",
                                    "Export CSV",
                                    "Open CSV",
                                    "PSTN Hiba",
                                    "Voice menu download disabled",
                                    "Voice menu / no code"};
    static const QRegularExpression data(QStringLiteral("^(?:KT-[A-Z]+|Phone\\d+|COM\\d+.*|version: .*)$"));
    if (same.contains(text) || data.match(text).hasMatch() || text.contains(dataDir)) return true;
    if (kt::i18n::languageCaptions().contains(text) || kt::i18n::doorPhoneLanguageCaptions().contains(text))
        return true;
    static const QRegularExpression words(QStringLiteral(
        "\\b(?:GSM|GPRS|SMS|SIM|PIN|CID|ContactID|Contact "
        "ID|PSTN|DTMF|IMEI|OUT\\d*|IN\\d*|COM|USB|AT|OK|ID|PC|"
        "CSV|WAV|TXT|FPGA|LED|NC|NO|SLIC|MONO|BI|Tamper|Monitor|Roaming|Firmware|Jammer|Connect|KT-SETUPER|"
        "dBi|Sec|Min|mV|V|ms|s)\\b"));
    QString rest = text;
    rest.remove(words);
    return !rest.contains(QRegularExpression(QStringLiteral("[^\\W\\d_]{2,}")));
}

TEST_F(Languages, NothingLeftInHungarianInEnglish) {
    Windows& windows = *all;
    for (const WindowCase& c : kWindows) {
        QWidget* window = c.window(windows);
        ASSERT_NE(window, nullptr) << c.name.toStdString();
        window->show();
        for (const QString& page : c.pages(windows)) {
            apply("0");
            c.show(windows, page);
            QApplication::processEvents();
            const QHash<QString, QString> hungarian = visibleTexts(window);
            apply("1");
            c.show(windows, page);
            QApplication::processEvents();
            const QHash<QString, QString> english = visibleTexts(window);
            QStringList left;
            for (auto it = english.cbegin(); it != english.cend(); ++it)
                if (hungarian.value(it.key()) == it.value() && !sameInBothLanguages(it.value(), dir.path()))
                    left << QStringLiteral("%1 \"%2\"").arg(it.key().section('@', 0, 0), it.value());
            left.sort();
            EXPECT_TRUE(left.isEmpty())
                << c.name.toStdString() << " " << page.toStdString() << ": " << left.join(", ").toStdString();
        }
        window->hide();
    }
}

} // namespace
