// Sound: the sound signal's output: square-wave tones pushed to the default audio output
// (8000 Hz, 16-bit mono), and the system beep.
#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QAudioSink;
class QIODevice;

namespace veltrano {

class Sound : public QObject {
    Q_OBJECT

public:
    // Where the tone bytes go: how many the output takes now, and the write, which returns how
    // many it took (-1 when the output failed).
    using BytesFreeFunction = std::function<qint64()>;
    using WriteFunction = std::function<qint64(const char* data, qint64 length)>;

    // Opens `device` for the whole run. Without a device, or when it will not start, tones
    // stay silent: the signal is a courtesy, never an error.
    explicit Sound(const QAudioDevice& device, QObject* parent = nullptr);
    // Plays into a stand-in output instead of a device.
    Sound(BytesFreeFunction bytesFree, WriteFunction write, QObject* parent = nullptr);
    ~Sound() override;

    // The default audio output of the system.
    static QAudioDevice DefaultDevice();

    bool IsOpen() const { return static_cast<bool>(Write); }

    // Plays a tone of `frequencyHz` lasting `durationMs` (up to 1000 ms) after the tones still
    // waiting, and returns at once. Each tone has a buffer of its own and the output gets the
    // tones one after the other, so two tones never overlap or overwrite each other. False when
    // nothing is played: no output, a duration out of range, or more than kMaxPendingMs of
    // sound already waiting (an alarm that repeats faster than it sounds would otherwise build
    // a backlog that goes on long after the trouble).
    bool PlayTone(int frequencyHz, int durationMs);

    // The system's own beep.
    static void Beep();

    // Bytes of queued tones that the output has not taken yet.
    qint64 PendingBytes() const { return Pending; }

    // Hands waiting bytes to the output as far as it takes them; runs on a timer while any wait.
    void Feed();

    static constexpr int kMaxPendingMs = 2000;
    static constexpr int kFeedIntervalMs = 10;

private:
    void Close();

    QAudioSink* Sink = nullptr;
    QIODevice* Output = nullptr; // the sink's push device, owned by the sink
    BytesFreeFunction BytesFree;
    WriteFunction Write;
    std::deque<QByteArray> Queue; // one buffer per tone, oldest first
    qint64 FrontWritten = 0;      // bytes of the oldest tone already handed over
    qint64 Pending = 0;           // bytes of all queued tones not handed over yet
    QTimer FeedTimer;
};

} // namespace veltrano
