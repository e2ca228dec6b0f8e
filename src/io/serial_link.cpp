// Serial port link on QSerialPort. The port lives on the main thread and its read notifier
// drives the reader, so every hand-over already runs there; a guard keeps hand-overs from
// nesting when a chunk handler runs the event loop or writes.
#include "io/serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QSerialPort>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#include "core/app/port_list_text.h"

namespace veltrano {

namespace {

std::optional<LineErrorCounts> ReadLineErrorCounts(QSerialPort* port) {
#ifdef __linux__
    serial_icounter_struct counts{};
    if (ioctl(port->handle(), TIOCGICOUNT, &counts) != 0) return std::nullopt;
    return LineErrorCounts{static_cast<uint32_t>(counts.frame),
                           static_cast<uint32_t>(counts.parity),
                           static_cast<uint32_t>(counts.overrun), static_cast<uint32_t>(counts.brk),
                           static_cast<uint32_t>(counts.buf_overrun)};
#else
    // No portable way to read the line-error counters: line errors go unreported.
    (void)port;
    return std::nullopt;
#endif
}

// Qt reports a port held by another program and one the user may not open alike; the
// device's own access rights tell them apart.
std::string OpenFailureOf(const QSerialPort& port, const std::string& path) {
    if (port.error() == QSerialPort::DeviceNotFoundError || ::access(path.c_str(), F_OK) != 0)
        return PortOpenFailureText(path, PortOpenFailure::Missing);
    if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
        return PortOpenFailureText(path, PortOpenFailure::NoPermission);
    if (port.error() == QSerialPort::PermissionError)
        return PortOpenFailureText(path, PortOpenFailure::Busy);
    return PortOpenFailureText(path, PortOpenFailure::Other, port.errorString().toStdString());
}

void Discard(QSerialPort* port) {
    // Queued calls bound to the port would otherwise outlive it and the link.
    QObject::disconnect(port, nullptr, nullptr, nullptr);
    QCoreApplication::removePostedEvents(port, QEvent::MetaCall);
    port->close();
}

} // namespace

uint64_t LineErrorEvents(const LineErrorCounts& before, const LineErrorCounts& after) {
    const auto rise = [](uint32_t from, uint32_t to) { return static_cast<uint64_t>(to - from); };
    return rise(before.Frame, after.Frame) + rise(before.Parity, after.Parity) +
           rise(before.Overrun, after.Overrun) + rise(before.Break, after.Break) +
           rise(before.BufferOverrun, after.BufferOverrun);
}

SerialLink::SerialLink(bool plainIoMode, ChunkHandler chunk, EventHandler lineError,
                       EventHandler portLost)
    : PlainIoMode(plainIoMode), Chunk(std::move(chunk)), LineError(std::move(lineError)),
      PortLost(std::move(portLost)) {}

SerialLink::~SerialLink() {
    if (!Port) return;
    Discard(Port);
    delete Port;
}

bool SerialLink::OpenPort(const std::string& name, int baud, bool oddParity, bool startReader) {
    ClosePort();
    OpenFailure.clear();
    if (name.empty() || baud <= 0) return false;
    QString path = QString::fromStdString(PortDevicePath(name));
    // QSerialPort would put "/dev/" in front of a relative path.
    if (!path.startsWith('/')) path = QFileInfo(path).absoluteFilePath();

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    // Opening takes the port's lock file and TIOCEXCL, so a port held elsewhere fails here.
    if (!port->open(QIODevice::ReadWrite)) {
        OpenFailure = OpenFailureOf(*port, path.toStdString());
        return false;
    }
    if (!port->setBaudRate(baud) || !port->setDataBits(QSerialPort::Data8) ||
        !port->setParity(oddParity ? QSerialPort::OddParity : QSerialPort::NoParity) ||
        !port->setStopBits(QSerialPort::OneStop) ||
        !port->setFlowControl(QSerialPort::NoFlowControl)) {
        port->close();
        return false;
    }
    // A pseudo-terminal has no modem lines; the port works all the same.
    if (!port->setDataTerminalReady(false)) port->clearError();
    if (!port->setRequestToSend(false)) port->clearError();
    port->clear(QSerialPort::AllDirections);

    Port = port.release();
    Reading = startReader;
    LastCounts = ReadLineErrorCounts(Port);
    QSerialPort* const opened = Port;
    if (startReader) {
        if (!ReadBuffer) ReadBuffer = std::make_unique<std::array<uint8_t, kReadBufferSize>>();
        QObject::connect(opened, &QSerialPort::readyRead, opened, [this] { DeliverPending(); });
    }
    // A vanished device reports these over and over while the port stays open.
    QObject::connect(opened, &QSerialPort::errorOccurred, opened,
                     [this, opened](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
                             return;
                         QMetaObject::invokeMethod(
                             opened, [this, opened] { PortFailed(opened); }, Qt::QueuedConnection);
                     });
    return true;
}

void SerialLink::ClosePort() {
    if (!Port) return;
    QSerialPort* const port = std::exchange(Port, nullptr);
    Reading = false;
    LastCounts.reset();
    Discard(port);
    // Not deleted at once: this may run inside the port's own signal.
    port->deleteLater();
}

int SerialLink::WritePort(const uint8_t* data, size_t length) {
    length = std::min(length, kWriteBufferSize);
    if (!Port || data == nullptr || length == 0) return 0;
    QSerialPort* const port = Port;
    const qint64 queued =
        port->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length));
    if (queued <= 0) return 0;
    // Waiting for the write also reads the port; those data wait until the write is done.
    Writing = true;
    QElapsedTimer clock;
    clock.start();
    while (port->bytesToWrite() > 0) {
        const qint64 left = kWriteTimeoutMs - clock.elapsed();
        if (left <= 0 || !port->waitForBytesWritten(static_cast<int>(left))) break;
    }
    Writing = false;
    if (Port != port) return 0;
    const bool late = port->bytesToWrite() > 0;
    // A command that goes out late could follow a later one: drop what is still queued.
    if (late) port->clear(QSerialPort::Output);
    if (Reading && port->bytesAvailable() > 0) ScheduleDelivery();
    return late ? 0 : static_cast<int>(queued);
}

bool SerialLink::SetPortBaud(int baud) {
    return Port && baud > 0 && Port->setBaudRate(baud);
}

bool SerialLink::Open(const LinkSettings& settings) {
    return OpenPort(settings.PortName, settings.Baud, settings.OddParity, true);
}

bool SerialLink::IsOpen() const {
    return Port && Port->isOpen();
}

bool SerialLink::Send(std::span<const uint8_t> bytes) {
    return !bytes.empty() &&
           WritePort(bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
}

void SerialLink::ScheduleDelivery() {
    if (!Port) return;
    QMetaObject::invokeMethod(
        Port, [this] { DeliverPending(); }, Qt::QueuedConnection);
}

void SerialLink::DeliverPending() {
    // A running hand-over loop picks the new data up when its chunk has been handled.
    if (Delivering || Writing || !Port || !Reading) return;
    QSerialPort* const port = Port;
    Delivering = true;
    for (;;) {
        const qint64 ready = port->bytesAvailable();
        size_t want = 0;
        if (PlainIoMode) {
            if (ready < static_cast<qint64>(kPlainBlock)) break;
            want = kPlainBlock;
        } else {
            if (ready <= 0) break;
            want = std::min(static_cast<size_t>(ready), kReadBufferSize);
        }
        const qint64 got =
            port->read(reinterpret_cast<char*>(ReadBuffer->data()), static_cast<qint64>(want));
        if (got <= 0) break;
        CheckLineErrors();
        if (Chunk) Chunk(ReadBuffer->data(), static_cast<size_t>(got));
        // Closed (and maybe another port opened) by the handler: this loop ends here.
        if (Port != port) break;
    }
    Delivering = false;
    if (Port && Port != port && Reading && Port->bytesAvailable() > 0) ScheduleDelivery();
}

void SerialLink::CheckLineErrors() {
    if (!Port || !LastCounts) return;
    const std::optional<LineErrorCounts> now = ReadLineErrorCounts(Port);
    if (!now) return;
    uint64_t events = LineErrorEvents(*LastCounts, *now);
    LastCounts = now;
    for (; events > 0 && LineError; --events)
        LineError();
}

void SerialLink::PortFailed(QSerialPort* port) {
    if (port != Port) return;
    // What arrived before the failure is handed over, in plain I/O mode the short rest too.
    if (Reading && !Delivering && !Writing && port->bytesAvailable() > 0) {
        Delivering = true;
        while (Port == port) {
            const qint64 got =
                port->read(reinterpret_cast<char*>(ReadBuffer->data()), kReadBufferSize);
            if (got <= 0) break;
            if (Chunk) Chunk(ReadBuffer->data(), static_cast<size_t>(got));
        }
        Delivering = false;
        if (Port != port) return;
    }
    ClosePort();
    if (PortLost) PortLost();
}

} // namespace veltrano
