// The watch in the windows: the ALERTS window lists what the run finds as a recording plays,
// newest first, and opens on the first event when the options say so; a recording's stored
// events are shown on playback, marked recorded; the seek strip has a span per event; the sky
// view's S/N layer toggles, draws and is kept in the settings.
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/app/settings.h"
#include "core/watch/watch_alert_text.h"
#include "gui/app/event_strip.h"
#include "gui/app/seek_bar.h"
#include "gui/panels/alerts_form.h"
#include "gui/plot/options_form.h"
#include "gui/plot/visual_form.h"
#include "io/seek_indexer.h"
#include "owner_fixture.h"
#include "run/run_watch.h"

namespace veltrano {
namespace {

using test::RunUntil;

// The demo recording whose fix is lost and whose RTK fix falls back.
constexpr const char* kSample = "demo_nmea.nme";

class AlertsTest : public test::OwnerTest {
protected:
    // Plays a copy of the sample fast to its end.
    void PlayToEnd() {
        if (!QFile::exists(Dir.filePath(kSample)))
            ASSERT_TRUE(
                QFile::copy(QString(VELTRANO_SAMPLES) + "/" + kSample, Dir.filePath(kSample)));
        SelectProtocol(kProtocolNmea);
        Main->FileLabel->setText(kSample);
        Main->RewindButtonClick(true);
        ASSERT_TRUE(WaitForStop(60000));
        ASSERT_GT(Owner->Run->ReceivedBytes(), 0u) << Owner->Run->FailureText();
        // The index behind the playback, which places the strip's spans.
        ASSERT_TRUE(
            RunUntil([&] { return Owner->Run->Index() && Owner->Run->Index()->Complete(); }));
    }
    QStringList Column(int column) const {
        QStringList texts;
        QTreeWidget* list = Owner->AlertsForm->EventList;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    const EventStrip* Strip() const { return Main->findChild<EventStrip*>("EventStrip"); }
};

TEST_F(AlertsTest, ListsTheRunsEventsNewestFirstAndOpensOnTheFirst) {
    Owner->AlertsOpenOnEvent = true;
    std::vector<int> tones;
    Owner->Signal = [&](int hz, int) { tones.push_back(hz); };
    Main->SoundEnabled = true;
    int openedAfter = -1; // reports of events when the window's box got ticked
    int seen = 0;
    QObject::connect(Owner->Run.get(), &ReceiverRun::WatchEventsFound, [&] { ++seen; });
    QObject::connect(Main->AlertsCheckBox, &QCheckBox::toggled, [&](bool on) {
        if (on && openedAfter < 0) openedAfter = seen;
    });
    ASSERT_FALSE(Main->AlertsCheckBox->isChecked());
    PlayToEnd();

    const std::vector<WatchEvent> events = Owner->Run->Watch().Events();
    ASSERT_FALSE(events.empty());
    const bool kinds = std::any_of(events.begin(), events.end(), [](const WatchEvent& e) {
        return e.Kind == kWatchFixLost || e.Kind == kWatchRtkLost;
    });
    EXPECT_TRUE(kinds);
    // One row per event, the last found on top, each in its latest state.
    ASSERT_EQ(Column(TAlertsForm::KindColumn).size(), qsizetype(events.size()));
    for (size_t i = 0; i < events.size(); ++i) {
        const WatchAlertRow row = WatchAlertRowOf(events[events.size() - 1 - i], false);
        EXPECT_EQ(Column(TAlertsForm::TimeColumn)[int(i)].toStdString(), row.Time);
        EXPECT_EQ(Column(TAlertsForm::KindColumn)[int(i)].toStdString(), row.Kind);
        EXPECT_EQ(Column(TAlertsForm::FiguresColumn)[int(i)].toStdString(), row.Figures);
        EXPECT_EQ(Column(TAlertsForm::SourceColumn)[int(i)], "");
    }
    // Ticked by the first report of events (before this test's own counter heard it), so the
    // window is shown.
    EXPECT_EQ(openedAfter, 0);
    EXPECT_TRUE(Main->AlertsCheckBox->isChecked());
    EXPECT_TRUE(Owner->AlertsForm->isVisible());
    // The alarm sounds for each severe event that opened, and only for those.
    const auto severe = std::count_if(events.begin(), events.end(), [](const WatchEvent& e) {
        return e.Severity == WatchSeverity::Severe;
    });
    EXPECT_EQ(qsizetype(tones.size()), severe);
    // A span on the seek strip for each event.
    ASSERT_NE(Strip(), nullptr);
    EXPECT_EQ(Strip()->Spans().size(), events.size());
    const WatchStripSpan& first = Strip()->Spans().front();
    const int x = EventStrip::kInset +
                  int((first.From + first.To) / 2 * (Strip()->width() - 2 * EventStrip::kInset));
    EXPECT_TRUE(Strip()->TextAt(x).contains(QString::fromStdString(events.front().Kind)));
}

// Events as the run reports them: a new one goes on top, its closing report changes its row in
// place; the alarm sounds for a severe event that opens, while sound is on, and for no other.
TEST_F(AlertsTest, ReportedEventsTheAlarmAndTheRowsInPlace) {
    std::vector<int> tones;
    Owner->Signal = [&](int hz, int) { tones.push_back(hz); };
    const auto event = [](int id, WatchSeverity severity, bool closed) {
        WatchEvent e;
        e.Id = id;
        e.Kind = std::string(id == 1 ? kWatchSnrDrop : kWatchDop);
        e.Severity = severity;
        e.Start = {.Known = true, .HasDate = false, .Seconds = 3600.0 * id};
        if (closed)
            e.End = SolutionTime{.Known = true, .HasDate = false, .Seconds = 3600.0 * id + 9};
        return e;
    };
    const struct {
        const char* Legend;
        bool Sound;
        WatchEvent Event;
        int Tones;       // heard so far
        QString TopTime; // the first row's time
        int Rows;
    } steps[] = {
        {"severe opens, sound off", false, event(1, WatchSeverity::Severe, false), 0,
         "01:00:00.0 – open", 1},
        {"warning opens", true, event(2, WatchSeverity::Warning, false), 0, "02:00:00.0 – open", 2},
        {"severe closes", true, event(1, WatchSeverity::Severe, true), 0, "02:00:00.0 – open", 2},
        {"severe opens, sound on", true, event(3, WatchSeverity::Severe, false), 1,
         "03:00:00.0 – open", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Legend);
        Main->SoundEnabled = step.Sound;
        emit Owner->Run->WatchEventsFound({step.Event});
        EXPECT_EQ(int(tones.size()), step.Tones);
        EXPECT_EQ(Column(TAlertsForm::TimeColumn).size(), step.Rows);
        EXPECT_EQ(Column(TAlertsForm::TimeColumn).front(), step.TopTime);
    }
    EXPECT_EQ(tones, std::vector<int>{TMainForm::kAlarmHz});
    // The closed event's row changed in place, at the bottom.
    EXPECT_EQ(Column(TAlertsForm::TimeColumn).back(), "01:00:00.0 – 01:00:09.0");
    EXPECT_EQ(Column(TAlertsForm::SeverityColumn).back(), "severe");
}

TEST_F(AlertsTest, StaysClosedUnlessTheOptionsSaySo) {
    Owner->AlertsOpenOnEvent = false;
    PlayToEnd();
    EXPECT_FALSE(Owner->Run->Watch().Events().empty());
    EXPECT_FALSE(Main->AlertsCheckBox->isChecked());
    EXPECT_GT(Owner->AlertsForm->EventList->topLevelItemCount(), 0);

    // The options' box sets it, and the settings keep it.
    TOptionsForm& options = *Owner->OptionsForm;
    options.FormShow();
    EXPECT_FALSE(options.AlertsOpenCheckBox->isChecked());
    options.AlertsOpenCheckBox->setChecked(true);
    options.onButtonClick();
    EXPECT_TRUE(Owner->AlertsOpenOnEvent);
    Settings s;
    options.StoreSettings(s);
    EXPECT_TRUE(s.AlertsOpenOnEvent);
}

TEST_F(AlertsTest, StoredEventsAreShownOnPlaybackBesideThoseFoundAgain) {
    ASSERT_TRUE(QFile::copy(QString(VELTRANO_SAMPLES) + "/" + kSample, Dir.filePath(kSample)));
    // First a playback to learn what the watch finds and when.
    PlayToEnd();
    std::vector<WatchEvent> found = Owner->Run->Watch().Events();
    ASSERT_FALSE(found.empty());
    // Stored: the first event found, and an event only the file knows of, then a bad line.
    WatchEvent only = found.front();
    only.Id = 99;
    only.Kind = std::string(kWatchSnrDrop);
    only.Severity = WatchSeverity::Severe;
    only.Figures = {{"mean_drop_db", 12.3}};
    {
        QFile events(QString::fromStdString(EventsFileNameBeside(Path(kSample))));
        ASSERT_TRUE(events.open(QIODevice::WriteOnly));
        events.write(
            (WatchEventJson(found.front()) + "\n" + WatchEventJson(only) + "\n{\"kind\":\n")
                .c_str());
    }
    PlayToEnd();
    const QStringList sources = Column(TAlertsForm::SourceColumn);
    EXPECT_EQ(sources.count("recorded"), 2);
    EXPECT_EQ(sources.count(""), qsizetype(Owner->Run->Watch().Events().size()));
    EXPECT_TRUE(Column(TAlertsForm::FiguresColumn).contains("mean drop 12.3 dB-Hz"));
    EXPECT_TRUE(Owner->AlertsForm->NoteLabel->text().contains("1 bad line"));
    EXPECT_TRUE(Owner->AlertsForm->NoteLabel->text().contains("line 3"));
    // The strip shows both kinds of span.
    const auto& spans = Strip()->Spans();
    EXPECT_EQ(std::count_if(spans.begin(), spans.end(),
                            [](const WatchStripSpan& s) { return s.Recorded; }),
              2);
    EXPECT_EQ(spans.size(), Owner->Run->Watch().Events().size() + 2);
}

TEST_F(AlertsTest, SkyLayerTogglesDrawsAndIsKept) {
    TVisualForm& visual = *Owner->VisualForm;
    Main->VisualCheckBox->setChecked(true);
    visual.SatCheckBox->setChecked(true);
    PlayToEnd();
    ASSERT_FALSE(Owner->Run->Watch().Sky().Empty());
    visual.SkySnrItem->setChecked(false);
    const QImage without = visual.ShownPicture().copy();
    visual.SkySnrItem->setChecked(true);
    const QImage with = visual.ShownPicture().copy();
    EXPECT_NE(without, with);
    Settings s;
    visual.StoreSettings(s);
    EXPECT_TRUE(s.SkySnrLayer);
    s.SkySnrLayer = false;
    visual.ApplySettings(s);
    EXPECT_FALSE(visual.SkySnrItem->isChecked());
    // The settings' choice turned it off: on again, it draws again.
    const QImage off = visual.ShownPicture().copy();
    visual.SkySnrItem->setChecked(true);
    EXPECT_NE(visual.ShownPicture(), off);
}

} // namespace
} // namespace veltrano
