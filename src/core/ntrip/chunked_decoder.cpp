// HTTP/1.1 chunked transfer decoding as a byte state machine.
#include "core/ntrip/chunked_decoder.h"

#include <algorithm>

namespace veltrano {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other byte so that the caller can
// branch on the sign.
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Switches to Failed and keeps the reason for Error(). Once Failed, every later Feed returns false
// at once through the Failed case.
bool ChunkedDecoder::Fail(const char* why) {
    Now = State::Failed;
    Problem = why;
    return false;
}

// Walks the bytes one at a time through the states, except in Data, which copies a whole run at
// once. The state lasts between calls, so a size line, a CR LF or a chunk's data may be split
// across pieces of any size. It returns true while the body is well formed, even before it ends.
bool ChunkedDecoder::Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t c = bytes[i];
        switch (Now) {
        case State::Size: {
            const int digit = HexValue(c);
            if (digit >= 0) {
                // Worked example: "1A" gives 0*16+1 = 1, then 1*16+10 = 26. Checking kMaxChunk
                // after each digit, together with the limit of eight digits, keeps Remaining far
                // from overflow; a ninth digit fails even when it is a leading zero.
                Remaining = Remaining * 16 + static_cast<uint64_t>(digit);
                if (++Digits > 8 || Remaining > kMaxChunk) return Fail("chunk too large");
            } else if (Digits == 0) {
                return Fail("chunk size missing");
            } else if (c == ';' || c == ' ' || c == '\t') {
                Now = State::Extension; // extensions carry nothing we use
            } else if (c == '\r') {
                Now = State::SizeLf;
            } else if (c == '\n') {
                return Fail("chunk size line not ended by CR LF");
            } else {
                return Fail("bad character in a chunk size");
            }
            // Counts the digits and the byte that ended them, so that the kMaxLine limit in
            // Extension covers the whole size line.
            ++LineSize;
            break;
        }
        case State::Extension:
            if (c == '\r') {
                Now = State::SizeLf;
            } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
                return Fail("control character in a chunk extension");
            } else if (++LineSize > kMaxLine) {
                return Fail("chunk size line too long");
            }
            break;
        case State::SizeLf:
            if (c != '\n') return Fail("chunk size line not ended by CR LF");
            // A chunk of size zero is the last one, so trailer lines follow instead of data.
            // Resetting LineSize matters because Trailer counts the same field.
            Now = Remaining == 0 ? State::Trailer : State::Data;
            Digits = 0;
            LineSize = 0;
            break;
        case State::Data: {
            // Copies as much of the chunk as this piece holds. For example, with Remaining 100 and
            // 40 bytes left, it takes 40 and stays in Data for the next call. `continue` skips the
            // `++i` because `i` has already moved past the run.
            const size_t take = static_cast<size_t>(
                std::min<uint64_t>(Remaining, static_cast<uint64_t>(bytes.size() - i)));
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes.begin() + static_cast<std::ptrdiff_t>(i + take));
            Remaining -= take;
            i += take;
            if (Remaining == 0) Now = State::DataCr;
            continue;
        }
        case State::DataCr:
            // The byte right after exactly Remaining data bytes must be the CR.
            if (c != '\r') return Fail("chunk data longer than its size");
            Now = State::DataLf;
            break;
        case State::DataLf:
            if (c != '\n') return Fail("chunk data not ended by CR LF");
            Now = State::Size;
            break;
        case State::Trailer:
            if (c == '\r') {
                Now = State::TrailerLf;
            } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
                return Fail("control character in a trailer");
            } else if (++LineSize > kMaxLine || ++TrailerSize > kMaxTrailer) {
                return Fail("trailer too long");
            }
            break;
        case State::TrailerLf:
            if (c != '\n') return Fail("trailer line not ended by CR LF");
            // LineSize is 0 only when the CR was the first byte of its line.
            Now = LineSize == 0 ? State::Done : State::Trailer; // an empty line ends the body
            LineSize = 0;
            break;
        case State::Done:
            // Any byte after the closing empty line fails, even a lone CR or LF.
            return Fail("data after the last chunk");
        case State::Failed:
            return false;
        }
        ++i;
    }
    return Now != State::Failed;
}

} // namespace veltrano
