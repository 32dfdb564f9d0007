// The serial port component on a real pseudo-terminal served by ktsim.
#include "link/AsynComm32.h"
#include "link/Frame.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kt;

namespace {

// Sends the identification request and waits (bounded) for a valid answer; returns its code or -1.
int identify(AsynComm32& port, int timeoutMs = 1500) {
    FrameAccumulator acc;
    int code = -1;
    const auto c = QObject::connect(&port, &CommPort::rxChar, [&](int n) {
        if (acc.receive(port, n) == FrameAccumulator::Outcome::Valid) code = acc.payload()[3];
    });
    acc.send(port, identificationRequest());
    QSignalSpy spy(&port, &CommPort::rxChar);
    for (int waited = 0; code < 0 && waited < timeoutMs; waited += 50)
        spy.wait(50);
    QObject::disconnect(c);
    return code;
}

} // namespace

TEST(AsynComm32, FailedOpenIsSilentButExplained) {
    AsynComm32 port;
    EXPECT_EQ(port.deviceName(), "COM2");
    EXPECT_EQ(port.baudRate(), 9600);
    const struct {
        QString name;
        QString reason;
    } cases[] = {
        {"/dev/does-not-exist-kt", "no such device"},
        {"\\\\.\\COM63", "no serial device is mapped to COM63"},
    };
    qputenv("KT_COM_MAP", "");
    for (const auto& c : cases) {
        QSignalSpy opened(&port, &AsynComm32::opened);
        port.setDeviceName(c.name);
        port.setPortResolver([](const QString& n) { return PortMap().device(n); });
        port.open();
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(port.lastError().contains(c.reason)) << port.lastError().toStdString();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0).at(0).toString(), port.lastError());
        EXPECT_EQ(port.write(identificationRequest()), 1);
        port.close(); // closing a closed port does nothing
    }
}

TEST(AsynComm32, TalksToTheSimulatorAndReappliesTheRate) {
    test::SimProcess sim;
    const QString dev = sim.start({"--product", "73", "--baud", "4800"});
    ASSERT_FALSE(dev.isEmpty());
    AsynComm32 port;
    port.setDeviceName(dev);
    port.open();
    ASSERT_TRUE(port.isOpen()) << port.lastError().toStdString();
    EXPECT_EQ(identify(port, 600), -1); // the module listens at 4800 only
    port.setBaudRate(4800);             // re-applied to the open port
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(identify(port), 73);
    // Re-opening passes through closed and keeps the rate.
    port.open();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(identify(port), 73);
}

TEST(AsynComm32, VanishingDeviceClosesThePortAndReportsIt) {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyKT1");
    test::SimProcess sim;
    ASSERT_FALSE(sim.start({"--product", "72", "--link", link}).isEmpty());
    qputenv("KT_COM_MAP", QByteArray("1=") + link.toLocal8Bit());
    AsynComm32 port;
    port.setDeviceName("COM1");
    port.open();
    ASSERT_TRUE(port.isOpen()) << port.lastError().toStdString();
    EXPECT_EQ(port.devicePath(), link);
    EXPECT_EQ(identify(port), 72);

    QSignalSpy lost(&port, &CommPort::deviceLost);
    sim.stop();
    EXPECT_TRUE(lost.wait(3000));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.write(identificationRequest()), 1);
    port.open(); // the device is gone: fails quietly
    EXPECT_FALSE(port.isOpen());

    // The device comes back under the same name: an open finds it again.
    ASSERT_FALSE(sim.start({"--product", "74", "--link", link}).isEmpty());
    port.open();
    ASSERT_TRUE(port.isOpen()) << port.lastError().toStdString();
    EXPECT_EQ(identify(port), 74);
    qunsetenv("KT_COM_MAP");
}

TEST(AsynComm32, OneWriteOnTheLineAtATime) {
    // A pseudo-terminal nobody reads: the line fills up, so a large write stays in progress.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    AsynComm32 port;
    port.setDeviceName(QString::fromLocal8Bit(name));
    port.open();
    ASSERT_TRUE(port.isOpen()) << port.lastError().toStdString();
    port.setBaudRate(256000); // the fast transfer rate is accepted on a device that takes it
    EXPECT_TRUE(port.isOpen());
    const QByteArray big(256 * 1024, 'x');
    EXPECT_EQ(port.write(big), big.size());
    QTest::qWait(50); // let the port push what the line takes
    EXPECT_EQ(port.write(identificationRequest()), 0)
        << "a second write while the first is on the line is dropped";
    // Once the line has taken everything, writes go out again.
    char sink[4096];
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < 2000 && port.writePending(); ++i) {
        while (::read(master, sink, sizeof sink) > 0) {
        }
        QTest::qWait(2);
    }
    EXPECT_FALSE(port.writePending());
    EXPECT_EQ(port.write(identificationRequest()), 6);
    port.close();
    ::close(slave);
    ::close(master);
}

TEST(AsynComm32, ReopeningReleasesTheOldDeviceFirst) {
    int masters[2], slaves[2];
    char names[2][256] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(::openpty(&masters[i], &slaves[i], names[i], nullptr, nullptr), 0);
    AsynComm32 port, other;
    port.setDeviceName(QString::fromLocal8Bit(names[0]));
    port.open();
    ASSERT_TRUE(port.isOpen());
    other.setDeviceName(QString::fromLocal8Bit(names[0]));
    other.open();
    EXPECT_FALSE(other.isOpen()) << "a device is opened exclusively";
    EXPECT_TRUE(other.lastError().contains("in use")) << other.lastError().toStdString();
    port.setDeviceName(QString::fromLocal8Bit(names[1]));
    port.open();
    ASSERT_TRUE(port.isOpen());
    other.open();
    EXPECT_TRUE(other.isOpen()) << other.lastError().toStdString();
    port.close();
    other.close();
    for (int i = 0; i < 2; ++i) {
        ::close(slaves[i]);
        ::close(masters[i]);
    }
}

TEST(AsynComm32, TwoFramesFromOneHandlerBothReachTheLine) {
    // A reply handler that sends a frame and at once another one (an AT line and the SMS text after
    // it): the first is handed to the system at once, so the second is not dropped.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    AsynComm32 port;
    port.setDeviceName(QString::fromLocal8Bit(name));
    port.open();
    ASSERT_TRUE(port.isOpen()) << port.lastError().toStdString();
    const QByteArray first = "AT+CMGS=\"+36301234567\"\r";
    const QByteArray second = QByteArray("Teszt SMS") + char(0x1A);
    EXPECT_EQ(port.write(first), first.size());
    EXPECT_FALSE(port.writePending());
    EXPECT_EQ(port.write(second), second.size());
    QByteArray seen;
    char buf[256];
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < 200 && seen.size() < first.size() + second.size(); ++i) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            seen.append(buf, int(n));
        else
            QTest::qWait(5);
    }
    EXPECT_EQ(seen, first + second);
    port.close();
    ::close(slave);
    ::close(master);
}

namespace {

// Whether a program other than the port's holder could take the device now: a descriptor of its own
// (a lock is per open file, so this process counts as another program here) finds it locked, or
// opened exclusively.
bool lockedForOthers(const QString& device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace

// One program per port: the lock is on the device node (a link to it meets the same lock), the process
// keeps it while any of its ports uses the device, across a close and a hand-over to another port
// object, and lets go when the last one does.
TEST(AsynComm32, TakesTheDeviceForThisProgramAcrossCloseAndHandOver) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    const QString device = QString::fromLocal8Bit(name);
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-KT_adapter-if00-port0");
    ASSERT_TRUE(QFile::link(device, link));

    auto launcher = std::make_unique<AsynComm32>();
    launcher->setDeviceName(link);
    launcher->open();
    ASSERT_TRUE(launcher->isOpen()) << launcher->lastError().toStdString();
    EXPECT_TRUE(lockedForOthers(device));
    launcher->close(); // the engine closes and reopens; the launcher hands over to the module window
    EXPECT_TRUE(lockedForOthers(device));
    AsynComm32 window;
    window.setDeviceName(device);
    window.open();
    ASSERT_TRUE(window.isOpen()) << window.lastError().toStdString();
    EXPECT_FALSE(window.heldElsewhere());
    launcher.reset();
    window.close();
    EXPECT_TRUE(lockedForOthers(device)) << "the module window still uses the port";
    window.release();
    EXPECT_FALSE(lockedForOthers(device));
    ::close(master);
}

// A device another program holds is refused at once, naming the device and the program.
TEST(AsynComm32, RefusesADeviceAnotherProgramHoldsAndNamesIt) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString device = QString::fromLocal8Bit(name);
    QProcess holder; // flock(1) of util-linux holds the lock while its command runs
    holder.start("flock", {"--exclusive", "--close", device, "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    for (int i = 0; i < 100 && !lockedForOthers(device); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(lockedForOthers(device));
    AsynComm32 port;
    port.setDeviceName(device);
    port.open();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.heldElsewhere());
    EXPECT_TRUE(port.lastError().contains(device)) << port.lastError().toStdString();
    EXPECT_TRUE(port.lastError().contains(QStringLiteral("flock, process %1").arg(holder.processId())))
        << port.lastError().toStdString();
    holder.kill(); // the lock goes with the program
    holder.waitForFinished();
    port.open();
    EXPECT_TRUE(port.isOpen()) << port.lastError().toStdString();
    EXPECT_FALSE(port.heldElsewhere());
    port.release();
    ::close(slave);
    ::close(master);
}
