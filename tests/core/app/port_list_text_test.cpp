// Tests of the port selector's entry texts and the device path of a port name.
#include "core/app/port_list_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltrano {
namespace {

// Each case builds a port description from three strings and names, in its legend, the rule it
// pins for the entry text.
TEST(PortListTextTest, PortEntryText) {
    const struct {
        const char* Legend;
        SerialPortDescription Port;
        const char* Expected;
    } kCases[] = {
        {"four characters get two blanks", {"COM3", "Serial0", "serial"}, "COM3   - Serial0"},
        {"five characters get none", {"COM12", "Serial1", ""}, "COM12 - Serial1"},
        {"long linux name",
         {"ttyUSB0", "CP2102 USB to UART", "cp210x"},
         "ttyUSB0 - CP2102 USB to UART"},
        {"empty description: the driver", {"ttyS0", "", "serial8250"}, "ttyS0 - serial8250"},
        {"both empty", {"ttyS1", "", ""}, "ttyS1 - "},
        {"one character", {"A", "x", ""}, "A   - x"},
        {"a path stays whole", {"/dev/pts/7", "pty", ""}, "/dev/pts/7 - pty"},
    };
    // The legend goes into the trace, so a failure message names the rule that broke and not only
    // the strings.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(PortEntryText(c.Port), c.Expected);
    }
}

// The TCP entry always comes last and has its own fixed padding, unlike a port of the same length;
// an empty port list still gives a one-element list.
TEST(PortListTextTest, ListEndsWithTheTcpEntryAlsoWhenNoPortIsThere) {
    EXPECT_EQ(PortListTexts({}, "localhost"), std::vector<std::string>{"TCP      - localhost"});
    const std::vector<SerialPortDescription> ports = {{"ttyUSB1", "GNSS", ""},
                                                      {"ttyS0", "", "serial8250"}};
    // Ports keep their given order; the second port has no description, so its driver name is
    // shown instead.
    EXPECT_EQ(
        PortListTexts(ports, "10.0.0.7"),
        (std::vector<std::string>{"ttyUSB1 - GNSS", "ttyS0 - serial8250", "TCP      - 10.0.0.7"}));
}

// Entries are cut at the first blank, so a leading blank gives an empty name and a text without
// blanks comes back whole.
TEST(PortListTextTest, PortNameOfEntryIsTheTextBeforeTheFirstBlank) {
    const struct {
        const char* Entry;
        const char* Expected;
    } kCases[] = {
        {"COM3   - Serial0", "COM3"},
        {"ttyUSB0 - CP2102 USB to UART", "ttyUSB0"},
        {"TCP      - localhost", "TCP"},
        {"NONE", "NONE"},
        {"", ""},
        {" - lead blank", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(PortNameOfEntry(c.Entry), c.Expected);
    }
}

// A bare name gets the device directory put in front; any name holding a slash, absolute or
// relative, is returned unchanged.
TEST(PortListTextTest, DevicePathOfAPortName) {
    EXPECT_EQ(PortDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevicePath("NONE"), "/dev/NONE");
    EXPECT_EQ(PortDevicePath("/dev/pts/4"), "/dev/pts/4");
    EXPECT_EQ(PortDevicePath("/dev/serial/by-id/usb-GNSS-if00"), "/dev/serial/by-id/usb-GNSS-if00");
    EXPECT_EQ(PortDevicePath("serial/by-id/x"), "serial/by-id/x");
}

// Each failure kind has its own text; only the generic kind uses the detail, and an empty detail
// drops the colon as well.
TEST(PortListTextTest, OpenFailureNamesTheDeviceAndTheFix) {
    const struct {
        PortOpenFailure Why;
        const char* Detail;
        const char* Expected;
    } kCases[] = {
        {PortOpenFailure::Missing, "", "No device /dev/ttyUSB0"},
        {PortOpenFailure::NoPermission, "",
         "No permission for /dev/ttyUSB0: add the user to the dialout group"},
        {PortOpenFailure::Busy, "", "/dev/ttyUSB0 is in use by another program"},
        {PortOpenFailure::Other, "Input/output error",
         "Cannot open /dev/ttyUSB0: Input/output error"},
        {PortOpenFailure::Other, "", "Cannot open /dev/ttyUSB0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(PortOpenFailureText("/dev/ttyUSB0", c.Why, c.Detail), c.Expected);
    }
}

} // namespace
} // namespace veltrano
