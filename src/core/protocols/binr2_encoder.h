// Payloads (message ID first) of BINR2 records as a receiver sends them.
#pragma once

#include <cstdint>
#include <optional>

#include "core/protocols/binr2_records.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {

Bytes EncodeBinr2Reply(const Binr2Reply& reply); // 0x80
// 0x90: 59 body bytes; with ExtFlags non-zero the extension follows (Fine, DiffAge as flagged).
Bytes EncodeBinr2Pvt(const Binr2Pvt& pvt);
// 0xA1: the optional time first, then the flags and the masks the flags name.
Bytes EncodeBinr2SatMasks(const Binr2SatMasks& masks, std::optional<int32_t> time);
// 0xA0: a primary record per satellite, followed by a further-signals record when it has any.
Bytes EncodeBinr2Satellites(const Binr2Satellites& list);
Bytes EncodeBinr2Time(const Binr2Time& time);          // 0xB5
Bytes EncodeBinr2Version(const Binr2Version& version); // 0xC0, 64 body bytes

} // namespace veltrano
