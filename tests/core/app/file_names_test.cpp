// Tests of the played, recorded and generated file names.
#include "core/app/file_names.h"

#include <climits>
#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include "support/make_time.h"

namespace veltrano {
namespace {

using test::MakeTime;

// A name matches only when an extension is spelled all lower case or all upper case, so ".Nme"
// gives nothing. An extension anywhere after a dot counts, as "track.nmea.txt" shows. When several
// appear, NMEA is tried before BINR2 and BINR2 before BINR, whatever their order in the name.
TEST(FileNamesTest, ProtocolFromFileName) {
    const struct {
        const char* Legend;
        const char* Name;
        std::optional<ProtocolKind> Expected;
    } kCases[] = {
        {"nmea", "rgfile.nme", kProtocolNmea},
        {"nmea upper case", "LOG.NME", kProtocolNmea},
        {"nmea anywhere in the name", "track.nmea.txt", kProtocolNmea},
        {"binr2", "run.b2", kProtocolBinr2},
        {"binr2 upper case", "RUN.B2", kProtocolBinr2},
        {"binr", "run_1.dat", kProtocolBinr},
        {"binr upper case", "RUN.DAT", kProtocolBinr},
        {"both .b2 and .nme: nmea is tried first", "log.b2.nme", kProtocolNmea},
        {"both, in the other order", "log.nme.b2", kProtocolNmea},
        {"both .dat and .b2: binr2 is tried first", "log.dat.b2", kProtocolBinr2},
        {"mixed case nmea", "rgfile.Nme", std::nullopt},
        {"mixed case binr", "rgfile.Dat", std::nullopt},
        {"no dot before the letters", "nmeadat_b2", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : kCases) {
        // The loop runs every case through one test body, so SCOPED_TRACE tags any failure with
        // that case's legend.
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(ProtocolFromFileName(c.Name), c.Expected);
    }
}

// Everything from the first dot of the file name on is replaced by ".nme", and a name with no dot,
// or an empty one, just gets it appended. Dots in folder names are passed over. The leading dot of
// a hidden name is not taken as the extension's, so ".hidden" becomes ".hidden.nme".
TEST(FileNamesTest, GeneratedNmeaFileName) {
    const struct {
        const char* Legend;
        const char* Name;
        const char* Expected;
    } kCases[] = {
        {"stamped record", "rgfile_20171023_101507.dat", "rgfile_20171023_101507.nme"},
        {"binr2", "rgfile.b2", "rgfile.nme"},
        {"all after the first dot goes", "a.b.dat", "a.nme"},
        {"trailing dot", "rgfile.", "rgfile.nme"},
        {"no dot gets an extension", "rgfile", "rgfile.nme"},
        {"empty", "", ".nme"},
        // Only the file name's own dots count, not those of its folders.
        {"current folder", "./x.b2", "./x.nme"},
        {"folder above", "../rec/y.dat", "../rec/y.nme"},
        {"hidden folder", "/home/u/.local/r.b2", "/home/u/.local/r.nme"},
        {"folder with a dot, name without", "dir.d/noext", "dir.d/noext.nme"},
        {"hidden file", ".hidden", ".hidden.nme"},
        {"hidden file with an extension", "rec/.run.b2", "rec/.run.nme"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(GeneratedNmeaFileName(c.Name), c.Expected);
    }
}

// The stamp is "_YYYYMMDD_HHMMSS" of the given time. It goes before the first dot of the file
// name, or at the name's end. A stamp just before that point is replaced only when it is the full
// 16 characters, lies wholly inside the file name and its year begins with 20. Otherwise the new
// stamp follows it, as with "_19991231_235959".
TEST(FileNamesTest, StampRecordFileName) {
    const std::tm now = MakeTime(2017, 10, 23, 10, 15, 7);
    const struct {
        const char* Legend;
        const char* Name;
        const char* Expected;
    } kCases[] = {
        {"plain name", "rgfile.dat", "rgfile_20171023_101507.dat"},
        {"stamp of this century is replaced", "rgfile_20160101_000000.dat",
         "rgfile_20171023_101507.dat"},
        {"stamp of another century stays", "rgfile_19991231_235959.dat",
         "rgfile_19991231_235959_20171023_101507.dat"},
        {"stamp alone before the dot is replaced", "_20160101_000000.b2", "_20171023_101507.b2"},
        {"fifteen characters before the dot are no stamp", "_2016010_000000.b2",
         "_2016010_000000_20171023_101507.b2"},
        {"inserted before the first dot", "abc.tar.gz", "abc_20171023_101507.tar.gz"},
        {"no dot: at the end", "rgfile", "rgfile_20171023_101507"},
        {"empty", "", "_20171023_101507"},
        // The file name is stamped, not the first dot of the path.
        {"current folder", "./x.nme", "./x_20171023_101507.nme"},
        {"folder above", "../rec/y.nme", "../rec/y_20171023_101507.nme"},
        {"hidden folder", "/home/u/.local/r.nme", "/home/u/.local/r_20171023_101507.nme"},
        {"folder with a dot, name without", "dir.d/noext", "dir.d/noext_20171023_101507"},
        {"hidden file", ".hidden", ".hidden_20171023_101507"},
        {"sixteen characters across the folder's end are no stamp", "x_20/60101_000000.b2",
         "x_20/60101_000000_20171023_101507.b2"},
        {"stamped in a folder is replaced", "rec/y_20160101_000000.nme",
         "rec/y_20171023_101507.nme"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        EXPECT_EQ(StampRecordFileName(c.Name, now), c.Expected);
    }
}

// Restamping a stamped name replaces the stamp instead of adding a second one, so
// "rgfile_20171023_101507.dat" becomes "rgfile_20180102_030405.dat". The NMEA name of a stamped
// record keeps the stamp, and a stamped name with no dot is restamped at its end as well.
TEST(FileNamesTest, RecordingTwiceKeepsOneStamp) {
    const std::string first = StampRecordFileName("rgfile.dat", MakeTime(2017, 10, 23, 10, 15, 7));
    const std::string second = StampRecordFileName(first, MakeTime(2018, 1, 2, 3, 4, 5));
    EXPECT_EQ(second, "rgfile_20180102_030405.dat");
    EXPECT_EQ(GeneratedNmeaFileName(first), "rgfile_20171023_101507.nme");
    const std::string bare = StampRecordFileName("../noext", MakeTime(2017, 10, 23, 10, 15, 7));
    EXPECT_EQ(StampRecordFileName(bare, MakeTime(2018, 1, 2, 3, 4, 5)), "../noext_20180102_030405");
}

TEST(FileNamesTest, StampOfOutOfRangeTimeFieldsDoesNotOverflow) {
    std::tm t = MakeTime(2017, 1, 1, 0, 0, 0);
    t.tm_year = INT_MAX;
    t.tm_mon = INT_MAX;
    // tm_year and tm_mon are offsets, so the stamp adds 1900 and 1 to them. With INT_MAX in both,
    // the sums exceed int yet print exactly as 2147485547 and 2147483648, followed by day 01 and
    // time 000000.
    EXPECT_EQ(StampRecordFileName("rgfile.dat", t), "rgfile_2147485547214748364801_000000.dat");
}

} // namespace
} // namespace veltrano
