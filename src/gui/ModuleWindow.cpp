#include "gui/ModuleWindow.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/FormView.h"
#include "gui/QtDialogs.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingValues.h"
#include "module/engine/Engine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kt::gui {

namespace {

// Controls that sit in the window's bottom bar, below the pages.
const QStringList kBottomBar{"Label120", "Label195", "Button29", "kijelzo", "BitBtn2",
                             "BitBtn1",  "BitBtn21", "BitBtn4",  "BitBtn3"};

// Language menu items in code order ("0" ... "8").
const QStringList kLanguageItems{"Magyar1", "angol1",  "German1",   "Slovensk1", "Italy1",
                                 "Sloven1", "Franch1", "eskjazyk1", "Finn1"};

bool spansRow(Kind kind) {
    switch (kind) {
    case Kind::CheckBox:
    case Kind::Button:
    case Kind::Grid:
    case Kind::GroupBox:
    case Kind::RadioGroup:
    case Kind::ProgressBar:
    case Kind::Label:
    case Kind::Memo:
        return true;
    default:
        return false;
    }
}

// Pages whose grids scroll by themselves: no scroll area around them.
bool hasGrid(const FormModel& form, const LayoutPage* page) {
    if (!page) return false;
    for (const LayoutGroup& g : page->groups)
        for (const LayoutRow& r : g.rows)
            if (form.has(r.control) && form.control(r.control).kind == Kind::Grid) return true;
    return false;
}

const LayoutPage* layoutOf(const QString& sheet) {
    for (const LayoutPage& p : moduleLayout())
        if (p.sheet == sheet) return &p;
    return nullptr;
}

} // namespace

ModuleWindow::ModuleWindow(ModuleData& data, Dialogs& dialogs, SettingsStore* settings, QWidget* parent)
    : QMainWindow(parent), m_data(data), m_dialogs(dialogs), m_settings(settings) {
    setObjectName("TQ7Form1");
    setWindowTitle(m_data.programName);
    m_rules = std::make_unique<EditingRules>(m_data, m_dialogs, m_settings);
    m_contactId = std::make_unique<ContactIdRules>(m_data, m_dialogs, [this] { return languageCode(); });

    // The version in the status bar's last panel follows the "Verzió" menu item's caption.
    connect(&m_data.form, &FormModel::changed, this,
            [this, word = m_data.form.caption("Verzi1")](const QString& name) mutable {
                if (name != QLatin1String("Verzi1")) return;
                const QString now = m_data.form.caption("Verzi1");
                QStringList panels = m_data.form.items("StatusBar1");
                if (panels.size() > 4 && !word.isEmpty())
                    panels[4].replace(' ' + word + ' ', ' ' + now + ' ');
                word = now;
                m_data.form.setItems("StatusBar1", panels);
            });

    // One connection serves every widget that follows a control (captions, frames, page list).
    connect(&m_data.form, &FormModel::changed, this, [this](const QString& name) {
        const auto it = m_followers.constFind(name);
        if (it == m_followers.cend()) return;
        for (const auto& f : *it)
            f();
    });
    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildPages("PageControl1"), 1);
    layout->addWidget(buildBottomBar());
    setCentralWidget(central);
    auto* status = qobject_cast<QStatusBar*>(make("StatusBar1"));
    setStatusBar(status);
    placeLeftovers();

    m_binder = new FormBinder(m_data.form, this);
    m_binder->bindAll(this);
    prepareSpecialWidgets();
    m_rules->applyAll();
    connect(&m_data.form, &FormModel::clicked, this, &ModuleWindow::onClicked);
    resize(defaultSize());
}

ModuleWindow::~ModuleWindow() = default;

void ModuleWindow::follow(const QStringList& controls, const std::function<void()>& update) {
    for (const QString& c : controls)
        m_followers[c].append(update);
}

QWidget* ModuleWindow::make(const QString& control) {
    if (!m_data.form.has(control) || m_placed.contains(control)) return nullptr;
    QWidget* w = createWidget(m_data.form, control);
    if (!w) return nullptr;
    m_placed.insert(control);
    if (auto* label = qobject_cast<QLabel*>(w)) label->setWordWrap(true);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && isFreeTextList(m_data.form, control)) {
        // Lists that also take a typed value (access point names, DNS servers, keys).
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        memo->setReadOnly(true);
        memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 5);
    }
    return w;
}

void ModuleWindow::buildMenus() {
    const FormModel& form = m_data.form;
    for (const QString& n : form.names()) {
        const Control& c = form.control(n);
        if (c.kind != Kind::MenuItem || !c.parent.isEmpty()) continue;
        if (n.startsWith(QLatin1String("PopupMenu"))) {
            auto* popup = new QMenu(this);
            popup->menuAction()->setObjectName(n);
            buildMenu(n, popup);
            m_popups.insert(n, popup);
        } else {
            QMenu* menu = menuBar()->addMenu(c.caption);
            menu->menuAction()->setObjectName(n);
            buildMenu(n, menu);
        }
        m_placed.insert(n);
    }
}

QMenu* ModuleWindow::buildMenu(const QString& menu, QMenu* into) {
    const FormModel& form = m_data.form;
    for (const QString& n : form.names()) {
        const Control& c = form.control(n);
        if (c.kind != Kind::MenuItem || c.parent != menu) continue;
        QAction* a = into->addAction(c.caption);
        a->setObjectName(n);
        a->setCheckable(n == QLatin1String("Megerstkrdsektiltva1") || kLanguageItems.contains(n));
        m_placed.insert(n);
    }
    return into;
}

QWidget* ModuleWindow::buildPages(const QString& pageControl) {
    auto* tabs = qobject_cast<QTabWidget*>(make(pageControl));
    if (!tabs) return new QWidget;
    // Tab captions of the inner pages are shown whole in every language: the tabs take the width
    // they need. (The main pages are chosen from a list, their tab bar is hidden.)
    if (pageControl != QLatin1String("PageControl1")) {
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(false);
        // A bar whose captions changed while it was hidden keeps their old widths; it measures
        // them again when it shows (see eventFilter).
        tabs->installEventFilter(this);
    }
    const QStringList sheets = tabSheetsOf(m_data.form, pageControl);
    for (const QString& sheet : sheets) {
        QWidget* page = buildPage(sheet);
        tabs->addTab(page, m_data.form.caption(sheet));
    }
    if (pageControl != QLatin1String("PageControl1")) return tabs;

    // The main pages are too many for one row of tabs: a list beside the pages chooses them.
    tabs->tabBar()->hide();
    auto* nav = new QListWidget;
    nav->setSpacing(1);
    nav->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    for (const QString& sheet : sheets)
        nav->addItem(m_data.form.caption(sheet));
    // The list is as wide as its longest caption in the current language.
    auto fitWidth = [this, nav, sheets] {
        int width = 0;
        for (const QString& sheet : sheets)
            width = std::max(width, nav->fontMetrics().horizontalAdvance(m_data.form.caption(sheet)));
        nav->setFixedWidth(width + nav->fontMetrics().averageCharWidth() * 4 +
                           nav->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    };
    fitWidth();
    for (int i = 0; i < sheets.size(); ++i) {
        const QString sheet = sheets[i];
        auto sync = [this, nav, i, sheet, fitWidth] {
            if (nav->item(i)->text() != m_data.form.caption(sheet)) {
                nav->item(i)->setText(m_data.form.caption(sheet));
                fitWidth();
            }
            nav->item(i)->setHidden(!m_data.form.visible(sheet));
        };
        sync();
        follow({sheet}, sync);
    }
    connect(nav, &QListWidget::currentRowChanged, tabs, [tabs](int row) {
        if (row >= 0) tabs->setCurrentIndex(row);
    });
    connect(tabs, &QTabWidget::currentChanged, nav, [nav](int i) { nav->setCurrentRow(i); });
    nav->setCurrentRow(tabs->currentIndex());

    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(nav);
    row->addWidget(tabs, 1);
    return box;
}

QWidget* ModuleWindow::buildPage(const QString& sheet) {
    const FormModel& form = m_data.form;
    m_placed.insert(sheet);
    auto* page = new QWidget;
    page->setObjectName(sheet);
    auto* pageLayout = new QVBoxLayout(page);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    int slot = 0;
    const LayoutPage* layout = layoutOf(sheet);
    if (layout) {
        for (const LayoutGroup& g : layout->groups) {
            QWidget* group = buildGroup(g.title, g.rows);
            // A group holding a grid takes the height of the page.
            const bool tall = std::any_of(g.rows.cbegin(), g.rows.cend(), [&form](const LayoutRow& r) {
                return form.has(r.control) && form.control(r.control).kind == Kind::Grid;
            });
            grid->addWidget(group, slot / 2, slot % 2, tall ? Qt::Alignment() : Qt::AlignTop);
            if (tall) grid->setRowStretch(slot / 2, 1);
            ++slot;
        }
    }
    // Controls that name this page as parent and no row placed: after the groups, memos last.
    std::vector<LayoutRow> rest;
    QStringList memos;
    QStringList subPages;
    for (const QString& n : form.names()) {
        const Control& c = form.control(n);
        if (c.parent != sheet || m_placed.contains(n) || c.kind == Kind::Timer) continue;
        if (c.kind == Kind::Memo)
            memos << n;
        else if (c.kind == Kind::PageControl)
            subPages << n;
        else
            rest.push_back({n, {}});
    }
    if (!rest.empty()) {
        grid->addWidget(buildGroup({}, rest), slot / 2, slot % 2, Qt::AlignTop);
        ++slot;
    }
    if (!hasGrid(form, layout)) grid->setRowStretch(slot / 2 + 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    if (hasGrid(form, layout) || !subPages.isEmpty()) {
        pageLayout->addWidget(content, subPages.isEmpty() ? 1 : 0);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        pageLayout->addWidget(scroll, 1);
    }
    for (const QString& sub : subPages)
        pageLayout->addWidget(buildPages(sub), 1);
    for (const QString& memo : memos)
        if (QWidget* w = make(memo)) pageLayout->addWidget(w);
    return page;
}

QWidget* ModuleWindow::buildGroup(const QString& title, const std::vector<LayoutRow>& rows) {
    // A frame is a group box control of the form (its caption follows the language), or none.
    QWidget* box = nullptr;
    if (m_data.form.has(title)) box = make(title);
    if (!box) box = title.isEmpty() ? new QWidget : new QGroupBox(title);
    const bool withGrid = std::any_of(rows.cbegin(), rows.cend(), [this](const LayoutRow& r) {
        return m_data.form.has(r.control) && m_data.form.control(r.control).kind == Kind::Grid;
    });
    if (withGrid) {
        // A grid with its caption and buttons: one column, the grid stretching.
        auto* column = new QVBoxLayout(box);
        for (const LayoutRow& r : rows) {
            if (QWidget* w = make(r.control))
                column->addWidget(w, m_data.form.control(r.control).kind == Kind::Grid ? 1 : 0);
        }
        return box;
    }
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (const LayoutRow& r : rows)
        addRow(form, r.control, r.label, r.beside);
    if (!title.isEmpty()) {
        // A frame whose fields are all hidden for the product is hidden too.
        QStringList fields;
        for (const LayoutRow& r : rows)
            if (m_data.form.has(r.control)) fields << r.control;
        auto update = [this, box, fields] {
            const bool any = std::any_of(fields.cbegin(), fields.cend(),
                                         [this](const QString& f) { return m_data.form.visible(f); });
            // A frame not yet in its page is only marked; showing it would open it as a window.
            if (!any)
                box->hide();
            else if (box->parentWidget())
                box->show();
        };
        follow(fields, update);
        update();
    }
    return box;
}

void ModuleWindow::addRow(QFormLayout* form, const QString& control, const QString& label,
                          const std::vector<QString>& beside) {
    QWidget* w = make(control);
    if (!w) return;
    if (!beside.empty()) {
        // Controls on one line: the field first, then its buttons or values.
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(w, 1);
        for (const QString& b : beside)
            if (QWidget* other = make(b)) row->addWidget(other);
        const Kind kind = m_data.form.control(control).kind;
        if (label.isEmpty() && spansRow(kind)) {
            form->addRow(line);
            return;
        }
        w = line;
    }
    const Kind kind = m_data.form.control(control).kind;
    if (kind == Kind::GroupBox) {
        // A panel holds the controls that name it as parent.
        auto* inner = new QFormLayout(w);
        for (const QString& n : m_data.form.names())
            if (m_data.form.control(n).parent == control) addRow(inner, n, {}, {});
    }
    if (kind == Kind::Grid) w->setMinimumHeight(w->fontMetrics().lineSpacing() * 12);
    if (label.isEmpty() && spansRow(kind)) {
        form->addRow(w);
        return;
    }
    QWidget* caption = nullptr;
    if (m_data.form.has(label)) caption = make(label);
    if (!caption) {
        // A plain caption shows and hides with its field.
        auto* l = new QLabel(label);
        const QString name = control;
        auto show = [this, l, name] { l->setVisible(m_data.form.visible(name)); };
        follow({name}, show);
        show();
        caption = l;
    } else if (auto* l = qobject_cast<QLabel*>(caption)) {
        l->setWordWrap(false);
    }
    form->addRow(caption, w);
}

QWidget* ModuleWindow::buildBottomBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (const QString& n : kBottomBar) {
        QWidget* w = make(n);
        if (!w) continue;
        row->addWidget(w, n == QLatin1String("kijelzo") ? 1 : 0);
        if (n == QLatin1String("Button29")) row->addStretch(1);
    }
    return bar;
}

void ModuleWindow::placeLeftovers() {
    // Every control gets a widget: those no page or bar placed go to a group of the "Egyéb" page, so
    // nothing the core sets is without a place on screen.
    std::vector<LayoutRow> rest;
    for (const QString& n : m_data.form.names()) {
        const Control& c = m_data.form.control(n);
        if (m_placed.contains(n) || c.kind == Kind::Timer || c.kind == Kind::TabSheet ||
            c.kind == Kind::MenuItem)
            continue;
        rest.push_back({n, {}});
    }
    if (rest.empty()) return;
    auto* other = findChild<QWidget*>("TabSheet14");
    QWidget* group = buildGroup(QStringLiteral("GrpRest"), rest);
    if (other && other->layout())
        static_cast<QVBoxLayout*>(other->layout())->addWidget(group);
    else
        centralWidget()->layout()->addWidget(group);
}

void ModuleWindow::prepareSpecialWidgets() {
    FormModel& form = m_data.form;
    // Phone number pop-up menu.
    for (int k = 1; k <= 8; ++k) {
        const QString name = QStringLiteral("MaskEdit%1").arg(k);
        auto* edit = findChild<QLineEdit*>(name);
        if (!edit || !m_popups.contains("PopupMenu1")) continue;
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit, name](const QPoint& pos) {
            m_rules->setPopupTarget(name);
            m_popups.value("PopupMenu1")->exec(edit->mapToGlobal(pos));
        });
    }
    // Grid pop-up menus and headers.
    const QList<std::pair<QString, QString>> gridMenus{{"StringGrid2", "PopupMenu2"},
                                                       {"StringGrid3", "PopupMenu3"}};
    for (const auto& [grid, menu] : gridMenus) {
        auto* table = findChild<QTableWidget*>(grid);
        if (!table || !m_popups.contains(menu)) continue;
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, [this, table, menu](const QPoint& pos) {
            m_popups.value(menu)->exec(table->viewport()->mapToGlobal(pos));
        });
    }
    for (const QString& grid : {QStringLiteral("StringGrid1"), QStringLiteral("StringGrid2"),
                                QStringLiteral("StringGrid3"), QStringLiteral("StringGrid4")}) {
        auto* table = findChild<QTableWidget*>(grid);
        if (!table) continue;
        // Row 0 is the grid's header row; the rows below it are numbered from 1.
        table->setRowHidden(0, true);
        QStringList numbers;
        for (int r = 0; r < table->rowCount(); ++r)
            numbers << QString::number(r);
        table->setVerticalHeaderLabels(numbers);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        table->horizontalHeader()->setStretchLastSection(true);
    }
    for (const auto& [grid, headers] :
         {std::pair{QStringLiteral("StringGrid2"), QStringList{"Kód", "Név"}},
          std::pair{QStringLiteral("StringGrid3"), QStringList{"Kód", "Név"}},
          std::pair{QStringLiteral("StringGrid4"), QStringList{"Sor", "Telefonszám"}},
          std::pair{QStringLiteral("StringGrid1"), QStringList{"SIM", "Telefonszám", "Név"}}}) {
        auto* table = findChild<QTableWidget*>(grid);
        if (!table) continue;
        // The grid's row 0 holds its column titles once the language has filled them.
        auto titles = [this, table, name = grid, headers] {
            QStringList shown = headers;
            for (int c = 0; c < shown.size(); ++c)
                if (const QString t = m_data.form.cell(name, 0, c); !t.isEmpty()) shown[c] = t;
            if (table->property("titles").toStringList() == shown) return;
            table->setProperty("titles", shown);
            table->setHorizontalHeaderLabels(shown);
        };
        follow({grid}, titles);
        titles();
    }
    // Recipient lists show all their items without a scroll bar.
    for (QListWidget* list : findChildren<QListWidget*>()) {
        if (!m_data.form.has(list->objectName()) || list->count() == 0) continue;
        list->setFixedHeight(list->count() * list->sizeHintForRow(0) + 2 * list->frameWidth() + 4);
    }
    // Fields the module cannot take as typed are tinted, and their tool tip says what is stored.
    for (const QString& n : inputHintControls()) {
        auto* edit = findChild<QLineEdit*>(n);
        if (!edit) continue;
        const QString normalTip = edit->toolTip();
        auto mark = [this, edit, n, normalTip] {
            const QString hint = inputHint(n, m_data.form.text(n));
            edit->setToolTip(hint.isEmpty() ? normalTip : hint);
            edit->setStyleSheet(hint.isEmpty() ? QString()
                                               : QStringLiteral("QLineEdit { background: #fde2e2; }"));
        };
        follow({n}, mark);
        mark();
    }
    // A click on a voice slot's path chooses its file.
    for (const QString& n : EditingRules::voiceSlotEdits()) {
        if (auto* edit = findChild<QLineEdit*>(n)) {
            edit->setReadOnly(true);
            edit->setCursor(Qt::PointingHandCursor);
            // The path shares its line with the player's three buttons and the upload button.
            edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 28);
            edit->installEventFilter(this);
        }
    }
    form.setChecked("Megerstkrdsektiltva1", m_data.confirmationsOff);
}

bool ModuleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* tabs = qobject_cast<QTabWidget*>(watched)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = tabs->tabText(i);
                tabs->setTabText(i, QString());
                tabs->setTabText(i, text);
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString name = watched->objectName();
        if (EditingRules::voiceSlotEdits().contains(name)) m_data.form.click(name);
    }
    return QMainWindow::eventFilter(watched, event);
}

QString ModuleWindow::languageCode() const {
    if (currentLanguage) {
        if (const QString code = currentLanguage(); !code.isEmpty()) return code;
    }
    // A missing value is Hungarian (the main window stores "0"); any other unknown value is English.
    const QString code = m_settings ? m_settings->read("Language") : QString();
    if (code.isEmpty()) return QStringLiteral("0");
    static const QRegularExpression known(QStringLiteral("^[0-8]$"));
    return known.match(code).hasMatch() ? code : QStringLiteral("1");
}

void ModuleWindow::setEngine(Engine* engine) {
    m_engine = engine;
    m_sendChanges = engine ? std::make_unique<SendChanges>(*engine, m_data) : nullptr;
    if (!engine) {
        m_rules->activeCommand = nullptr;
        m_rules->stopCommand = nullptr;
        m_rules->translate = nullptr;
        m_contactId->translate = nullptr;
        return;
    }
    m_rules->activeCommand = [engine] { return engine->currentCommand; };
    // Leaving the "Hangok" page ends a running upload fully (its file closed, its flags cleared).
    m_rules->stopCommand = [engine] {
        stopVoiceUpload(*engine);
        engine->currentCommand = 0;
    };
    EditingRules* rules = m_rules.get();
    engine->beforeEncode = [rules] { rules->rulesBeforeWrite(); };
    // The rules speak the language of the engine's message table.
    const auto translate = [engine](i18n::MessageKey key, const QString& hungarian) {
        return engine->msg(key, hungarian);
    };
    m_rules->translate = translate;
    m_contactId->translate = translate;
    if (auto decode = engine->decodeImage) {
        engine->decodeImage = [this, decode](ModuleData& m) {
            m_rules->imageLoading = true;
            decode(m);
            m_rules->imageLoading = false;
            imageShown();
        };
    }
}

void ModuleWindow::onClicked(const QString& name) {
    if (const auto it = m_actions.constFind(name); it != m_actions.cend()) {
        (*it)();
        return;
    }
    if (name == "BitBtn3" || name == "Kilps1") {
        close();
    } else if (name == "BitBtn7" || name == "Button30") {
        saveConfiguration();
    } else if (name == "BitBtn8" || name == "Button31") {
        openConfiguration();
    } else if (name == "Button23" || name == "Button3") {
        savePhoneList(name == "Button23");
    } else if (name == "Button22" || name == "Button4") {
        loadPhoneList(name == "Button22");
    } else if (name == "Button2") {
        addSimListRow(m_data.form);
    } else if (int lang = static_cast<int>(kLanguageItems.indexOf(name)); lang >= 0) {
        // The activation runs at once and applies it (ticks included).
        if (m_settings) m_settings->write("Language", QString::number(lang));
        emit languageChosen();
    } else if (m_engine) {
        if (name == "BitBtn2" || name == "Olvass1") {
            m_engine->startRead();
        } else if (name == "BitBtn1" || name == "rs1") {
            m_engine->startWrite();
        } else if (name == SendChanges::kButton && m_sendChanges) {
            m_sendChanges->send();
        } else if (name == "Button12" || name == "raszinkronizlsa1" || name == "GSMraszinkronozsa1") {
            m_engine->startClockSync();
        } else if (name == "GSMsoftververzi1") {
            m_engine->startVersionQuery(true);
        } else if (name == "Button5") {
            m_engine->startPstnSend();
        }
    }
}

void ModuleWindow::imageShown() {
    // The selected event shows its recipients as the image has them now.
    m_contactId->selectEventRow(m_data.form.index(QStringLiteral("StringGrid3")));
}

void ModuleWindow::saveConfiguration() {
    // The image is brought up to date first, also when the user then cancels.
    EncodeImage(m_data);
    const QString path = m_dialogs.saveFileName(QStringLiteral("Save File (*.dat)"), QStringLiteral("dat"));
    if (path.isEmpty()) return;
    if (const FileResult r = writeConfigFile(m_data, path); !r) m_dialogs.message(r.error);
}

void ModuleWindow::openConfiguration() {
    const QString path =
        m_dialogs.openFileName(QStringLiteral("Save File (*.dat);;All (*)"), QStringLiteral("dat"));
    if (path.isEmpty()) return;
    m_rules->imageLoading = true;
    const FileResult r = openConfigFile(m_data, path);
    m_rules->imageLoading = false;
    if (!r) {
        m_dialogs.message(r.error);
        return;
    }
    imageShown();
}

namespace {

// The list layout follows the dialog's filter item; without one, the file name's extension.
ListLayout listLayout(const Dialogs& dialogs, const QString& path) {
    if (const auto* qt = dynamic_cast<const QtDialogs*>(&dialogs); qt && !qt->selectedFilter().isEmpty())
        return qt->selectedFilter().contains(QLatin1String("*.sim")) ? ListLayout::Sim : ListLayout::Csv;
    return path.endsWith(QLatin1String(".sim"), Qt::CaseInsensitive) ? ListLayout::Sim : ListLayout::Csv;
}

} // namespace

void ModuleWindow::savePhoneList(bool own) {
    const QString path = m_dialogs.saveFileName(QStringLiteral(".csv (Excel) (*.csv);;SIM nevek (*.sim)"),
                                                QStringLiteral("csv"));
    if (path.isEmpty()) return;
    const ListLayout layout = listLayout(m_dialogs, path);
    const FileResult r =
        own ? saveOwnList(m_data.form, path, layout) : saveSimList(m_data.form, path, layout);
    if (!r) m_dialogs.message(r.error);
}

void ModuleWindow::loadPhoneList(bool own) {
    const QString path =
        m_dialogs.openFileName(QStringLiteral(".csv (Excel) (*.csv);;SIM (*.sim)"), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    const ListLayout layout = listLayout(m_dialogs, path);
    // A row the phone book or own-memory write would refuse is named, and the list stays as it was.
    MessageLookup msg;
    if (m_engine)
        msg = [e = m_engine](i18n::MessageKey key, const QString& hungarian) {
            return e->msg(key, hungarian);
        };
    const FileResult r =
        own ? loadOwnList(m_data.form, path, layout, msg) : loadSimList(m_data.form, path, layout, msg);
    if (!r) m_dialogs.message(r.error);
}

void ModuleWindow::closeEvent(QCloseEvent* event) {
    // A window nobody sees (closed at the program's end) asks nothing.
    if (isVisible() && !m_rules->confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void ModuleWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit activated();
}

} // namespace kt::gui
