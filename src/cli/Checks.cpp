// The input checks of the command line: each file, path and value is looked at before a port is opened,
// so that a bad one never costs a transfer.
#include "cli/Cli.h"
#include "module/config/ConfigFiles.h"
#include "module/engine/Voice.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kt::cli {

namespace {

// The self-pipe from the signal handler to the event loop: index 0 is the read end, index 1 the
// write end, both -1 until onInterrupt first runs.
int g_interruptPipe[2] = {-1, -1};

void onSignal(int signal) {
    // The byte says which signal came, 2 for SIGTERM and 1 otherwise, so the reader can raise the
    // same signal again when no handler is left.
    const char c = signal == SIGTERM ? 2 : 1;
    // Only write(2), which is async-signal-safe, runs in the handler; its result is ignored
    // because nothing can be done about a failure here.
    [[maybe_unused]] const auto n = ::write(g_interruptPipe[1], &c, 1);
}

// Reads an unsigned little-endian integer of `bytes` bytes at `at`, from the last byte down: bytes
// 40 1F give 0x1F40, that is 8000. Callers make sure the bytes exist.
quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

} // namespace

QString checkProductCode(const QString& text, int* code) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt fails on empty or non-numeric text, and the range check refuses anything outside
    // 72-76, such as "77"; *code is written only on success.
    if (!ok || v < kFirstProduct || v > kLastProduct)
        return cliText("msgCliBadProduct",
                       QStringLiteral("hibás --product érték: %1 (a termékek: 72 KT-LIN, 73 KT-ROVENS, 74 "
                                      "KT-PARVINUS, 75 KT-GATEWIS, 76 Tarmigo)"))
            .arg(text);
    *code = v;
    return {};
}

QString checkConfigFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return cliText("msgCliNoSuchFile", QStringLiteral("%1: nincs ilyen fájl")).arg(path);
    if (!info.isFile()) return cliText("msgCliNotAFile", QStringLiteral("%1: nem fájl")).arg(path);
    if (info.size() != kConfigFileSize)
        return cliText("msgCliNotWholeConfig",
                       QStringLiteral("%1: nem teljes konfigurációs fájl: %2 bájtos, a konfigurációs fájl %3 "
                                      "bájtos"))
            .arg(path, QString::number(info.size()), QString::number(kConfigFileSize));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return path + ": " + f.errorString();
    return {};
}

QString checkOutputPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty())
        return cliText("msgCliOutputNameNeeded", QStringLiteral("meg kell adni a kimeneti fájl nevét"));
    if (info.isDir()) return cliText("msgCliIsFolder", QStringLiteral("%1: mappa, nem fájl")).arg(path);
    // absolutePath() resolves a relative name against the current directory, so "out.cfg" is
    // checked in the folder the program runs in.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists() || !folder.isDir())
        return cliText("msgCliNoFolder", QStringLiteral("%1: a mappája nem létezik")).arg(path);
    if (!folder.isWritable())
        return cliText("msgCliFolderReadOnly", QStringLiteral("%1: a mappájába nem lehet új fájlt írni"))
            .arg(path);
    if (info.exists() && !info.isWritable())
        return cliText("msgCliFileReadOnly", QStringLiteral("%1: a fájl nem írható")).arg(path);
    return {};
}

QString checkVoiceFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return path + ": " + f.errorString();
    // Only the first 512 bytes are examined; a format chunk further in is never reached and the
    // file is refused.
    const QByteArray head = f.read(512);
    // Added to the format refusals below, but not to the one about the data chunk.
    const QString want = "; " + cliText("msgCliVoiceFilesAre", QStringLiteral("a hangfájlok formátuma: %1"))
                                    .arg(QLatin1String(kVoiceFormatText));
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return cliText("msgCliNotWav", QStringLiteral("%1: Rossz formátum (nem WAV fájl)")).arg(path) + want;
    // The chunks after "WAVE": the format chunk describes the sound.
    qsizetype at = 12;
    bool format = false;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = le(head, at + 4, 4);
        if (id == "fmt ") {
            // A format chunk shorter than 16 bytes, or one whose fields reach past the bytes read,
            // ends the walk with format still false.
            if (size < 16 || at + 24 > head.size()) break;
            const quint32 tag = le(head, at + 8, 2), channels = le(head, at + 10, 2),
                          rate = le(head, at + 12, 4), bits = le(head, at + 22, 2);
            // Format tag 1 is PCM; any other tag, stereo, another rate or another sample width is
            // refused, naming the values found.
            if (tag != 1 || channels != 1 || rate != 8000 || bits != 8)
                return cliText("msgCliWavFormat",
                               QStringLiteral("%1: Rossz formátum (%2, %3 Hz, %4 bit, %5 csatorna)"))
                           .arg(path,
                                tag == 1 ? QStringLiteral("PCM")
                                         : cliText("msgCliWavTag", QStringLiteral("formátum %1")).arg(tag),
                                QString::number(rate), QString::number(bits), QString::number(channels)) +
                       want;
            format = true;
            break;
        }
        if (id == "data") break;
        // Skips the 8-byte header and the body; RIFF pads an odd-sized chunk with one byte, so a
        // 3-byte chunk advances `at` by 12.
        at += 8 + qsizetype(size) + (size & 1);
    }
    if (!format)
        return cliText("msgCliNoFmtChunk", QStringLiteral("%1: Rossz formátum (nincs formátumblokk)"))
                   .arg(path) +
               want;
    if (findDataTag(head.left(259)) < 0)
        return cliText("msgCliNoDataChunk",
                       QStringLiteral("%1: Rossz formátum (nincs \"data\" blokk az első 256 bájtban)"))
            .arg(path);
    return {};
}

void onInterrupt(QObject* context, std::function<void()> handler) {
    // One pipe and one notifier for the whole run; the newest handler whose context still lives gets
    // the signal. With none left (between the phases of a command) the signal ends the program as usual.
    struct Entry {
        QPointer<QObject> context;
        std::function<void()> handler;
    };
    static QList<Entry> handlers;
    if (g_interruptPipe[0] < 0) {
        if (::pipe(g_interruptPipe) != 0) return;
        ::fcntl(g_interruptPipe[0], F_SETFL, O_NONBLOCK);
        auto* n = new QSocketNotifier(g_interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(n, &QSocketNotifier::activated, [] {
            char c;
            while (::read(g_interruptPipe[0], &c, 1) > 0) {
                // Handlers whose context object has been destroyed are dropped from the end, so
                // the newest live one gets the signal.
                while (!handlers.isEmpty() && !handlers.last().context)
                    handlers.removeLast();
                if (handlers.isEmpty()) {
                    // Restoring the default dispositions first makes the raised signal end the
                    // program instead of writing to the pipe again.
                    std::signal(SIGINT, SIG_DFL);
                    std::signal(SIGTERM, SIG_DFL);
                    std::raise(c == 2 ? SIGTERM : SIGINT);
                    return;
                }
                // Copied before the call, because an append made by the handler could reallocate
                // the list under a reference.
                const auto h = handlers.last().handler; // the handler may register another
                h();
            }
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    handlers.append({context, std::move(handler)});
}

QString whatTheModuleHolds(bool write) {
    return write ? cliText("msgCliHalfConfiguration",
                           QStringLiteral("a modulban fél konfiguráció van: írja újra"))
                 : cliText("msgCliNothingSaved", QStringLiteral("a modul változatlan, fájl nem készült"));
}

// With write true, done 5 and total 131 this gives the stopped-at text for 5/131, then ": " and
// the half-configuration warning.
QString stoppedAtText(bool write, int done, int total) {
    return cliText("msgCliStoppedAt", QStringLiteral("itt állt le: %1/%2")).arg(done).arg(total) + ": " +
           whatTheModuleHolds(write);
}

} // namespace kt::cli
