// Message bodies of BINR records as a receiver sends them (the simulator and tests use them).
#pragma once

#include <string_view>

#include "core/protocols/binr_records.h"
#include "core/protocols/frame_builder.h"

namespace veltrano {

Bytes EncodeBinrPvt(const BinrPvt& pvt);                // 0x88, 69 bytes
Bytes EncodeBinrHeading(const BinrHeading& heading);    // 0x89, 35 bytes
Bytes EncodeBinrDop(const BinrDop& dop);                // 0x60, 10 bytes
Bytes EncodeBinrVersion(std::string_view text);         // 0x70, 76 bytes
Bytes EncodeBinrPvtStatus(const BinrPvtStatus& status); // 0x93, 16 + 5n bytes
Bytes EncodeBinrSatellites(const BinrSatellites& list); // 0x52, 7n bytes

} // namespace veltrano
