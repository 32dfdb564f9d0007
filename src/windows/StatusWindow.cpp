#include "windows/StatusWindow.h"

#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {
constexpr int kStatusAddress = 512;
constexpr int kStatusBytes = 16;
constexpr int kStatusBank = 2;
constexpr int kRecordsShownFor = 3; // ticks of "COM OK" after a record
} // namespace

StatusWindow::StatusWindow(Engine& engine, QObject* parent) : QObject(parent), m_engine(engine) {
    connect(&engine, &Engine::statusRecordShown, this, [this] { communicationCounter = kRecordsShownFor; });
    connect(&engine.statusWindow(), &FormModel::clicked, this, [this](const QString& name) {
        if (name == "Button1")
            testEnd();
        else if (name == "BitBtn3")
            emit closeRequested();
    });
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &StatusWindow::timerTick);
    m_timer.start();
}

FormModel& StatusWindow::form() {
    return m_engine.statusWindow();
}

void StatusWindow::setSecondPanel(const QString& text, bool red) {
    FormModel& f = form();
    QStringList panels = f.items("StatusBar1");
    while (panels.size() < 2)
        panels << QString();
    panels[1] = text;
    f.setItems("StatusBar1", panels);
    f.setChecked("StatusBar1", red); // the bar's colour: red, or the button face
}

void StatusWindow::showPanelsUnknown() {
    // A disabled panel has no value: it shows the window colour, neither red nor green. The next
    // status record enables and paints it.
    for (const char* panel : {"Panel6", "Panel8"}) {
        form().setChecked(panel, false);
        form().setEnabled(panel, false);
    }
}

void StatusWindow::open() {
    FormModel& f = form();
    showPanelsUnknown();
    Engine& e = m_engine;
    e.byteAddress = kStatusAddress;
    e.bytesRemaining = kStatusBytes;
    e.blockIndex = 0;
    e.readBank = kStatusBank;
    e.currentCommand = 5;
    communicationCounter = 0;
    f.setChecked("StatusBar1", true);
}

void StatusWindow::close() {
    m_engine.currentCommand = 0;
    m_engine.readBank = 0;
}

void StatusWindow::timerTick() {
    if (communicationCounter > 0) {
        --communicationCounter;
        setSecondPanel(QStringLiteral("COM OK"), false);
    } else {
        const bool demo = m_engine.module().demoMode;
        setSecondPanel(demo && demoCaption ? demoCaption() : QStringLiteral("COM ERROR"), true);
        showPanelsUnknown(); // no record: nothing to say about power and outputs
    }
}

void StatusWindow::testEnd() {
    m_engine.currentCommand = 250;
}

} // namespace kt
