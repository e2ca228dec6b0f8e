// JSON members of the BINR and BINR2 records, in their wire units.
#include "record_json.h"

#include <string_view>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "json_writer.h"

namespace veltrano::cli {

namespace {

// Writes the first `count` elements as bare numbers with commas between them; for {3,7,9} with
// count 2 the array holds 3,7. Count is not checked against the array's size, so callers pass the
// record's Count or the array's fixed length. Separators come from Raw because the elements
// themselves are written with Raw.
template <typename Array>
void WriteArray(JsonWriter& json, std::string_view key, const Array& a, int count) {
    json.Key(key);
    json.BeginArray();
    for (int i = 0; i < count; ++i) {
        if (i > 0) json.Raw(",");
        json.Raw(std::to_string(a[static_cast<size_t>(i)]));
    }
    json.EndArray();
}

// Count comes first, then one object for each of the first Count items. The brace casts widen
// members to int or unsigned, picking the signed or unsigned Field overload; a narrowing
// conversion there would not compile. Elevation is the only signed member here.
void WriteBinrSatellites(JsonWriter& json, const BinrSatellites& list) {
    json.Field("Count", unsigned{list.Count});
    json.Key("Items");
    json.BeginArray();
    for (int i = 0; i < list.Count; ++i) {
        const BinrSatellite& s = list.Items[static_cast<size_t>(i)];
        json.BeginObject();
        json.Field("System", unsigned{s.System});
        json.Field("Number", unsigned{s.Number});
        json.Field("Elevation", int{s.Elevation});
        json.Field("Azimuth", unsigned{s.Azimuth});
        json.Field("Snr", unsigned{s.Snr});
        json.EndObject();
    }
    json.EndArray();
}

// Items are limited to Count, but every entry of a satellite's Further list is written, and an
// empty list gives an empty array.
void WriteBinr2Satellites(JsonWriter& json, const Binr2Satellites& list) {
    json.Field("Count", unsigned{list.Count});
    json.Key("Items");
    json.BeginArray();
    for (int i = 0; i < list.Count; ++i) {
        const Binr2Satellite& s = list.Items[static_cast<size_t>(i)];
        json.BeginObject();
        json.Field("SignalType", unsigned{s.SignalType});
        json.Field("Number", unsigned{s.Number});
        json.Field("Elevation", unsigned{s.Elevation});
        json.Field("Azimuth", unsigned{s.Azimuth});
        json.Field("Snr", unsigned{s.Snr});
        json.Key("Further");
        json.BeginArray();
        for (const Binr2Signal& g : s.Further) {
            json.BeginObject();
            json.Field("SignalType", unsigned{g.SignalType});
            json.Field("Snr", unsigned{g.Snr});
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

} // namespace

// `id` chooses which of the decoder's latest records is read. "record" names it first, then its
// members follow in wire units; an unknown id adds nothing to the line. The date and interval come
// from the decoder, not from the PVT record.
void WriteBinrRecord(JsonWriter& json, int id, const BinrDecoder& d) {
    switch (id) {
    case kBinrPvtMessage: {
        const BinrPvt& p = d.Pvt();
        json.Field("record", std::string_view("BinrPvt"));
        json.Field("Latitude", p.Latitude);
        json.Field("Longitude", p.Longitude);
        json.Field("Height", p.Height);
        json.Field("RmsError", p.RmsError);
        json.Field("TimeOfWeek", p.TimeOfWeek);
        json.Field("Week", int{p.Week});
        json.Field("VelNorth", p.VelNorth);
        json.Field("VelEast", p.VelEast);
        json.Field("VelUp", p.VelUp);
        json.Field("Status", unsigned{p.Status});
        json.Field("Year", unsigned{d.Year()});
        json.Field("Month", unsigned{d.Month()});
        json.Field("Day", unsigned{d.Day()});
        json.Field("IntervalMs", d.IntervalMs());
        break;
    }
    case kBinrHeadingMessage: {
        const BinrHeading& h = d.Heading();
        json.Field("record", std::string_view("BinrHeading"));
        json.Field("Heading", h.Heading);
        json.Field("Pitch", h.Pitch);
        json.Field("HeadingStatus", unsigned{h.HeadingStatus});
        break;
    }
    case kBinrDopMessage: {
        const BinrDop& p = d.Dop();
        json.Field("record", std::string_view("BinrDop"));
        json.Field("GpsUsed", unsigned{p.GpsUsed});
        json.Field("GlonassUsed", unsigned{p.GlonassUsed});
        json.Field("Hdop", p.Hdop);
        json.Field("Vdop", p.Vdop);
        break;
    }
    case kBinrVersionMessage:
        json.Field("record", std::string_view("BinrVersion"));
        // string_view from data() stops at the first NUL, so the text array must hold a
        // terminator.
        json.Field("VersionText", std::string_view(d.Version().VersionText.data()));
        break;
    case kBinrPvtStatusMessage: {
        const BinrPvtStatus& s = d.PvtStatus();
        json.Field("record", std::string_view("BinrPvtStatus"));
        json.Field("PvtFlags", unsigned{s.PvtFlags});
        json.Field("SystemFlags", unsigned{s.SystemFlags});
        json.Field("MaskFlags", unsigned{s.MaskFlags});
        json.Field("GpsUsedMask", unsigned{s.GpsUsedMask});
        json.Field("GlonassUsedMask", unsigned{s.GlonassUsedMask});
        json.Field("GalileoUsedMask", unsigned{s.GalileoUsedMask});
        json.Field("Count", unsigned{s.Count});
        // Both bad-satellite arrays are cut to the record's Count, the same count written just
        // above.
        WriteArray(json, "BadSatId", s.BadSatId, s.Count);
        WriteArray(json, "BadSatValue", s.BadSatValue, s.Count);
        break;
    }
    case kBinrSatellitesMessage:
        json.Field("record", std::string_view("BinrSatellites"));
        WriteBinrSatellites(json, d.Satellites());
        break;
    default:
        break;
    }
}

// Works like WriteBinrRecord for BINR2 ids, and an unknown id likewise adds nothing.
void WriteBinr2Record(JsonWriter& json, int id, const Binr2Decoder& d) {
    switch (id) {
    case kBinr2ReplyMessage:
        json.Field("record", std::string_view("Binr2Reply"));
        json.Field("ReplyCode", unsigned{d.Reply().ReplyCode});
        break;
    case kBinr2PvtMessage: {
        const Binr2Pvt& p = d.Pvt();
        json.Field("record", std::string_view("Binr2Pvt"));
        json.Field("TimeOfWeek", p.TimeOfWeek);
        json.Field("Latitude", p.Latitude);
        json.Field("Longitude", p.Longitude);
        json.Field("Height", p.Height);
        json.Field("GeoidSeparation", int{p.GeoidSeparation});
        json.Field("RmsLat", unsigned{p.RmsLat});
        json.Field("RmsLon", unsigned{p.RmsLon});
        json.Field("VelNorth", p.VelNorth);
        json.Field("VelEast", p.VelEast);
        json.Field("VelUp", p.VelUp);
        json.Field("Hdop", unsigned{p.Hdop});
        json.Field("Vdop", unsigned{p.Vdop});
        json.Field("Status", unsigned{p.Status});
        json.Field("GpsUsed", unsigned{p.GpsUsed});
        json.Field("GlonassUsed", unsigned{p.GlonassUsed});
        json.Field("GalileoUsed", unsigned{p.GalileoUsed});
        json.Field("BeidouUsed", unsigned{p.BeidouUsed});
        json.Field("ExtFlags", unsigned{p.ExtFlags});
        // Fine is written whole, at its array's size.
        WriteArray(json, "Fine", p.Fine, static_cast<int>(p.Fine.size()));
        json.Field("DiffAge", unsigned{p.DiffAge});
        json.Field("IntervalMs", d.IntervalMs());
        break;
    }
    case kBinr2SatMasksMessage: {
        const Binr2SatMasks& m = d.SatMasks();
        json.Field("record", std::string_view("Binr2SatMasks"));
        json.Field("UsedFlags", unsigned{m.UsedFlags});
        json.Field("BadFlags", unsigned{m.BadFlags});
        json.Field("GlonassUsedMask", unsigned{m.GlonassUsedMask});
        json.Field("GlonassBadMask", unsigned{m.GlonassBadMask});
        json.Field("GpsUsedMask", unsigned{m.GpsUsedMask});
        json.Field("GpsBadMask", unsigned{m.GpsBadMask});
        // The Galileo masks have two elements each, so they are written as arrays of two rather
        // than as single numbers.
        WriteArray(json, "GalileoUsedMask", m.GalileoUsedMask, 2);
        WriteArray(json, "GalileoBadMask", m.GalileoBadMask, 2);
        json.Field("BeidouUsedMask", unsigned{m.BeidouUsedMask});
        json.Field("BeidouBadMask", unsigned{m.BeidouBadMask});
        break;
    }
    case kBinr2SatellitesMessage:
        json.Field("record", std::string_view("Binr2Satellites"));
        WriteBinr2Satellites(json, d.Satellites());
        break;
    case kBinr2TimeMessage: {
        const Binr2Time& t = d.Time();
        json.Field("record", std::string_view("Binr2Time"));
        json.Field("TimeValid", unsigned{t.TimeValid});
        json.Field("Year", unsigned{t.Year});
        json.Field("Month", unsigned{t.Month});
        json.Field("Day", unsigned{t.Day});
        json.Field("Hour", unsigned{t.Hour});
        json.Field("Minute", unsigned{t.Minute});
        json.Field("Second", unsigned{t.Second});
        json.Field("Millisecond", unsigned{t.Millisecond});
        break;
    }
    case kBinr2VersionMessage: {
        const Binr2Version& v = d.Version();
        json.Field("record", std::string_view("Binr2Version"));
        // Each text is read up to its first NUL, so every array must hold a terminator.
        json.Field("DeviceName", std::string_view(v.DeviceName.data()));
        json.Field("VersionMajor", std::string_view(v.VersionMajor.data()));
        json.Field("VersionMinor", std::string_view(v.VersionMinor.data()));
        json.Field("BuildText", std::string_view(v.BuildText.data()));
        break;
    }
    default:
        break;
    }
}

} // namespace veltrano::cli
