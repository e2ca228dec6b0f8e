// What must hold for any bytes a peer sends to the network parsers: caster answer heads, caster
// requests, chunked bodies, sourcetables, the RTCM 3 scanner and what the caster's table learns
// from it. Each check answers "" when the input was handled as it must be, else what went wrong;
// the fuzz targets abort on it and the test suite replays their corpora through the same checks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ntrip/caster_protocol.h"
#include "core/ntrip/chunked_decoder.h"
#include "core/ntrip/ntrip_request.h"
#include "core/ntrip/ntrip_response.h"
#include "core/ntrip/sourcetable.h"
#include "core/ntrip/stream_survey.h"
#include "core/rtcm/rtcm3.h"

namespace veltrano::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Piece sizes for feeding in parts, taken from the input's first byte: 1 ... 16 bytes, then
// the same again.
inline size_t PieceSize(const uint8_t* data, size_t size, size_t index) {
    const unsigned seed = size > 0 ? data[0] : 0;
    return 1 + ((seed >> (index % 4)) + index) % 16;
}

// The head of a caster's answer: read as it arrives, it never waits past the head limit, the
// head it found lies inside what came, and the same bytes give the same answer when the head
// alone has come.
inline std::string CheckCasterAnswerHead(const uint8_t* data, size_t size) {
    const std::string_view text = Text(data, size);
    for (const bool wantTable : {false, true}) {
        const std::optional<NtripResponse> r = ParseNtripResponseHead(text, wantTable);
        if (!r) {
            if (size > kMaxNtripHead) return "no answer past the head limit";
            continue;
        }
        if (r->HeadSize > size) return "the head ends past the bytes received";
        if (r->Kind == NtripReplyKind::Failed && r->Error.empty()) return "a failure without words";
        if (r->HeadSize == 0) continue;
        const std::optional<NtripResponse> head =
            ParseNtripResponseHead(text.substr(0, r->HeadSize), wantTable);
        if (!head || head->Kind != r->Kind || head->Status != r->Status ||
            head->Chunked != r->Chunked || head->HeadSize != r->HeadSize || head->Error != r->Error)
            return "the head alone reads differently";
    }
    // The same bytes and then a close: a verdict only for a whole line, and then a final one
    // with words.
    for (const bool wantTable : {false, true}) {
        const std::optional<NtripResponse> r = NtripRefusalAtClose(text, wantTable);
        if (!r) continue;
        if (text.find('\n') == std::string_view::npos) return "a verdict without a whole line";
        if (!r->Final() || r->Error.empty()) return "a refusal at the close that is not final";
    }
    return {};
}

// A client's request to our caster: never waits past the head limit, and one that is served
// names a mountpoint our client would accept (or none, for the sourcetable).
inline std::string CheckCasterRequest(const uint8_t* data, size_t size) {
    const std::string_view text = Text(data, size);
    const std::optional<CasterRequest> r = ParseCasterRequest(text);
    if (!r) return size > kMaxCasterRequestHead ? "no answer past the head limit" : "";
    if (r->HeadSize > size) return "the head ends past the bytes received";
    if (!r->Error.empty()) return {};
    if (r->HeadSize == 0) return "a request without a head";
    if (!r->Mountpoint.empty() && !CheckNtripMountpoint(r->Mountpoint).empty())
        return "a malformed mountpoint was served";
    if (!r->HasAuthorization && (!r->User.empty() || !r->Password.empty()))
        return "credentials without an authorization";
    if (r->User.find(':') != std::string::npos) return "a user name holding ':'";
    const std::optional<CasterRequest> head = ParseCasterRequest(text.substr(0, r->HeadSize));
    if (!head || head->Mountpoint != r->Mountpoint || head->Version != r->Version ||
        head->User != r->User || head->Password != r->Password || !head->Error.empty())
        return "the head alone reads differently";
    return {};
}

// A chunked body gives the same data, end and error fed at once or in small pieces, and never
// more data than bytes came.
inline std::string CheckChunkedBody(const uint8_t* data, size_t size) {
    ChunkedDecoder whole;
    std::vector<uint8_t> all;
    const bool ok = whole.Feed({data, size}, all);
    if (ok == whole.Failed()) return "Feed's result and Failed() disagree";
    if (whole.Failed() && whole.Error().empty()) return "a failure without words";
    if (all.size() > size) return "more data than bytes came";

    ChunkedDecoder pieces;
    std::vector<uint8_t> parts;
    size_t at = 0;
    for (size_t i = 0; at < size; ++i) {
        const size_t n = std::min(PieceSize(data, size, i), size - at);
        const bool fed = pieces.Feed({data + at, n}, parts);
        at += n;
        if (!fed) break;
    }
    if (parts != all || pieces.Failed() != whole.Failed() ||
        pieces.Finished() != whole.Finished() || pieces.Error() != whole.Error())
        return "pieces read differently from the whole";
    return {};
}

// A sourcetable: every stream has a mountpoint, a position is a place on the Earth, and the
// window's rows (sorted by distance from a rover the input chooses) list every stream once.
inline std::string CheckSourcetable(const uint8_t* data, size_t size) {
    const Sourcetable table = ParseSourcetable(Text(data, size));
    for (const SourcetableStream& s : table.Streams) {
        if (s.Mountpoint.empty()) return "a stream without a mountpoint";
        if (s.HasPosition &&
            !(std::fabs(s.Latitude) <= 90 && s.Longitude >= -180 && s.Longitude <= 360))
            return "a position off the Earth: " + s.Mountpoint;
    }
    const RoverDegrees rover{size > 0 ? data[0] * 0.7 - 89.0 : 0.0,
                             size > 1 ? data[1] * 1.4 - 179.0 : 0.0};
    for (const std::optional<RoverDegrees>& from : {std::optional<RoverDegrees>(), {rover}}) {
        const std::vector<SourcetableRow> rows = SourcetableRows(table, from);
        if (rows.size() != table.Streams.size()) return "rows and streams differ in number";
        std::vector<std::string> listed, streams;
        for (const SourcetableRow& row : rows) {
            listed.push_back(row.Mountpoint);
            if (row.Position.size() > 32 || row.Distance.size() > 16)
                return "an overlong position or distance: " + row.Position + " " + row.Distance;
        }
        for (const SourcetableStream& s : table.Streams)
            streams.push_back(s.Mountpoint);
        std::sort(listed.begin(), listed.end());
        std::sort(streams.begin(), streams.end());
        if (listed != streams) return "the rows do not list every stream once";
    }
    return {};
}

// The RTCM 3 scanner finds the same frames fed at once or in pieces; each frame lies where it
// says, within a frame's limits, and a good CRC is a true one.
inline std::string CheckRtcm3Scanner(const uint8_t* data, size_t size) {
    struct Found {
        uint64_t Offset;
        uint16_t Type;
        uint16_t Length;
        bool Good;
        std::vector<uint8_t> Payload;
        bool operator==(const Found&) const = default;
    };
    std::string problem;
    const auto collect = [&](std::vector<Found>& into) {
        return [&into, &problem, data, size](const Rtcm3Frame& f) {
            const uint64_t end = f.Offset + kRtcm3HeaderSize + f.Length + kRtcm3CrcSize;
            if (f.Length > kRtcm3MaxPayload || f.Payload.size() != f.Length || end > size) {
                problem = "a frame outside its limits or the input";
                return;
            }
            if (!into.empty() && f.Offset <= into.back().Offset) problem = "frames out of order";
            const std::span<const uint8_t> frame(data + f.Offset, kRtcm3HeaderSize + f.Length);
            if (data[f.Offset] != kRtcm3Preamble) problem = "a frame without its preamble";
            if (!std::equal(f.Payload.begin(), f.Payload.end(), frame.begin() + kRtcm3HeaderSize))
                problem = "a payload that is not the input's";
            const uint8_t* crc = frame.data() + frame.size();
            const uint32_t stated = (uint32_t{crc[0]} << 16) | (uint32_t{crc[1]} << 8) | crc[2];
            if (f.CrcGood != (Crc24q(frame) == stated)) problem = "a wrong CRC verdict";
            into.push_back({f.Offset, f.MessageType, f.Length, f.CrcGood,
                            std::vector<uint8_t>(f.Payload.begin(), f.Payload.end())});
        };
    };
    std::vector<Found> whole, pieces;
    Rtcm3Scanner once;
    once.Feed({data, size}, collect(whole));
    Rtcm3Scanner parts;
    for (size_t at = 0, i = 0; at < size; ++i) {
        const size_t n = std::min(PieceSize(data, size, i), size - at);
        parts.Feed({data + at, n}, collect(pieces));
        at += n;
    }
    if (!problem.empty()) return problem;
    if (whole != pieces) return "pieces give other frames than the whole";
    // The caster's table learns the same from the stream in any pieces, and places a station
    // only on the Earth.
    StreamSurvey surveyWhole("NMEA"), surveyParts("NMEA");
    surveyWhole.Feed({data, size});
    for (size_t at = 0, i = 0; at < size; ++i) {
        const size_t n = std::min(PieceSize(data, size, i), size - at);
        surveyParts.Feed({data + at, n});
        at += n;
    }
    CasterStream a, b;
    surveyWhole.Describe(a);
    surveyParts.Describe(b);
    if (a.Format != b.Format || a.FormatDetails != b.FormatDetails ||
        a.HasPosition != b.HasPosition || a.Latitude != b.Latitude || a.Longitude != b.Longitude)
        return "the caster's table reads pieces differently";
    if (a.HasPosition && !(std::fabs(a.Latitude) <= 90 && std::fabs(a.Longitude) <= 180))
        return "a station off the Earth";
    return {};
}

} // namespace veltrano::fuzz
