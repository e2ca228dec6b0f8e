// Fuzzes the BINR2 decoder and the NMEA sentences built from whatever it stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/nmea_sentences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder and the buffer are static, so the decoder's state runs on from one input into
    // the next, as in one long stream.
    static veltrano::Binr2Decoder decoder;
    static std::string text;
    for (size_t i = 0; i < size; ++i) {
        const int id = decoder.FeedByte(data[i]);
        // FeedByte may answer only -1 or a byte-sized value. Anything else aborts, so the fuzzer
        // reports it.
        if (id < -1 || id > 255) std::abort();
        text.clear();
        // Each record id builds only the sentences that draw on what that record stores.
        if (id == 0xB5) {
            veltrano::AppendBinr2Gga(text, decoder);
            veltrano::AppendBinr2Rmc(text, decoder);
            veltrano::AppendBinr2Gsa(text, decoder);
            veltrano::AppendBinr2Rms(text, decoder);
        } else if (id == 0xA0) {
            veltrano::AppendBinr2Gsv(text, decoder);
        } else if (id == 0xC0) {
            veltrano::AppendBinr2Version(text, decoder);
        }
        // After every byte, the stored interval must stay within 0 to 1000 ms and the satellite
        // list at 64 or fewer.
        if (decoder.IntervalMs() < 0 || decoder.IntervalMs() > 1000) std::abort();
        if (decoder.Satellites().Count > 64) std::abort();
    }
    return 0;
}
