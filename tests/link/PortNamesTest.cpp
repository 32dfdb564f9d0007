#include "link/PortNames.h"

#include <gtest/gtest.h>

using namespace kt;

TEST(PortNames, ComNumbersAndForms) {
    const struct {
        QString name;
        int number;
    } cases[] = {
        {"COM1", 1},
        {"COM9", 9},
        {"\\\\.\\COM12", 12},
        {"\\\\.\\COM64", 64},
        {"com3", 3},
        {"COM", 0},
        {"COM0", 0},
        {"COM1x", 0},
        {"COM-2", 0},
        {"/dev/ttyUSB0", 0},
        {"Válaszon COM portot", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comNumber(c.name), c.number) << c.name.toStdString();
    EXPECT_EQ(comName(9), "COM9");
    EXPECT_EQ(comName(10), "\\\\.\\COM10"); // backslash, backslash, full stop, backslash
    EXPECT_EQ(shortPortName("\\\\.\\COM12"), "COM12");
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(comNumber(comName(n)), n);
}

TEST(PortNames, MapExplicitEntriesThenDetectedDevices) {
    PortMap map;
    map.addEntries("3=/dev/serial/by-id/usb-FTDI_A;COM5=/tmp/pty5; junk ;=x;7=;0=/dev/null;3=/dev/other");
    map.addDevices({"/dev/ttyS0", "/dev/rfcomm0", "/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyUSB2",
                    "/dev/serial/by-id/usb-FTDI_A"});
    // Explicit entries win (first one for a number); detected devices take the free numbers in
    // USB, ACM, rfcomm, other order, numerically; a device pinned explicitly is not listed twice.
    const QMap<int, QString> expected{
        {1, "/dev/ttyUSB2"}, {2, "/dev/ttyUSB10"}, {3, "/dev/serial/by-id/usb-FTDI_A"},
        {4, "/dev/ttyACM0"}, {5, "/tmp/pty5"},     {6, "/dev/rfcomm0"},
        {7, "/dev/ttyS0"}};
    EXPECT_EQ(map.entries(), expected);
    EXPECT_EQ(map.device("COM5"), "/tmp/pty5");
    EXPECT_EQ(map.device("\\\\.\\COM5"), "/tmp/pty5");
    EXPECT_EQ(map.device("/dev/ttyXYZ"), "/dev/ttyXYZ"); // a path stands as it is
    EXPECT_EQ(map.device("COM40"), "");
    EXPECT_EQ(map.device("garbage"), "");
}
