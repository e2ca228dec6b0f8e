// Fast play started from STOP: the playback thread reads at fast pace from its first read.
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "owner_fixture.h"

namespace veltrano {
namespace {

using PlaybackPaceTest = test::OwnerTest;
using test::RunUntil;

// Runs `action` the first time the watched window's title changes. The action states change
// the title inside the transport handlers, after the thread was started and before they
// return, so the action sees what the thread does while the handler has not finished.
class FirstTitleChange : public QObject {
public:
    FirstTitleChange(QWidget* window, std::function<void()> action)
        : Window(window), Action(std::move(action)) {
        Window->installEventFilter(this);
    }
    ~FirstTitleChange() override { Window->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window && event->type() == QEvent::WindowTitleChange && Action)
            std::exchange(Action, nullptr)();
        return false;
    }

private:
    QWidget* Window;
    std::function<void()> Action;
};

TEST_F(PlaybackPaceTest, FastPlayFromStopReadsFastFromTheFirstRead) {
    // NMEA without a single sentence: nothing paces or interrupts the hand-over.
    const std::vector<uint8_t> bytes(5000, 'x');
    test::WriteBytes(Path("run.nme"), bytes);
    Main->FileLabel->setText("run.nme");
    std::optional<uint64_t> firstHandOver;
    {
        FirstTitleChange watch(Main, [&] {
            RunUntil([&] { return Owner->Run->ReceivedBytes() > 0; });
            firstHandOver = Owner->Run->ReceivedBytes();
        });
        Main->RewindButtonClick(true);
    }
    ASSERT_TRUE(firstHandOver.has_value());
    // A fast read takes the whole file in one block; a normal one would have taken 10 bytes.
    EXPECT_EQ(*firstHandOver, bytes.size());
    EXPECT_EQ(Owner->Run->State(), ActionState::Ff);
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
}

} // namespace
} // namespace veltrano
