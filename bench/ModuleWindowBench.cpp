// Module window: opening it and showing a decoded configuration, and refreshing the widgets after a
// decode (as at the end of a read). Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "form/Dialogs.h"
#include "gui/ModuleWindow.h"
#include "module/config/ContactId.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Two different configurations as images, so every decode really changes the widgets.
QByteArray sampleImage(int variant) {
    // Builds one of two configurations chosen by `variant` (0 or 1): eight phone numbers, a text,
    // a combo index of 1 + variant, check item `variant` of SMSst1, and the event and zone tables
    // loaded by "0" or "1". For variant 1 and k = 3 the number is "+36301234513". The encoded
    // image is returned.
    kt::ModuleData m;
    for (int k = 1; k <= 8; ++k)
        m.form.setText(QStringLiteral("MaskEdit%1").arg(k),
                       QStringLiteral("+363012345%1%2").arg(variant).arg(k));
    m.form.setText("riasztas", variant ? "Bemenet 1 riasztas" : "Betores a hazban");
    m.form.setIndex("ComboBox1", 1 + variant);
    m.form.setItemChecked("SMSst1", variant, true);
    kt::loadDefaultEventTable(m.form, variant ? "1" : "0");
    kt::loadZoneTemplate(m.form, variant ? "1" : "0");
    kt::EncodeImage(m);
    return m.imageBuffer;
}

// Data, dialogs and window are new in every iteration, and the decode runs after the window exists
// on `m`. Showing it and processing events puts the pending widget work inside the timed
// iteration, and DoNotOptimize keeps the visibility check from being dropped.
void BM_OpenWindowWithDecodedConfiguration(benchmark::State& state) {
    const QByteArray image = sampleImage(0);
    for (auto _ : state) {
        kt::ModuleData m;
        kt::ScriptedDialogs dialogs;
        kt::gui::ModuleWindow window(m, dialogs, nullptr);
        m.imageBuffer = image;
        kt::DecodeImage(m);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
    // The label only records the budget; the result is not checked against it.
    state.SetLabel("budget 300 ms");
}
BENCHMARK(BM_OpenWindowWithDecodedConfiguration)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window is built and shown once, outside the loop. The iterations alternate the two images (i
// % 2), so each decode differs from the one before it, and processEvents runs the queued widget
// updates inside the iteration.
void BM_DecodeRefreshesWidgets(benchmark::State& state) {
    const QByteArray images[2] = {sampleImage(0), sampleImage(1)};
    kt::ModuleData m;
    kt::ScriptedDialogs dialogs;
    kt::gui::ModuleWindow window(m, dialogs, nullptr);
    window.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        m.imageBuffer = images[i++ % 2];
        kt::DecodeImage(m);
        QApplication::processEvents();
    }
    state.SetLabel("budget 50 ms");
}
BENCHMARK(BM_DecodeRefreshesWidgets)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // The platform has to be chosen before QApplication is constructed, so the offscreen default
    // is set first and lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
