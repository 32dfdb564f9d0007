/*
 * Builds the firmware dialog from its form model's controls and binds them by object name, so the
 * behaviour stays in FirmwareWindow. The leave hooks ask the logic, its shownChanged signal shows
 * or hides the dialog, and the note label's context menu carries the old-firmware action. The
 * widgets must exist before bindAll runs, because binding only finds children present at that
 * moment.
 */
#include "gui/FirmwareWindowView.h"

#include "form/FormModel.h"
#include "gui/FormView.h"
#include "windows/FirmwareWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace kt::gui {

FirmwareWindowView::FirmwareWindowView(FirmwareWindow& logic, QWidget* parent)
    : LeavingDialog(parent), m_logic(logic) {
    // Both leave hooks hand over to the logic: one decides whether leaving may go on, the other
    // performs the leaving.
    mayLeave = [this] { return m_logic.confirmLeave(); };
    onClose = [this] { m_logic.leave(); };
    FormModel& f = logic.form();
    setObjectName("TQ7Form9");
    setWindowTitle(QStringLiteral("Firmware download memory and FPGA"));
    setWindowModality(Qt::ApplicationModal);
    // 220 of 255 gives an opacity of about 0.86.
    setWindowOpacity(220.0 / 255.0);

    auto* column = new QVBoxLayout(this);
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"})
        column->addWidget(createWidget(f, name, this));
    auto* progressLabel = qobject_cast<QLabel*>(createWidget(f, "Label7", this));
    QWidget* progress = createWidget(f, "ProgressBar1", this);
    progressLabel->setBuddy(progress);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(progress, 1);
    column->addLayout(progressRow);
    column->addWidget(createWidget(f, "CheckBox1", this));
    auto* buttons = new QHBoxLayout;
    for (const char* name : {"Button1", "Button2", "BitBtn3"})
        buttons->addWidget(createWidget(f, name, this));
    column->addLayout(buttons);

    // "Download OLD firmware!" is the pop-up menu of the "no newer firmware" note.
    auto* menu = new QMenu(this);
    QAction* old = menu->addAction(f.caption("DownloadOLDfirmware1"));
    old->setObjectName("DownloadOLDfirmware1");
    // If the model has no Label6 control, createWidget made no label and the pop-up menu is never
    // reachable.
    if (auto* note = findChild<QLabel*>("Label6")) {
        note->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(note, &QWidget::customContextMenuRequested, this,
                [menu, note](const QPoint& pos) { menu->exec(note->mapToGlobal(pos)); });
    }
    m_binder = new FormBinder(f, this);
    m_binder->bindAll(this);
    m_binder->bindAction("DownloadOLDfirmware1", old);

    connect(&logic, &FirmwareWindow::shownChanged, this, [this](bool shown) {
        // Checking the current visibility keeps a repeated signal from showing or hiding the
        // dialog a second time.
        if (shown && !isVisible()) show();
        if (!shown && isVisible()) hide();
    });
    resize(420, 300);
}

void FirmwareWindowView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Rounded corners, radius 20.
    QPainterPath path;
    // The mask is fixed in pixels for the current rectangle, so it is rebuilt on every resize; the
    // rounded path is flattened to a polygon for QRegion.
    path.addRoundedRect(rect(), 20, 20);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace kt::gui
