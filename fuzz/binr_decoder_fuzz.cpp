// Fuzzes the BINR decoder and the NMEA sentences built from whatever it stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_sentences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder and the buffer are static, so the decoder's state runs on from one input into
    // the next, as in one long stream.
    static veltrano::BinrDecoder decoder;
    static std::string text;
    for (size_t i = 0; i < size; ++i) {
        const int id = decoder.FeedByte(data[i]);
        // FeedByte may answer only -1 or a byte-sized value. Anything else aborts, so the fuzzer
        // reports it.
        if (id < -1 || id > 255) std::abort();
        text.clear();
        // Each record id builds only the sentences that draw on what that record stores.
        if (id == 0x88) {
            veltrano::AppendBinrGga(text, decoder);
            veltrano::AppendBinrRmc(text, decoder);
            veltrano::AppendBinrGsa(text, decoder);
            veltrano::AppendBinrRms(text, decoder);
        } else if (id == 0x52) {
            veltrano::AppendBinrGsv(text, decoder);
        } else if (id == 0x70) {
            veltrano::AppendBinrVersion(text, decoder);
        }
        // After every byte, the interval must stay within 0 to 1000 ms, and both the satellite
        // list and the status list at 64 or fewer.
        if (decoder.IntervalMs() < 0 || decoder.IntervalMs() > 1000) std::abort();
        if (decoder.Satellites().Count > 64 || decoder.PvtStatus().Count > 64) std::abort();
    }
    return 0;
}
