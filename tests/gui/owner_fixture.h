// Test fixture: a program owner in a temporary current folder, with a fixed recording clock and,
// on request, a stand-in link.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_link.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"
#include "gui_test_support.h"
#include "support/make_time.h"

namespace veltrano::test {

class OwnerTest : public testing::Test {
protected:
    // The stamp of every record file name under this clock.
    static constexpr const char* kStamp = "_20171023_101507";

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        QDir::setCurrent(Dir.path());
        Owner = std::make_unique<Veltrano>();
        Main = Owner->MainForm.get();
        Owner->Clock = [] { return MakeTime(2017, 10, 23, 10, 15, 7); };
    }
    void TearDown() override { Owner.reset(); }

    // The owner's link is replaced by one that opens when told to.
    FakeLink& UseFakeLink() {
        auto link = std::make_unique<FakeLink>();
        FakeLink& fake = *link;
        Owner->Run->UseLink(std::move(link));
        return fake;
    }
    // Chosen while the port entry is "NONE", so no switch command goes out.
    void SelectProtocol(ProtocolKind protocol) {
        Main->ProtComboBox->setCurrentIndex(protocol);
        Main->ProtComboBoxChange();
    }
    std::string Path(const QString& name) const { return Dir.filePath(name).toStdString(); }
    bool WaitForStop(int timeoutMs = 20000) {
        return RunUntil(
            [&] {
                return Owner->Run->State() == ActionState::Stop && !Owner->Run->PlaybackRunning();
            },
            timeoutMs);
    }
    void Feed(const std::vector<uint8_t>& bytes, size_t chunk) {
        for (size_t at = 0; at < bytes.size(); at += chunk)
            Owner->Run->Incoming(bytes.data() + at, std::min(chunk, bytes.size() - at));
    }

    QTemporaryDir Dir;
    std::unique_ptr<Veltrano> Owner;
    TMainForm* Main = nullptr;
};

inline std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace veltrano::test
