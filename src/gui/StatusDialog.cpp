// The module status window TQ7Form2 ("Modul állapot"): indicators, signal gauge and bars, GSM and
// network texts, temperature, the record counter and the status bar with the module clock.
#include "form/Settings.h"
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "module/engine/Engine.h"
#include "windows/StatusWindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kt::gui {

namespace {

// An on/off picture: the "BE" text (LABBE11) on green, the "KI" text (LABKI11) on grey, a neutral
// dash where the product lacks the source.
void paintIndicator(QLabel* l, const Control& c, const FormModel& f) {
    l->setAlignment(Qt::AlignCenter);
    l->setFixedHeight(22);
    l->setMinimumWidth(44); // wider where the language's on/off word needs it
    l->setVisible(c.visible);
    // Disabled is tested first, so a disabled control shows the dash even when it is checked.
    if (!c.enabled) {
        l->setText(QStringLiteral("–"));
        l->setStyleSheet("background:#d8d8d8;color:#808080;border-radius:4px;");
    } else if (c.checked) {
        l->setText(f.caption("LABBE11"));
        l->setStyleSheet("background:#2e9d3a;color:white;font-weight:bold;border-radius:4px;");
    } else {
        l->setText(f.caption("LABKI11"));
        l->setStyleSheet("background:#9a9a9a;color:white;border-radius:4px;");
    }
}

// Panels that are red when set and green when clear; the window colour while they have no value
// (disabled: before the first status record and after "COM ERROR").
void paintPanel(QLabel* l, const Control& c) {
    l->setFixedSize(12, 22);
    // The same order applies here: no value wins over set, and set is red.
    l->setStyleSheet(!c.enabled  ? "background:palette(window);border:1px solid #aaa;border-radius:4px;"
                     : c.checked ? "background:#d32f2f;border-radius:4px;"
                                 : "background:#2e9d3a;border-radius:4px;");
}

QString gaugeStyle(const QString& colour) {
    // The table is built once. The colour comes from Gauge1's text, and names missing from the
    // table fall back to the red.
    static const QHash<QString, QString> rgb{{"red", "#d32f2f"},
                                             {"yellow", "#f2c500"},
                                             {"blue", "#1e63c6"},
                                             {"green", "#1b6e20"},
                                             {"lime", "#5fd35f"}};
    return QStringLiteral("QProgressBar{border:1px solid #888;background:#f4f4f4;}"
                          "QProgressBar::chunk{background:%1;}")
        .arg(rgb.value(colour, "#d32f2f"));
}

} // namespace

SideDialog* createStatusDialog(StatusWindow& logic, Engine& engine, SettingsStore& settings) {
    FormModel& f = logic.form();
    // This dialog has no Qt parent, since SideWindows deletes it. `true` lets the "monitor" scale
    // apply at its first showing.
    auto* d = new SideDialog("TQ7Form2", &settings, true);
    d->setWindowTitle(QStringLiteral("Modul állapot"));
    auto* root = new QVBoxLayout(d);

    // Indicators: inputs, tamper, power, outputs and the product 74 extras.
    auto* states = qobject_cast<QGroupBox*>(createWidget(f, "GroupBox1", d));
    auto* grid = new QGridLayout(states);
    struct Row {
        const char* picture;
        const char* label;
    };
    const Row rows[] = {{"BE1kep", "Label1"},    {"BE2kep", "Label2"},     {"BE3kep", "Label3"},
                        {"BE4kep", "Label4"},    {"TAMPERkep", "Label6"},  {"TAPFESZkep", "Label7"},
                        {"KI1kep", "Label8"},    {"Image2", "Label9"},     {"KI3kep", "Label10"},
                        {"KI4kep", "Label12"},   {"image1024", "Label13"}, {"image1104", "Label23"},
                        {"image1124", "Label24"}};
    // Captions and pictures fill the grid down in columns of seven, each entry taking a caption
    // column and a picture column. Entry 8 (KI3kep) goes to grid row 8 % 7 = 1, with its caption
    // in column 2 and its picture in column 3.
    constexpr int kRowsPerColumn = 7;
    int r = 0;
    for (const Row& row : rows) {
        auto* pic = new QLabel(states);
        pic->setObjectName(row.picture);
        auto* caption = qobject_cast<QLabel*>(createWidget(f, row.label, states));
        caption->setBuddy(pic);
        grid->addWidget(caption, r % kRowsPerColumn, (r / kRowsPerColumn) * 2);
        auto* cell = new QHBoxLayout;
        cell->addWidget(pic);
        // The power supply and output 2 also have a panel: red when set, green when clear.
        const char* panel = QLatin1String(row.picture) == QLatin1String("TAPFESZkep") ? "Panel6"
                            : QLatin1String(row.picture) == QLatin1String("Image2")   ? "Panel8"
                                                                                      : nullptr;
        if (panel) {
            auto* p = new QLabel(states);
            p->setObjectName(panel);
            // The panel shows no text, so it borrows the caption as its accessible name.
            p->setAccessibleName(caption->text());
            cell->addWidget(p);
            const QString pname = panel;
            // The lambda holds the model by reference. Connecting with the panel as context ends
            // the connection when the panel is deleted.
            const auto paint = [p, &f, pname] { paintPanel(p, f.control(pname)); };
            paint();
            QObject::connect(&f, &FormModel::changed, p, [paint, pname](const QString& n) {
                if (n == pname) paint();
            });
        }
        cell->addStretch();
        grid->addLayout(cell, r % kRowsPerColumn, (r / kRowsPerColumn) * 2 + 1);
        const QString name = row.picture;
        const auto update = [pic, &f, name] { paintIndicator(pic, f.control(name), f); };
        update();
        // Repainted when its source changes and when the language changes the on/off texts.
        QObject::connect(&f, &FormModel::changed, pic, [update, name](const QString& n) {
            if (n == name || n == QLatin1String("LABBE11") || n == QLatin1String("LABKI11")) update();
        });
        ++r;
    }
    // Signal strength: the gauge and the five bars.
    auto* signal = qobject_cast<QGroupBox*>(createWidget(f, "GroupBox2", d));
    auto* sl = new QHBoxLayout(signal);
    auto* gauge = qobject_cast<QProgressBar*>(createWidget(f, "Gauge1", signal));
    gauge->setOrientation(Qt::Vertical);
    gauge->setTextVisible(false);
    gauge->setFixedWidth(26);
    gauge->setMinimumHeight(110);
    gauge->setAccessibleName(signal->title());
    sl->addWidget(gauge);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(3);
    for (int i = 1; i <= 5; ++i) {
        auto* bar = new QLabel(signal);
        const QString name = QStringLiteral("terero%1").arg(i);
        bar->setObjectName(name);
        // The bar heights rise 30, 46, 62, 78 and 94 pixels for bars 1 to 5. Bottom alignment
        // turns them into a staircase.
        bar->setFixedSize(12, 14 + 16 * i);
        bar->setAccessibleName(QStringLiteral("%1 %2").arg(signal->title()).arg(i));
        bars->addWidget(bar, 0, Qt::AlignBottom);
        const auto update = [bar, &f, name] {
            // A bar is red while its "tereroN" control is checked.
            bar->setStyleSheet(f.checked(name) ? "background:#d32f2f;border:1px solid #7a1010;"
                                               : "background:palette(button);border:1px solid #aaa;");
        };
        update();
        QObject::connect(&f, &FormModel::changed, bar, [update, name](const QString& n) {
            if (n == name) update();
        });
    }
    sl->addLayout(bars);
    sl->addStretch();
    // The gauge's colour is taken from Gauge1's text in the model, not from its value.
    const auto gaugeColour = [gauge, &f] { gauge->setStyleSheet(gaugeStyle(f.text("Gauge1"))); };
    gaugeColour();
    QObject::connect(&f, &FormModel::changed, gauge, [gaugeColour](const QString& n) {
        if (n == "Gauge1") gaugeColour();
    });

    // GSM texts and temperature.
    auto* texts = new QFormLayout;
    // The lambda captures by reference and is used only while this function runs, while f, d and
    // texts are still alive.
    const auto field = [&](const char* name, const char* caption) -> void {
        auto* e = qobject_cast<QLineEdit*>(createWidget(f, name, d));
        e->setReadOnly(true);
        auto* l = qobject_cast<QLabel*>(createWidget(f, caption, d));
        l->setBuddy(e);
        texts->addRow(l, e);
    };
    field("Edit1", "Label14");
    field("Edit2", "Label15");
    auto* temperature = qobject_cast<QLineEdit*>(createWidget(f, "Edit3", d));
    temperature->setReadOnly(true);
    temperature->setMaximumWidth(80);
    auto* temperatureLabel = qobject_cast<QLabel*>(createWidget(f, "Label11", d));
    temperatureLabel->setBuddy(temperature);
    auto* temperatureRow = new QHBoxLayout;
    temperatureRow->addWidget(temperature);
    auto* degrees = new QLabel(QStringLiteral("°C"), d);
    temperatureRow->addWidget(degrees);
    // The "°C" label follows the visibility of Edit3, both at creation and whenever Edit3 changes.
    QObject::connect(&f, &FormModel::changed, degrees, [degrees, &f](const QString& n) {
        if (n == "Edit3") degrees->setVisible(f.visible("Edit3"));
    });
    degrees->setVisible(f.visible("Edit3"));
    temperatureRow->addStretch();
    texts->addRow(temperatureLabel, temperatureRow);
    texts->addRow(createWidget(f, "Label20", d));
    texts->addRow(createWidget(f, "Label5", d));

    auto* top = new QHBoxLayout;
    top->addWidget(states, 1);
    top->addWidget(signal);
    root->addLayout(top);
    root->addLayout(texts);

    // The extra line indicators of product 74 stay in the model only.
    for (const char* hidden :
         {"Label22", "KFESZ", "LABKI11", "LABBE11"}) { // LABBE11/LABKI11: indicator texts
        // Unlike the other createWidget calls, this result is checked for null before hiding.
        QWidget* w = createWidget(f, hidden, d);
        if (w) w->hide();
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createWidget(f, "Button1", d));
    buttons->addStretch();
    auto* exit = createWidget(f, "BitBtn3", d);
    buttons->addWidget(exit);
    root->addLayout(buttons);

    auto* status = qobject_cast<QStatusBar*>(createWidget(f, "StatusBar1", d));
    status->setSizeGripEnabled(false);
    root->addWidget(status);
    const auto statusColour = [status, &f] {
        // Checked turns the status bar red with white text, and the empty style returns it to the
        // default look.
        status->setStyleSheet(f.checked("StatusBar1") ? "QStatusBar{background:#e53935;} QLabel{color:white;}"
                                                      : "");
    };
    statusColour();
    QObject::connect(&f, &FormModel::changed, status, [statusColour](const QString& n) {
        if (n == "StatusBar1") statusColour();
    });

    // The binder comes last, so every widget made above already exists under d.
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    // The indicator pictures are painted above, not by the binder.
    QObject::connect(&logic, &StatusWindow::closeRequested, d, &QDialog::close);
    Q_UNUSED(engine);
    // This is the unscaled size; the first showing may multiply it by the "monitor" fraction.
    d->resize(640, 520);
    return d;
}

} // namespace kt::gui
