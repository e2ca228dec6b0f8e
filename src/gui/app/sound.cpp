// Sound: square-wave tones through QAudioSink in push mode, queued one buffer per tone, and the
// system beep.
#include "gui/app/sound.h"

#include <QApplication>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

#include "core/app/tone.h"

namespace veltrano {

namespace {

// At the 8000 Hz rate, this gives 16000 bytes a second.
constexpr qint64 kBytesPerSecond = kToneSampleRate * 2; // 16-bit mono

} // namespace

Sound::Sound(const QAudioDevice& device, QObject* parent) : QObject(parent) {
    // The timer is set up before the device check, so both constructors feed the same way. A null
    // device leaves Write empty, so IsOpen is false.
    FeedTimer.setInterval(kFeedIntervalMs);
    connect(&FeedTimer, &QTimer::timeout, this, &Sound::Feed);
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(kToneSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    Sink = new QAudioSink(device, format, this);
    Sink->setVolume(1.0);
    Output = Sink->start();
    // A null push device means the sink did not start; it is deleted and the Sound stays closed.
    if (!Output) {
        delete Sink;
        Sink = nullptr;
        return;
    }
    // Both callbacks capture `this` and reach the sink; Close empties them before it deletes the
    // sink.
    BytesFree = [this] { return Sink->bytesFree(); };
    Write = [this](const char* data, qint64 length) { return Output->write(data, length); };
}

Sound::Sound(BytesFreeFunction bytesFree, WriteFunction write, QObject* parent)
    : QObject(parent), BytesFree(std::move(bytesFree)), Write(std::move(write)) {
    FeedTimer.setInterval(kFeedIntervalMs);
    connect(&FeedTimer, &QTimer::timeout, this, &Sound::Feed);
}

Sound::~Sound() {
    Close();
}

QAudioDevice Sound::DefaultDevice() {
    return QMediaDevices::defaultAudioOutput();
}

void Sound::Close() {
    FeedTimer.stop();
    Queue.clear();
    Pending = 0;
    FrontWritten = 0;
    BytesFree = nullptr;
    Write = nullptr;
    if (Sink) {
        Sink->stop();
        delete Sink;
        Sink = nullptr;
        Output = nullptr;
    }
}

bool Sound::PlayTone(int frequencyHz, int durationMs) {
    if (!IsOpen()) return false;
    const std::vector<int16_t> samples = ToneSamples(frequencyHz, durationMs);
    if (samples.empty()) return false;
    const auto length = static_cast<qint64>(samples.size() * sizeof(int16_t));
    // The cap is kMaxPendingMs of sound: 2000 ms × 16000 bytes a second / 1000 = 32000 bytes. A
    // tone that would exceed it is refused whole, not cut short.
    if (Pending + length > kMaxPendingMs * kBytesPerSecond / 1000) return false;
    // The audio format is little-endian, as are the machines we build for.
    QByteArray buffer(static_cast<qsizetype>(length), Qt::Uninitialized);
    std::memcpy(buffer.data(), samples.data(), static_cast<size_t>(length));
    Queue.push_back(std::move(buffer));
    Pending += length;
    // Feeding at once starts the tone without waiting for a timer tick.
    Feed();
    return true;
}

void Sound::Beep() {
    QApplication::beep();
}

void Sound::Feed() {
    while (!Queue.empty() && Write) {
        const QByteArray& front = Queue.front();
        const qint64 left = front.size() - FrontWritten;
        // Each write takes no more than the output accepts now and never goes past the front
        // buffer, so one write never spans two tones.
        const qint64 room = std::min(left, BytesFree());
        if (room <= 0) break;
        const qint64 written = Write(front.constData() + FrontWritten, room);
        if (written < 0) {
            // The output is gone (device removed): what waits is dropped, later tones try again.
            Queue.clear();
            Pending = 0;
            FrontWritten = 0;
            break;
        }
        // When the output took nothing, the timer tries again later.
        if (written == 0) break;
        FrontWritten += written;
        Pending -= written;
        if (FrontWritten == front.size()) {
            Queue.pop_front();
            FrontWritten = 0;
        }
    }
    // The timer runs only while bytes wait; it is started only when inactive, so the interval is
    // not reset on every call.
    if (Queue.empty())
        FeedTimer.stop();
    else if (!FeedTimer.isActive())
        FeedTimer.start();
}

} // namespace veltrano
