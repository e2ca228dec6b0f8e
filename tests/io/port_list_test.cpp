// The port list over real pseudo-terminals: busy ports are left out unless all are asked for,
// and the TCP entry always ends the list.
#include "io/port_list.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/serial_link.h"
#include "link_test_support.h"

namespace veltrano {
namespace {

TEST(PortListTest, BusyPortsAreLeftOutUnlessAllAreListed) {
    test::PtyPair free;
    test::PtyPair busy;
    ASSERT_TRUE(free.Ok());
    ASSERT_TRUE(busy.Ok());
    SerialLink holder;
    // The holder keeps the busy pty open while the list is built, so the test-open of that port
    // fails.
    ASSERT_TRUE(holder.OpenPort(busy.SlavePath, 115200, false, true));

    // The free port has its text in the second field and the busy one in the third; the entries
    // below show that either field becomes the entry's text.
    const std::vector<SerialPortDescription> ports = {{free.SlavePath, "pty", ""},
                                                      {busy.SlavePath, "", "pty driver"},
                                                      {"ttyNOSUCH9", "gone", ""}};
    const auto canOpen = [](const std::string& name) { return CanOpenPort(name, 115200); };
    // Without all ports, the busy port and the missing ttyNOSUCH9 are left out; the TCP entry
    // still comes last, carrying the given host.
    EXPECT_EQ(PortListEntries(ports, false, canOpen, "localhost"),
              (std::vector<std::string>{free.SlavePath + " - pty", "TCP      - localhost"}));
    // With all ports, every description is listed in input order, even ones that cannot be opened,
    // and the TCP entry follows them.
    EXPECT_EQ(PortListEntries(ports, true, canOpen, "gnss.example"),
              (std::vector<std::string>{free.SlavePath + " - pty", busy.SlavePath + " - pty driver",
                                        "ttyNOSUCH9 - gone", "TCP      - gnss.example"}));
    // The test-open closes again at once: the free port can be opened afterwards.
    SerialLink after;
    EXPECT_TRUE(after.OpenPort(free.SlavePath, 115200, false, true));
}

TEST(PortListTest, SystemListEndsWithTheTcpEntry) {
    const std::vector<std::string> all = PortListEntries(true, 115200, "localhost");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "TCP      - localhost");
    // The full list is the system's serial ports plus the one TCP entry.
    EXPECT_EQ(all.size(), SystemSerialPorts().size() + 1);
    // Filtering can only remove ports, so the filtered list is never longer than the full list.
    EXPECT_LE(PortListEntries(false, 115200, "localhost").size(), all.size());
}

} // namespace
} // namespace veltrano

namespace veltrano {
namespace {

TEST(PortListTest, StableDeviceNamesAreTheLinksInNameOrder) {
    test::PtyPair a;
    test::PtyPair b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    // mkdtemp replaces the XXXXXX in place, giving a fresh folder for the links.
    char folder[] = "/tmp/veltrano_by_id_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // B is linked before A, so the A-then-B result comes from name order, not from creation order.
    ASSERT_EQ(symlink(b.SlavePath.c_str(), (dir + "/usb-Maker_Rx_B-if00").c_str()), 0);
    ASSERT_EQ(symlink(a.SlavePath.c_str(), (dir + "/usb-Maker_Rx_A-if00").c_str()), 0);
    EXPECT_EQ(SerialDeviceLinks(dir), (std::vector<std::string>{dir + "/usb-Maker_Rx_A-if00",
                                                                dir + "/usb-Maker_Rx_B-if00"}));
    // A folder that does not exist yields an empty list, not an error.
    EXPECT_TRUE(SerialDeviceLinks(dir + "/none").empty()) << "no receiver plugged in";
    // The links and folder are removed here, but only if no ASSERT above stopped the test first.
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace veltrano
