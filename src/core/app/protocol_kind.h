// The receiver protocol in force; the value is also the index in the protocol selector.
#pragma once

namespace veltrano {

enum ProtocolKind : int { kProtocolNmea = 0, kProtocolBinr = 1, kProtocolBinr2 = 2 };

} // namespace veltrano
