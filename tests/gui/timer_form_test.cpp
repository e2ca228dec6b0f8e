// The recording timer driven with a fixed clock, the timer and sound labels, the alarm signal and
// the tone output: silent without a device, tones in order through a stand-in output.
#include <QAbstractButton>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/app/tone.h"
#include "fake_link.h"
#include "gui/app/main_form.h"
#include "gui/app/sound.h"
#include "gui/app/timer_form.h"
#include "gui/app/veltrano.h"
#include "gui/panels/position_form.h"
#include "gui_test_support.h"
#include "owner_fixture.h"
#include "support/make_time.h"

namespace veltrano {
namespace {

using test::RunUntil;

using test::FakeLink;

// Builds the moment the fake clock reports, always on 23.10.2017. The second defaults to 7, so a
// tick given only hour and minute lands inside that minute rather than on its first second.
std::tm At(int hour, int minute, int second = 7) {
    return test::MakeTime(2017, 10, 23, hour, minute, second);
}

// The colour the label's text is drawn in, read from its palette's WindowText role, which is where
// the tests expect the red or green state colour.
QColor TextColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

class TimerFormTest : public test::OwnerTest {
protected:
    // The form is owned by Owner and is taken from it. The link is swapped for a fake before any
    // test opens it, and Owner->Clock returns Now, so every call to TimerTimer reads whatever time
    // TickAt last set.
    void SetUp() override {
        OwnerTest::SetUp();
        Form = Owner->TimerForm.get();
        // Only the ticks a test asks for.
        Form->Timer->stop();
        Link = &UseFakeLink();
        Owner->Clock = [this] { return Now; };
    }
    // Both edits get the same date, then the button arms the timer. The ASSERT only returns from
    // this helper, so a refused arm still lets the calling test run on after the failure is
    // recorded.
    void Arm(const char* startTime, const char* stopTime, const char* date = "23.10.2017") {
        Form->StartTimeEdit->setText(startTime);
        Form->StartDateEdit->setText(date);
        Form->StopTimeEdit->setText(stopTime);
        Form->StopDateEdit->setText(date);
        Form->onButtonClick();
        ASSERT_TRUE(Form->Armed());
    }
    // Now has to be set before TimerTimer runs, because the handler gets its time through
    // Owner->Clock.
    void TickAt(int hour, int minute, int second = 7) {
        Now = At(hour, minute, second);
        Form->TimerTimer();
    }

    TTimerForm* Form = nullptr;
    FakeLink* Link = nullptr;
    // 10:00:07, a time that matches none of the minutes the tests arm.
    std::tm Now = At(10, 0);
};

TEST_F(TimerFormTest, StartAndStopMinutesDriveARecording) {
    // The edits are filled but the button is never pressed, so the matching tick below shows that
    // the text alone starts nothing.
    Form->StartTimeEdit->setText("10:15");
    Form->StartDateEdit->setText("23.10.2017");
    TickAt(10, 15);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop) << "a disarmed timer starts nothing";

    Arm("10:15", "10:17");
    // One second before the start minute: the labels already show the clock's time, but nothing
    // records yet.
    TickAt(10, 14, 59);
    EXPECT_EQ(Form->TimeLabel->text(), "10:14:59");
    EXPECT_EQ(Form->DateLabel->text(), "23.10.2017");
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);

    // The first second of the start minute opens the link and creates the file named in FileLabel
    // inside Dir.
    TickAt(10, 15, 0);
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_TRUE(Link->IsOpenNow);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(Main->FileLabel->text())));
    // Between the start and stop minutes the recording runs on and the timer stays armed.
    TickAt(10, 16);
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_TRUE(Form->Armed());

    // Gives InfoLabel some text so the stop below can be seen to clear it.
    Main->InfoLabel->setText("Wait...");
    TickAt(10, 17, 0);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    EXPECT_FALSE(Link->IsOpenNow);
    EXPECT_EQ(Main->InfoLabel->text(), "");
    EXPECT_FALSE(Form->Armed());
    EXPECT_EQ(Main->TimerLabel->text(), "timer off");
    EXPECT_EQ(TextColour(Main->TimerLabel), QColor(255, 0, 0));
    TickAt(10, 15); // disarmed: the start minute no longer counts
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
}

// Start and stop fall in the same minute, so one tick starts and then stops. The file existing
// afterwards is the only sign that the start happened.
TEST_F(TimerFormTest, SameMinuteStartsAndStopsInOneTick) {
    Arm("10:15", "10:15");
    TickAt(10, 15);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    EXPECT_FALSE(Link->IsOpenNow);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(Main->FileLabel->text())))
        << "the recording did start";
    EXPECT_FALSE(Form->Armed());
}

// During the start minute every tick that finds the state at Stop tries to record again.
TEST_F(TimerFormTest, StartMinuteRetriesAFailedOrStoppedRecording) {
    Arm("10:15", "10:30");
    Link->OpenSucceeds = false; // port busy
    TickAt(10, 15, 0);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    Link->OpenSucceeds = true;
    // A later second of the same minute, so the match still holds and the retry succeeds.
    TickAt(10, 15, 1);
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);

    // A stop by the user inside the start minute is undone by the next tick.
    Main->StopButtonClick(true);
    TickAt(10, 15, 2);
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec) << "stopped by the user, started again";
    // From 10:16 on, the start minute no longer matches, so a user's stop lasts.
    TickAt(10, 16);
    Main->StopButtonClick(true);
    TickAt(10, 16, 8);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop) << "past the start minute";
}

// Pause is not Stop, so the start match does nothing to it and the link stays closed.
TEST_F(TimerFormTest, StartMatchLeavesOtherStatesAlone) {
    Arm("10:15", "10:30");
    Main->SetActionState(ActionState::Pause);
    TickAt(10, 15);
    EXPECT_EQ(Owner->Run->State(), ActionState::Pause);
    EXPECT_FALSE(Link->IsOpenNow);
    Main->SetActionState(ActionState::Stop);
}

// The stop minute disarms and resets the label even with nothing recording. The label is set to
// "timer on" first so that the reset can be seen.
TEST_F(TimerFormTest, StopMatchDisarmsWhenNothingRecords) {
    Arm("10:15", "10:16");
    Main->TimerLabel->setText("timer on");
    TickAt(10, 16);
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    EXPECT_FALSE(Form->Armed());
    EXPECT_EQ(Main->TimerLabel->text(), "timer off");
}

// The edits give the minute tests their text with "_" in the places left empty.
TEST_F(TimerFormTest, UnfilledPlacesOfTheMasksReadAsShown) {
    // The input mask pads "10:5" to "10:5_", and that padded text is what the minute comparison
    // reads.
    Form->StartTimeEdit->setText("10:5");
    Form->StartDateEdit->setText("23.10.2017");
    Form->StopTimeEdit->setText("");
    Form->StopDateEdit->setText("");
    EXPECT_EQ(Form->StartTimeEdit->displayText(), "10:5_");
    EXPECT_EQ(Form->StopDateEdit->displayText(), "__.__.____");
    Form->onButtonClick();
    TickAt(10, 5); // "5_" reads 5
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    // At 00:00 the blank stop time reads as a match, but the blank stop date does not, so the
    // recording keeps going.
    TickAt(0, 0); // "__:__" reads 0:00, but "__.__.____" is no date
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_TRUE(Form->Armed());
}

// The queued check runs while the window is open, inside the click, and its own button press is
// what closes the window and lets the click return.
TEST_F(TimerFormTest, ClockButtonOpensTheWindowOnTheInfoPanel) {
    Main->move(100, 50);
    // A tick at 9:41 while disarmed sets the clock time that opening the window copies into the
    // edits. The 11:11 typed next is overwritten by it.
    TickAt(9, 41);
    Form->StartTimeEdit->setText("11:11");
    QTimer::singleShot(0, Form, [this] {
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->pos(), QPoint(100 + 78 + 8, 50 + 25 + 8));
        EXPECT_EQ(Form->StartTimeEdit->text(), "09:41") << "disarmed: filled from the clock";
        EXPECT_EQ(Form->StopTimeEdit->text(), "09:41");
        EXPECT_EQ(Form->StartDateEdit->text(), "23.10.2017");
        EXPECT_EQ(Form->StopDateEdit->text(), "23.10.2017");
        Form->StopTimeEdit->setText("12:00");
        Form->onButton->click();
    });
    Main->ClockButton->click();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Form->Armed());
    EXPECT_EQ(Main->TimerLabel->text(), "timer on");
    EXPECT_EQ(TextColour(Main->TimerLabel), QColor(0, 255, 0));

    // Now armed, so a tick at another time must leave the edits as they were set.
    TickAt(9, 50);
    QTimer::singleShot(0, Form, [this] {
        EXPECT_EQ(Form->StopTimeEdit->text(), "12:00") << "armed: kept as set";
        EXPECT_EQ(Form->StartTimeEdit->text(), "09:41");
        Form->offButton->click();
    });
    // Calls the slot directly instead of clicking; it takes the same path.
    Main->ClockButtonClick();
    EXPECT_FALSE(Form->Armed());
    EXPECT_EQ(Main->TimerLabel->text(), "timer off");
    EXPECT_EQ(TextColour(Main->TimerLabel), QColor(255, 0, 0));
}

TEST_F(TimerFormTest, LayoutAndCaptionsFit) {
    EXPECT_EQ(Form->size(), QSize(196, 71));
    EXPECT_EQ(Form->windowTitle(), "TIMER");
    EXPECT_EQ(Form->StaticText1->text(), "TIMER");
    EXPECT_EQ(Form->Timer->interval(), 1000);
    EXPECT_EQ(Form->StartDateEdit->geometry(), QRect(90, 40, 71, 13));
    EXPECT_EQ(Form->StopTimeEdit->geometry(), QRect(32, 52, 38, 13));
    EXPECT_EQ(Form->offButton->geometry(), QRect(170, 44, 23, 22));
    // Each widget must fit a sample of its widest text, written with 8s. For an edit, 4 pixels
    // come off its width first, so the 71-pixel StartDateEdit leaves 67 pixels for "88.88.8888".
    const std::pair<QWidget*, const char*> widest[] = {
        {Form->Label11, "Now:"},
        {Form->TimeLabel, "88:88:88"},
        {Form->DateLabel, "88.88.8888"},
        {Form->Label1, "Start:"},
        {Form->Label2, "Stop:"},
        {Form->StartTimeEdit, "88:88"},
        {Form->StartDateEdit, "88.88.8888"},
    };
    for (const auto& [widget, text] : widest) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // An edit keeps a margin of two pixels on each side of its text.
        const int room = widget->width() - (qobject_cast<QLineEdit*>(widget) ? 4 : 0);
        EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(text), room);
    }
}

TEST_F(TimerFormTest, SoundButtonTogglesItsLabel) {
    EXPECT_FALSE(Main->SoundEnabled);
    EXPECT_EQ(Main->SoundLabel->text(), "sound off");
    Main->SoundButton->click();
    EXPECT_TRUE(Main->SoundEnabled);
    EXPECT_EQ(Main->SoundLabel->text(), "sound on");
    EXPECT_EQ(TextColour(Main->SoundLabel), QColor(0, 255, 0));
    // Passing false only shows the current state; it does not flip it.
    Main->SoundButtonClick(false); // showing the state changes nothing
    EXPECT_TRUE(Main->SoundEnabled);
    Main->SoundButton->click();
    EXPECT_EQ(Main->SoundLabel->text(), "sound off");
    EXPECT_EQ(TextColour(Main->SoundLabel), QColor(255, 0, 0));
}

// Frames an NMEA body as "$body*XX\r\n", where XX is the XOR of every body character in two
// uppercase hex digits. The 8-byte tail buffer holds those 5 characters plus the terminator.
std::string Checksummed(const std::string& body) {
    uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A fix of quality 0 received makes the position panel show "OLD": the signal sounds only with
// sound on.
TEST_F(TimerFormTest, OldSolutionSoundsTheSignalWhenSoundIsOn) {
    // Owner->Signal is replaced so each tone requested is recorded instead of played.
    std::vector<std::pair<int, int>> heard;
    Owner->Signal = [&](int frequency, int duration) { heard.emplace_back(frequency, duration); };
    Main->PositionCheckBox->setChecked(true);
    // The seventh field, the fix quality, is 0.
    const std::string noFix =
        Checksummed("GPGGA,101507.00,5545.1234,N,03737.5678,E,0,04,2.5,150.0,M,14.0,M,,");
    auto feed = [&] {
        Owner->Run->Incoming(reinterpret_cast<const uint8_t*>(noFix.data()), noFix.size());
    };
    // Recording has to be running for Incoming to be handed the bytes.
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    // The label is cleared so that "OLD" can only have come from this feed.
    Owner->PositionForm->StatusLabel->setText("");
    feed();
    EXPECT_EQ(Owner->PositionForm->StatusLabel->text(), "OLD");
    EXPECT_TRUE(heard.empty());
    Main->SoundButton->click();
    feed();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(500, 50));
}

// The real signal with whatever output the machine has: never an error, never a crash.
TEST(SoundTest, WithoutADeviceTonesAreSilent) {
    // A default QAudioDevice is no device: nothing opens, every tone is refused and no bytes wait.
    Sound none{QAudioDevice()};
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.PlayTone(1000, 100));
    EXPECT_EQ(none.PendingBytes(), 0);
    Veltrano owner;
    owner.Signal(500, 50);
    owner.Signal(1000, 100);
}

// The start asks the sound server nothing; the first tone opens the output, which then stays.
TEST(SoundTest, TheOutputOpensAtTheFirstTone) {
    // No output exists until the first Signal call. The second call keeps the same object.
    Veltrano owner;
    EXPECT_EQ(owner.SoundOutput, nullptr);
    owner.Signal(500, 50);
    ASSERT_NE(owner.SoundOutput, nullptr);
    const Sound* opened = owner.SoundOutput.get();
    owner.Signal(1000, 100);
    EXPECT_EQ(owner.SoundOutput.get(), opened);
}

// An output with `Room` bytes free, which it loses as it takes bytes; it keeps what it took.
struct StandInOutput {
    // Both lambdas capture this, so the StandInOutput must outlive the Sound it makes.
    qint64 Room = 0;
    QByteArray Played;
    std::unique_ptr<Sound> Make() {
        return std::make_unique<Sound>([this] { return Room; },
                                       [this](const char* data, qint64 length) {
                                           // Takes at most Room bytes and reports how many it
                                           // took, so a write can be partial or take nothing.
                                           const qint64 taken = std::min(length, Room);
                                           Played.append(data, static_cast<qsizetype>(taken));
                                           Room -= taken;
                                           return taken;
                                       });
    }
};

// The exact bytes a tone should reach the output as: its 16-bit samples in memory order.
QByteArray ToneBytes(int frequency, int duration) {
    const std::vector<int16_t> samples = ToneSamples(frequency, duration);
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * sizeof(int16_t)));
}

TEST(SoundTest, TonesPlayWholeAndInTheOrderAsked) {
    StandInOutput output;
    output.Room = 700; // less than a tone: the rest waits until the output has room
    std::unique_ptr<Sound> sound = output.Make();
    ASSERT_TRUE(sound->PlayTone(1000, 100));
    EXPECT_EQ(output.Played.size(), 700);
    ASSERT_TRUE(sound->PlayTone(500, 50));
    ASSERT_TRUE(sound->PlayTone(2000, 20));
    // At 16 bytes per millisecond, the tones make 1600 + 800 + 320 = 2720 bytes. Of these, 700
    // went out at once, so 2020 are waiting.
    EXPECT_EQ(sound->PendingBytes(), 1600 + 800 + 320 - 700);
    // The waiting bytes go out by themselves as room comes free.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Each poll hands out 300 more bytes of room, so the waiting bytes drain over several
            // rounds within the two seconds.
            output.Room = 300;
            return sound->PendingBytes() == 0;
        },
        2000));
    EXPECT_EQ(output.Played, ToneBytes(1000, 100) + ToneBytes(500, 50) + ToneBytes(2000, 20));
    int16_t first[4];
    std::memcpy(first, output.Played.constData(), sizeof first);
    // The test expects the first sample of the 1000 Hz tone to be -32767.
    EXPECT_EQ(first[0], -32767);
}

TEST(SoundTest, TooLongOrTooMuchWaitingIsNotPlayed) {
    StandInOutput output; // takes nothing: everything waits
    std::unique_ptr<Sound> sound = output.Make();
    // Tones longer than 1000 ms and tones of 0 ms are both refused.
    EXPECT_FALSE(sound->PlayTone(1000, 1001));
    EXPECT_FALSE(sound->PlayTone(1000, 0));
    // Each 1000 ms tone is 16000 bytes, so after the second one 32000 bytes wait and even a 1 ms
    // tone is refused.
    EXPECT_TRUE(sound->PlayTone(1000, 1000));
    EXPECT_TRUE(sound->PlayTone(500, 1000));
    EXPECT_FALSE(sound->PlayTone(500, 1)) << "two seconds already wait";
    EXPECT_EQ(sound->PendingBytes(), 32000);
    output.Room = 100000;
    // Feed pushes the waiting bytes into the new room at once. Once they have gone out, a new tone
    // is accepted again.
    sound->Feed();
    EXPECT_EQ(output.Played, ToneBytes(1000, 1000) + ToneBytes(500, 1000));
    EXPECT_TRUE(sound->PlayTone(500, 1));
}

} // namespace
} // namespace veltrano
