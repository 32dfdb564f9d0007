// Fuzz target for the configuration file reader and the phone list readers.
//
// LLVMFuzzerTestOneInput takes the reader from the first byte and the file contents from the rest.
// Built without libFuzzer (KT_LIBFUZZER undefined), main() runs a bounded number of seeded inputs:
// random bytes, and valid files with random mutations and truncations. The sanitizer build runs it
// as a test.
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kt;

namespace {

enum Reader : std::uint8_t { Config, SimCsv, SimSim, OwnCsv, OwnSim, ReaderCount };

} // namespace

namespace {

// The oracle: a broken promise of the readers ends the run with the reason.
void check(bool ok, const char* promise) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

// A list written out reads back as the same list.
void checkListRoundTrip(FormModel& form, bool sim, ListLayout layout) {
    const QByteArray first = sim ? simListBytes(form, layout) : ownListBytes(form, layout);
    check(bool(sim ? applySimListBytes(form, first, layout) : applyOwnListBytes(form, first, layout)),
          "a written list can be read again");
    const QByteArray again = sim ? simListBytes(form, layout) : ownListBytes(form, layout);
    check(again == first, "a written list reads back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray contents(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    static ModuleData m; // one module window, as in the program; each input changes it further
    switch (data[0] % ReaderCount) {
    case Config: {
        const QByteArray before = m.imageBuffer;
        if (!applyConfigFileBytes(m, contents)) {
            check(m.imageBuffer == before, "a refused file changes nothing");
            break;
        }
        // Saving what was opened works, and the saved file opens to the same settings.
        EncodeImage(m);
        const QByteArray saved = configFileBytes(m);
        check(bool(applyConfigFileBytes(m, saved)), "a saved file opens again");
        EncodeImage(m);
        check(configFileBytes(m) == saved, "a saved file opens to the settings it was saved from");
        break;
    }
    case SimCsv:
        applySimListBytes(m.form, contents, ListLayout::Csv);
        checkListRoundTrip(m.form, true, ListLayout::Csv);
        break;
    case SimSim:
        applySimListBytes(m.form, contents, ListLayout::Sim);
        checkListRoundTrip(m.form, true, ListLayout::Sim);
        break;
    case OwnCsv:
        applyOwnListBytes(m.form, contents, ListLayout::Csv);
        checkListRoundTrip(m.form, false, ListLayout::Csv);
        break;
    case OwnSim:
        applyOwnListBytes(m.form, contents, ListLayout::Sim);
        checkListRoundTrip(m.form, false, ListLayout::Sim);
        break;
    }
    return 0;
}

#ifndef KT_LIBFUZZER
namespace {

QByteArray randomBytes(QRandomGenerator& rng, int size) {
    QByteArray b(size, '\0');
    for (auto& c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

// Replaces, inserts and removes a few bytes, sometimes only near the given region.
void mutate(QRandomGenerator& rng, QByteArray& b, int regionStart, int regionSize) {
    const int edits = 1 + static_cast<int>(rng.bounded(64));
    for (int i = 0; i < edits && !b.isEmpty(); ++i) {
        const int at =
            std::min(static_cast<int>(b.size()) - 1, regionStart + static_cast<int>(rng.bounded(regionSize)));
        switch (rng.bounded(4)) {
        case 0:
            b[at] = static_cast<char>(rng.bounded(256));
            break;
        case 1:
            b[at] = "\xFF\x00;\n\r\"0E?"[rng.bounded(9)];
            break;
        case 2:
            b.insert(at, static_cast<char>(rng.bounded(256)));
            break;
        default:
            b.remove(at, 1);
            break;
        }
    }
}

QByteArray listSeed(QRandomGenerator& rng, bool sim) {
    QByteArray b;
    if (sim) b += QByteArray::number(rng.bounded(1, 1200)) + "\r\n";
    const int lines = static_cast<int>(rng.bounded(1, 1100));
    for (int i = 0; i < lines; ++i)
        b += "+3630" + QByteArray::number(rng.bounded(1000000)) + (rng.bounded(3) ? ";Név\xE1\r\n" : "\n");
    return b;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 150;
    QRandomGenerator rng(argc > 2 ? static_cast<quint32>(std::atoi(argv[2])) : 20130601u);

    ModuleData seedModule;
    seedModule.form.setCell("StringGrid3", 1, 0, "E130");
    seedModule.form.setCell("StringGrid2", 1, 0, "??001");
    EncodeImage(seedModule);
    const QByteArray configSeed = configFileBytes(seedModule);

    for (int i = 0; i < runs; ++i) {
        const auto reader = static_cast<std::uint8_t>(i % ReaderCount);
        QByteArray input;
        if (reader == Config) {
            switch (rng.bounded(3)) {
            case 0:
                input = randomBytes(rng, static_cast<int>(rng.bounded(4000)));
                break;
            case 1:
                input = configSeed;
                mutate(rng, input, 0, 1792);
                mutate(rng, input, 0x340000 - 1024 + 1792, 0x10400);
                break;
            default:
                input = configSeed.left(static_cast<int>(rng.bounded(configSeed.size() + 1)));
                break;
            }
        } else {
            input = rng.bounded(4) == 0 ? randomBytes(rng, static_cast<int>(rng.bounded(20000)))
                                        : listSeed(rng, reader == SimSim || reader == OwnSim);
            mutate(rng, input, 0, static_cast<int>(std::max<qsizetype>(1, input.size())));
        }
        input.prepend(static_cast<char>(reader));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                               static_cast<std::size_t>(input.size()));
    }
    std::printf("%d inputs\n", runs);
    return 0;
}
#endif
