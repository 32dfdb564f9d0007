// The wiring diagram window TQ7Form4: the connected product's diagram on its one tab.
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "windows/SmallWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// The diagrams are resources of a static library: registered by hand, as the linker keeps only what
// is referenced.
static void initWiringResources() {
    // Registers the resource file named wiring so the diagram paths that the logic returns can be
    // loaded.
    Q_INIT_RESOURCE(wiring);
}

namespace kt::gui {

SideDialog* createWiringDialog(WiringWindow& logic) {
    // Runs on every dialog creation, before any diagram is loaded.
    initWiringResources();
    FormModel& f = logic.form();
    auto* d = new SideDialog("TQ7Form4", nullptr, false);
    d->setWindowTitle(QStringLiteral("Bekötési rajz"));
    auto* root = new QVBoxLayout(d);
    auto* tabs = new QTabWidget(d);
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    auto* picture = new QSvgWidget(page);
    picture->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
    picture->setObjectName("Image1");
    picture->setAccessibleName(QStringLiteral("Bekötési rajz"));
    // The cast needs Label1 to be created as a QLabel: otherwise it gives null, and the next line
    // dereferences it.
    auto* none = qobject_cast<QLabel*>(createWidget(f, "Label1", page));
    none->setAlignment(Qt::AlignCenter);
    // Both widgets get stretch 1, but update() keeps only one of them visible at a time.
    pl->addWidget(picture, 1);
    pl->addWidget(none, 1);
    tabs->addTab(page, f.text("TabSheet1"));
    root->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createWidget(f, "BitBtn1", d));
    buttons->addStretch();
    buttons->addWidget(createWidget(f, "BitBtn3", d));
    root->addLayout(buttons);
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);

    // Captures the logic and the form by reference, so both must outlive the dialog. An empty
    // diagram() shows the Label1 text instead of the picture, and the previous picture stays
    // loaded but hidden. The tab and the window both take their title from TabSheet1.
    const auto update = [d, tabs, picture, none, &logic, &f] {
        const QString diagram = logic.diagram();
        if (!diagram.isEmpty()) {
            picture->load(logic.localisedDiagram());
            // The aspect mode is set again after each load, as well as at creation.
            picture->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
        }
        picture->setVisible(!diagram.isEmpty());
        none->setVisible(diagram.isEmpty());
        tabs->setTabText(0, f.text("TabSheet1"));
        d->setWindowTitle(f.text("TabSheet1"));
    };
    update();
    // Any change to any control reruns the whole update, whatever name the signal carries.
    QObject::connect(&f, &FormModel::changed, d, [update](const QString&) { update(); });
    QObject::connect(&logic, &WiringWindow::closeRequested, d, &QDialog::close);
    // Initial size only; the user can still resize the dialog.
    d->resize(760, 560);
    return d;
}

} // namespace kt::gui
