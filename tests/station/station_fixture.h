// Test helper: a realistic station state for the web server's tests and the page's look, and a
// server around it whose listed files live in a temporary folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/station/station_metrics.h"
#include "core/station/station_state.h"
#include "station/station_web.h"

namespace veltrano::test {

// Builds one filled-in station state: figures, text fields, 26 satellites, an hour of heights, two
// listed files and a log, so the page and the metrics have something to show in each part.
inline StationPageState RealisticStationState() {
    StationPageState s;
    StationSnapshot& f = s.Figures;
    f.Name = "roof-north";
    f.ReceiverConnected = true;
    f.SolutionType = 4;
    f.SolutionText = "RTK fixed";
    f.Systems[kStationGps] = {9, 11};
    f.Systems[kStationGlonass] = {6, 8};
    f.Systems[kStationGalileo] = {5, 7};
    f.Systems[kStationBeidou] = {4, 6};
    f.Systems[kStationSbas] = {0, 2};
    f.Hdop = 0.71;
    f.Vdop = 1.13;
    f.Rms2D = 0.0123;
    f.RmsHeight = 0.021;
    f.MeanSnr = 43.2;
    f.SolutionAge = 0.2;
    f.BytesReceived = 734003200;
    f.Errors = 3;
    f.RecordFileBytes = 52428800;
    f.DiskFreeBytes = 412316860416ULL;
    f.SharingClients = 2;
    f.NtripBytesReceived = 1234567;
    f.CorrectionsAge = 1.0;
    s.Device = "receiver firmware 4.1, hardware 2.0";
    s.Link = "/dev/ttyUSB0 at 115200 baud";
    s.Protocol = "BINR";
    s.State = "recording";
    s.Time = "2026-12-17 12:00:00.00";
    // The literal is split after the escape because a hex escape takes every hex digit that
    // follows, so "\xB045" would read as one escape.
    s.Latitude = "55\xC2\xB0"
                 "45'12.3456\" N";
    s.Longitude = "37\xC2\xB0"
                  "37'04.5678\" E";
    s.Height = "151.234 m";
    s.Statistic = {{"Points", "3600"},
                   {"RMS 2D, m", "0.012"},
                   {"RMS height, m", "0.021"},
                   {"Mean latitude", "55.753429\xC2\xB0"}};
    const char* systems[] = {"gps", "glonass", "galileo", "beidou", "sbas"};
    // Satellites cycle through the five systems. Elevation stays in 8..87 and azimuth is i*53 mod
    // 360: for i=7, elevation 8+259%80=27, azimuth 371-360=11, SNR 20+9+3=32, and the flag is true
    // since 7%5 and 7%3 are nonzero.
    for (int i = 0; i < 26; ++i) {
        const char* system = systems[i % 5];
        const double elevation = 8 + (i * 37) % 80;
        s.Satellites.push_back({system, 1 + (i * 7) % 32, elevation,
                                (i * 53.0) - 360 * ((i * 53) / 360), 20 + elevation / 3 + (i % 4),
                                i % 5 != 4 && i % 3 != 0});
    }
    // 720 heights, one every 5 s from 39600 to 43195, around 151.234 m with an 8 mm slow swing and
    // a 0.6 mm fast ripple.
    for (int i = 0; i < 3600; i += 5)
        s.Heights.push_back({43200.0 - 3600 + i,
                             151.234 + 0.008 * std::sin(i / 700.0) + 0.0006 * std::sin(i * 1.7)});
    s.Files = {{"2026/12/17/roof-north 0000.nme", 104857600},
               {"2026/12/17/roof-north_1200.nme", 52428800}};
    s.RecordFile = "2026/12/17/roof-north_1200.nme";
    s.NtripState = "connected to caster.local:2101/MOUNT, corrections 1.0 s old";
    // The third entry holds <, &, and quotes as literal text.
    s.Log = {"2026-12-17 00:00:00 station started", "2026-12-17 00:00:01 receiver answered",
             "2026-12-17 11:59:59 <b>not bold</b> & \"quoted\"", "2026-12-17 12:00:00 rotated"};
    return s;
}

// A server whose state is `State` now and whose listed files are `Listed` (name -> contents),
// written below a temporary folder.
class StationFixture {
public:
    // The callbacks capture this, so the fixture must stay where it is while Web lives. The state
    // callback counts calls and returns State as it is at call time. The file callback records
    // every name asked and answers only names given to List.
    StationFixture() {
        Web = std::make_unique<StationWeb>(
            [this] {
                ++StateCalls;
                return State;
            },
            [this] { return StationMetricsText(State.Figures); },
            [this](const std::string& name) -> std::optional<std::string> {
                Asked.push_back(name);
                const auto it = Paths.find(name);
                if (it == Paths.end()) return std::nullopt;
                return it->second;
            });
    }

    // Parent folders are made first. If the file cannot be opened, the name is still mapped to its
    // path. Listing a name again overwrites its contents.
    void List(const std::string& name, const QByteArray& contents) {
        const QString path = Folder.filePath(QString::fromStdString(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(contents);
        Paths[name] = path.toStdString();
    }

    QTemporaryDir Folder;
    StationPageState State = RealisticStationState();
    std::map<std::string, std::string> Paths;
    std::vector<std::string> Asked;
    int StateCalls = 0;
    // Declared last, so it is destroyed before the members its callbacks read.
    std::unique_ptr<StationWeb> Web;
};

} // namespace veltrano::test
