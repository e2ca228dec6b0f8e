// NMEA epochs through a panel run into the collector: each solution with the values of its own
// epoch, one per epoch, dated by the epoch's RMC or ZDA, the undated start by the first date.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "core/review/solution_collector.h"
#include "support/nmea_line.h"

namespace veltrano {
namespace {

using test::NmeaLine;

std::vector<SolutionRecord> Collect(const std::vector<std::string>& bodies, bool finish = true) {
    std::string text;
    for (const std::string& body : bodies)
        text += NmeaLine(body);
    Pipeline pipe;
    StartPanelRun(pipe);
    SolutionCollector collector;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    CollectFrom(pipe, kProtocolNmea, bytes, collector);
    if (finish) collector.Finish();
    return collector.Records;
}

std::string Gga(const char* time, const char* hdop) {
    return std::string("GPGGA,") + time + ",5559.9999,N,03736.0000,E,1,08," + hdop +
           ",150.0,M,14.0,M,,";
}
std::string Gsa(const char* vdop) {
    return std::string("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.9,0.9,") + vdop;
}
std::string Rmc(const char* time, const char* course, const char* date) {
    return std::string("GPRMC,") + time + ",A,5559.9999,N,03736.0000,E,3.0," + course + "," + date +
           ",,,A";
}

// Midnight passes before the first RMC: the two undated epochs take the day before its date.
// Each row has the GSA, course and RMS of its own epoch, though they follow its GGA.
TEST(SolutionCollector, NmeaEpochsKeepTheirOwnValuesAndDates) {
    const std::vector<SolutionRecord> rows = Collect({
        Gga("235958.00", "0.9"), Gsa("1.5"), "PORZD,A,2.5",
        Gga("235959.00", ""), // no HDOP, no GSA, no RMS
        Gga("000000.00", "1.1"), Gsa("1.7"), Rmc("000000.00", "12.3", "010124"),
        // RMC first: the GGA of the same time is the same epoch's solution.
        Rmc("000001.00", "45.6", "010124"), Gga("000001.00", "1.2"), Gsa("1.8"),
        "GPZDA,000002.00,01,01,2024,,", Gga("000002.00", "1.3"), // ZDA dates the last
    });
    ASSERT_EQ(rows.size(), 5u);
    const double day = DaysFromCivil(2024, 1, 1) * kSecondsPerDay;
    const struct {
        double Seconds, Hdop, Vdop, Course, Rms, Speed;
    } expected[] = {
        {day - 2, 0.9, 1.5, kNoValue, 2.5, kNoValue},
        {day - 1, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue},
        {day, 1.1, 1.7, 12.3, kNoValue, 3.0 * 1852 / 3600},
        {day + 1, 1.2, 1.8, 45.6, kNoValue, 3.0 * 1852 / 3600},
        {day + 2, 1.3, kNoValue, kNoValue, kNoValue, kNoValue},
    };
    const auto same = [](double value, double want) {
        return std::isnan(want) ? std::isnan(value) : std::fabs(value - want) < 1e-9;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const SolutionRecord& r = rows[i];
        EXPECT_TRUE(r.Time.HasDate);
        EXPECT_NEAR(r.Time.Seconds, expected[i].Seconds, 1e-6);
        EXPECT_TRUE(same(r.Hdop, expected[i].Hdop)) << r.Hdop;
        EXPECT_TRUE(same(r.Vdop, expected[i].Vdop)) << r.Vdop;
        EXPECT_TRUE(same(r.Course, expected[i].Course)) << r.Course;
        EXPECT_TRUE(same(r.Rms2D, expected[i].Rms)) << r.Rms2D;
        EXPECT_TRUE(same(r.Speed, expected[i].Speed)) << r.Speed;
    }
    // The last epoch waits for the end of the input.
    EXPECT_EQ(Collect({Gga("120000.00", "0.9"), Gga("120001.00", "0.9")}, false).size(), 1u);
}

} // namespace
} // namespace veltrano
