// The maintenance window TQ7Form6: the signal strength history as a line chart (0 to 31), points
// labelled as the history readout says, and the read button.
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "module/engine/Engine.h"
#include "windows/MaintenanceWindow.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace kt::gui {

SideDialog* createMaintenanceDialog(MaintenanceWindow& logic, Engine& engine) {
    FormModel& f = logic.form();
    auto* d = new SideDialog("TQ7Form6", nullptr, false);
    auto* root = new QVBoxLayout(d);
    auto* title = qobject_cast<QLabel*>(createWidget(f, "Label1", d));
    // Until an opening sets it, the caption is the title label's text (the menu item's, in the language).
    d->setWindowTitle(f.caption("Label1"));
    QObject::connect(&f, &FormModel::changed, d, [d, &f](const QString& n) {
        if (n == QLatin1String("Label1")) d->setWindowTitle(f.caption("Label1"));
    });
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    root->addWidget(title);

    auto* series = new QLineSeries;
    series->setName(QStringLiteral("GSM 0-31"));
    series->setPointLabelsVisible(false);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(0, 1);
    auto* y = new QValueAxis;
    y->setRange(0, 31);
    y->setTickCount(5);
    y->setLabelFormat("%d");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    auto* view = new QChartView(chart, d);
    view->setObjectName("Chart1");
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(QStringLiteral("Térerő"));
    title->setBuddy(view);
    root->addWidget(view, 1);

    // The points of engine.historyPoints from `first` on; `first` 0 with no points clears the chart.
    const auto addPoints = [series, x, &engine](int first) {
        if (first == 0) {
            series->clear();
            for (const QString& label : x->categoriesLabels())
                x->remove(label);
        }
        QList<QPointF> points;
        for (qsizetype i = first; i < engine.historyPoints.size(); ++i) {
            points.append(QPointF(double(i), engine.historyPoints[i].value));
            // A run of points with the same label shows it once, at its first point.
            const QString& label = engine.historyPoints[i].label;
            if (!label.isEmpty() && (i == 0 || engine.historyPoints[i - 1].label != label) &&
                !x->categoriesLabels().contains(label))
                x->append(label, double(i));
        }
        series->append(points);
        x->setRange(0, std::max<double>(1, double(engine.historyPoints.size() - 1)));
    };
    QObject::connect(&engine, &Engine::historyPointsAdded, view, addPoints);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createWidget(f, "BitBtn2", d));
    buttons->addStretch();
    buttons->addWidget(createWidget(f, "BitBtn3", d));
    root->addLayout(buttons);
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    QObject::connect(&f, &FormModel::changed, d, [d, &f](const QString& n) {
        if (n == "Caption") d->setWindowTitle(f.text("Caption"));
    });
    QObject::connect(&logic, &MaintenanceWindow::closeRequested, d, &QDialog::close);
    d->resize(820, 480);
    return d;
}

} // namespace kt::gui
