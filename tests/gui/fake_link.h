// Test helper: a receiver link that opens when told to and keeps what was sent.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/receiver_link.h"

namespace veltrano::test {

class FakeLink : public ReceiverLink {
public:
    bool Open(const LinkSettings& settings) override {
        Opened = settings;
        IsOpenNow = OpenSucceeds;
        return IsOpenNow;
    }
    void Close() override { IsOpenNow = false; }
    bool IsOpen() const override { return IsOpenNow; }
    bool Send(std::span<const uint8_t> bytes) override {
        Sent.emplace_back(bytes.begin(), bytes.end());
        return true;
    }

    bool OpenSucceeds = true;
    bool IsOpenNow = false;
    LinkSettings Opened;
    std::vector<std::vector<uint8_t>> Sent;
};

} // namespace veltrano::test
