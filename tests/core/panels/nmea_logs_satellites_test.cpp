// Used satellites and the satellite list on twenty recordings of real receivers
// (tests/data/nmea-logs): every GSV cycle publishes as many satellites of each system as the
// groups' "satellites in view" fields announce, and the used list after each run of GSA
// sentences agrees with the used marks of the SKY reports an independent decoder made of the
// same sentences (the .chk files).
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/text_file.h"

#include "core/panels/nmea_integer.h"
#include "core/panels/satellite_list.h"
#include "core/panels/used_satellites.h"

namespace veltrano {
namespace {

const std::filesystem::path kLogDir = std::filesystem::path(VELTRANO_TEST_DATA) / "nmea-logs";

const char* const kLogs[] = {
    "ac12.log",
    "beidou-bd.log",
    "blumax-gps009.log",
    "ericsson-gru04-02-70sec.log",
    "furuno_gl_ga.log",
    "garmin15x.log",
    "mt3339.log",
    "mtk-3301.log",
    "nmea-rtk.log",
    "polarx2.log",
    "quectel-eg25-g.log",
    "quectel-l76k-nmea.log",
    "sirfstarv-nmea.log",
    "skytraq-dgps.log",
    "st-teseo-liv3f.log",
    "telit-pls83-w.log",
    "ublox-lea-5h.log",
    "ublox-neo-m9n-nmea.log",
    "ublox-zed-f9p-nmea.log",
    "unicore-um621.log",
};

// SKY reports whose used mark of one satellite the GSA sentences before them do not bear out:
// the other decoder keeps GPS 19 of an older GSA, and misses BeiDou 19 and Galileo 33 that the
// system-id GSA sentences list.
struct Disagreement {
    std::string_view File;
    int Line; // of the SKY report in the .chk
    int GnssId;
    int SvId;
};
constexpr Disagreement kDisagreements[] = {
    {"ericsson-gru04-02-70sec.log", 1466, 0, 19},
    {"unicore-um621.log", 802, 3, 19},
    {"unicore-um621.log", 898, 2, 33},
};

using test::LinesWithEnds;
using test::ReadInputFile;

bool IsGsv(int kind) {
    return kind == kSentenceGpgsv || kind == kSentenceGlgsv || kind == kSentenceGagsv ||
           kind == kSentenceBdgsv;
}

// The dispatcher's part for these panels: every accepted sentence that is not GSA starts a new
// epoch of used satellites, GSA adds to them, GSV goes to the list.
struct Player {
    NmeaReader Reader;
    UsedSatelliteState Used;
    SatelliteList List;

    // Feeds one line; returns the kind of the sentence it completed (0 if none) and whether
    // the list published a set.
    std::pair<int, bool> Feed(std::string_view line) {
        int kind = 0;
        bool published = false;
        for (const char c : line) {
            const int k = Reader.FeedByte(static_cast<uint8_t>(c));
            if (k <= 0) continue;
            kind = k;
            if (k != kSentenceGsa) Used.NewEpoch = true;
            if (k == kSentenceGsa) Used.AddGsa(Reader);
            if (IsGsv(k)) published = List.AddGsvSatellites(Reader, k, Used, true) || published;
        }
        return {kind, published};
    }
};

// Satellites announced by the GSV groups of one cycle, per talker (GP, GL, GA, BD); the cycle
// counts only when each group came whole and in order.
class CycleGroups {
public:
    std::array<int, 4> Announced{};
    bool Whole = true;

    void Add(int talker, int messages, int index, int inView) {
        Group& g = Groups[talker];
        if (index == 1) {
            if (g.Open()) Whole = false;
            Announced[talker] += inView;
            g = {messages, 2};
        } else if (index == g.Next && messages == g.Messages) {
            ++g.Next;
        } else {
            Whole = false;
            g = {};
        }
    }
    bool Complete() const {
        return Whole &&
               std::none_of(Groups.begin(), Groups.end(), [](const Group& g) { return g.Open(); });
    }

private:
    struct Group {
        int Messages = 0;
        int Next = 0; // message index expected next; 0 outside a group
        bool Open() const { return Next != 0 && Next <= Messages; }
    };
    std::array<Group, 4> Groups{};
};

int TalkerOf(int kind) {
    switch (kind) {
    case kSentenceGpgsv:
        return 0;
    case kSentenceGlgsv:
        return 1;
    case kSentenceGagsv:
        return 2;
    default:
        return 3;
    }
}

// Published satellites per talker. GPGSV carries GPS, SBAS and the receiver's own group; the
// number table reads its QZSS IDs 193.. as Galileo numbers above 36, which no Galileo satellite
// has.
std::array<int, 4> PublishedPerTalker(const SatelliteList& l, int& unknown) {
    std::array<int, 4> n{};
    for (int i = 0; i < l.SnapshotCount; ++i) {
        const SatelliteEntry& e = l.Snapshot[i];
        switch (e.SystemCode) {
        case kSystemNone:
            break;
        case kSystemGps:
        case kSystemSbas:
        case kSystemQ:
            ++n[0];
            break;
        case kSystemGlonass:
            ++n[1];
            break;
        case kSystemGalileo:
            ++n[e.Number > 36 ? 0 : 2];
            break;
        case kSystemBeidou:
            ++n[3];
            break;
        default:
            ++unknown;
        }
    }
    return n;
}

class NmeaLogSatellites : public testing::TestWithParam<const char*> {};

TEST_P(NmeaLogSatellites, GsvCyclesPublishTheAnnouncedSatellites) {
    const std::string log = ReadInputFile(kLogDir / GetParam());
    Player p;
    CycleGroups cycle;
    int checked = 0;
    int gsvSentences = 0;
    int lineNumber = 0;
    for (const std::string_view line : LinesWithEnds(log)) {
        ++lineNumber;
        // The '#' lines are comments of the collection, not receiver output.
        if (line.starts_with('#')) continue;
        const auto [kind, published] = p.Feed(line);
        if (published) {
            const int announced =
                std::accumulate(cycle.Announced.begin(), cycle.Announced.end(), 0);
            if (cycle.Complete() && announced <= kSatelliteListSize) {
                int unknown = 0;
                EXPECT_EQ(PublishedPerTalker(p.List, unknown), cycle.Announced)
                    << "cycle published at line " << lineNumber;
                EXPECT_EQ(unknown, 0) << "line " << lineNumber;
                ++checked;
            }
            cycle = CycleGroups{};
        }
        if (!IsGsv(kind)) continue;
        ++gsvSentences;
        auto field = [&p, kind](int i) { return NmeaFieldInteger(p.Reader.Field(kind, i)); };
        cycle.Add(TalkerOf(kind), field(1), field(2), field(3));
    }
    // Every log with satellites in view of the kept talkers has whole cycles to check.
    if (gsvSentences > 0) {
        EXPECT_GT(checked, 0);
    }
}

// Used marks of the SKY reports in the .chk: per system and number, whether any of its signals
// was used. Systems of the report (gnssid 0 GPS, 2 Galileo, 3 BeiDou, 6 GLONASS) without a row
// here are left out.
std::map<std::pair<int, int>, bool> SkyUsed(std::string_view report) {
    std::map<std::pair<int, int>, bool> used;
    const size_t list = report.find("\"satellites\":[");
    if (list == std::string_view::npos) return used;
    auto number = [](std::string_view object, std::string_view key) -> std::optional<int> {
        const size_t at = object.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        return NmeaFieldInteger(object.substr(at + key.size()));
    };
    for (size_t at = report.find('{', list); at != std::string_view::npos;
         at = report.find('{', at + 1)) {
        const std::string_view object = report.substr(at, report.find('}', at) - at);
        const auto gnss = number(object, "\"gnssid\":");
        const auto sv = number(object, "\"svid\":");
        if (!gnss || !sv) continue;
        bool& u = used[{*gnss, *sv}];
        u = u || object.find("\"used\":true") != std::string_view::npos;
    }
    return used;
}

std::optional<uint8_t> SystemOfGnssId(int gnssId) {
    switch (gnssId) {
    case 0:
        return kSystemGps;
    case 2:
        return kSystemGalileo;
    case 3:
        return kSystemBeidou;
    case 6:
        return kSystemGlonass;
    default:
        return std::nullopt;
    }
}

TEST_P(NmeaLogSatellites, UsedSatellitesAgreeWithTheIndependentDecoder) {
    const std::string_view file = GetParam();
    const std::string chk = ReadInputFile(kLogDir / (std::string(file) + ".chk"));
    std::set<std::tuple<int, int, int>> expectedDisagreements;
    for (const Disagreement& d : kDisagreements)
        if (d.File == file) expectedDisagreements.insert({d.Line, d.GnssId, d.SvId});

    Player p;
    std::set<std::tuple<int, int, int>> disagreements;
    int compared = 0;
    int lineNumber = 0;
    for (const std::string_view line : LinesWithEnds(chk)) {
        ++lineNumber;
        if (!line.starts_with('{')) {
            p.Feed(line);
            continue;
        }
        for (const auto& [key, used] : SkyUsed(line)) {
            const auto system = SystemOfGnssId(key.first);
            if (!system) continue;
            const bool ours = p.Used.UsedStateOf(*system, static_cast<uint8_t>(key.second)) != 0;
            ++compared;
            if (ours != used) disagreements.insert({lineNumber, key.first, key.second});
        }
    }
    EXPECT_EQ(disagreements, expectedDisagreements);
    // One log has no satellites at all.
    if (file != "nmea-rtk.log") {
        EXPECT_GT(compared, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(RealLogs, NmeaLogSatellites, testing::ValuesIn(kLogs),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.rfind('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace veltrano
