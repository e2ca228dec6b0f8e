// The named fields of a decoded BINR or BINR2 record as JSON members.
#pragma once

namespace veltrano {
class BinrDecoder;
class Binr2Decoder;
} // namespace veltrano

namespace veltrano::cli {

class JsonWriter;

// Adds "record" and the record's fields for a message ID the store keeps; nothing otherwise.
void WriteBinrRecord(JsonWriter& json, int id, const BinrDecoder& d);
void WriteBinr2Record(JsonWriter& json, int id, const Binr2Decoder& d);

} // namespace veltrano::cli
