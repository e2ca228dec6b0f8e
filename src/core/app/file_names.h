// Names of the files the program plays, records and generates.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/protocol_kind.h"

namespace veltrano {

// Protocol of a file to play, from the first of ".nme"/".NME", ".b2"/".B2", ".dat"/".DAT"
// found anywhere in the name (case-sensitive); std::nullopt when none is.
std::optional<ProtocolKind> ProtocolFromFileName(std::string_view bareName);

// Name of the NMEA file generated beside a binary run: the file name up to its extension (its
// first dot after a hidden file's leading dots; dots in folders do not count) followed by ".nme"
// ("a.b.dat" -> "a.nme", "../rec.d/y.b2" -> "../rec.d/y.nme"); a name without one gets ".nme"
// appended.
std::string GeneratedNmeaFileName(std::string_view name);

// The NMEA file generated beside a run of `source` (the played or the record file, both
// relative to the current folder): GeneratedNmeaFileName, or, where that would be `source`
// itself (the same name, or the same file under another name), the same with "_nmea" before
// its extension ("rec.nme" -> "rec_nmea.nme"), so the run never overwrites its own data.
std::string NmeaFileNameBeside(std::string_view source);

// Record file name: "_YYYYMMDD_hhmmss" of `now` (local time) inserted into the file name before
// its extension (as GeneratedNmeaFileName finds it), replacing a stamp of the current century
// already there; at the end of a name without one. Folders in the path stay as they are.
std::string StampRecordFileName(std::string_view name, const std::tm& now);

} // namespace veltrano
