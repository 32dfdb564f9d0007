// Opening and saving a configuration file, each including the image conversion (DecodeImage after
// reading, EncodeImage before writing). Target: well under 50 ms per operation.
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Fills 256 rows of StringGrid2 and StringGrid3, a code in column 0 and a text with non-ASCII
// letters in column 1, so the file has full tables to convert; for r = 7 the cells are "01007" and
// "Zóna 7", and "E107" and "Esemény 7".
void fillTables(kt::ModuleData& m) {
    for (int r = 1; r <= 256; ++r) {
        m.form.setCell("StringGrid2", r, 0, QString("01%1").arg(r, 3, 10, QChar('0')));
        m.form.setCell("StringGrid2", r, 1, QString("Zóna %1").arg(r));
        m.form.setCell("StringGrid3", r, 0, QString("E%1").arg(100 + r));
        m.form.setCell("StringGrid3", r, 1, QString("Esemény %1").arg(r));
    }
}

// Each iteration overwrites the same file in the temporary directory, so only the save is timed
// and nothing builds up on disk.
void BM_SaveConfigFile(benchmark::State& state) {
    QTemporaryDir dir;
    kt::ModuleData m;
    fillTables(m);
    const QString path = dir.filePath("bench.dat");
    for (auto _ : state) {
        if (!kt::saveConfigFile(m, path)) state.SkipWithError("save failed");
    }
}

void BM_OpenConfigFile(benchmark::State& state) {
    QTemporaryDir dir;
    kt::ModuleData m;
    fillTables(m);
    const QString path = dir.filePath("bench.dat");
    // The file is written once before the loop so that only opening is timed; after SkipWithError
    // the loop runs no iterations, and `target` is reused by every open.
    if (!kt::saveConfigFile(m, path)) state.SkipWithError("save failed");
    kt::ModuleData target;
    for (auto _ : state) {
        if (!kt::openConfigFile(target, path)) state.SkipWithError("open failed");
    }
}

} // namespace

// Both report in milliseconds against the 50 ms target.
BENCHMARK(BM_SaveConfigFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenConfigFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
