// Helpers of the widget tests: waiting on the event loop, temporary folders, file bytes.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/frame_form.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"

namespace veltrano::test {

// Runs the event loop until `done` holds or `timeoutMs` passed; returns `done()`.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Selects the port list's TCP entry for a server on 127.0.0.1:`port`; no serial port is listed.
inline void SelectTcpEntry(TMainForm& main, uint16_t port) {
    main.TcpHost = "127.0.0.1";
    main.TcpPort = std::to_string(port);
    main.ListSerialPorts = [] { return std::vector<SerialPortDescription>{}; };
    main.PortComboBoxDropDown();
    main.PortComboBox->setCurrentIndex(0);
}

// Bytes through the run's dispatcher of `protocol` onto the windows, with the panel boxes as
// they are.
inline void Dispatch(Veltrano& owner, ProtocolKind protocol, std::string_view bytes) {
    owner.MainForm->TakePanelSwitches();
    // A byte at a time: a synchronisation that ends inside leaves the rest to the new state.
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        owner.Run->Dispatch(protocol, std::span(&b, 1));
    }
}

// A dialog shown for the first time marks itself as opened and stands centred on the main
// window (left hidden by the caller, so no settings file is read or written).
inline void ExpectOpensCentredAndMarked(TFrameForm& form, const QWidget& main) {
    ASSERT_EQ(form.Tag, 0);
    form.show();
    EXPECT_EQ(form.Tag, 1);
    const QPoint offset = form.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
    form.close();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> SampleHead(const char* name, size_t length) {
    std::vector<uint8_t> bytes = ReadBytes(std::string(VELTRANO_SAMPLES) + "/" + name);
    if (bytes.size() > length) bytes.resize(length);
    return bytes;
}

} // namespace veltrano::test
