// NmeaFileWriter: the NMEA text file written beside binary playback or recording.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace veltrano {

class BinrDecoder;
class Binr2Decoder;

class NmeaFileWriter {
public:
    NmeaFileWriter() = default;
    NmeaFileWriter(const NmeaFileWriter&) = delete;
    NmeaFileWriter& operator=(const NmeaFileWriter&) = delete;
    ~NmeaFileWriter();

    // Opens (truncating) the file; false when it cannot be opened. An open file is closed first.
    bool OpenNmeaFile(const std::string& name);
    // Closes the file if one is open; returns false when buffered sentences could not be written.
    bool CloseNmeaFile();
    bool IsOpen() const { return File != nullptr; }

    // Each writer appends its sentences; nothing happens while no file is open.
    void WriteBinrGga(const BinrDecoder& d);
    void WriteBinrRmc(const BinrDecoder& d);
    void WriteBinrGsa(const BinrDecoder& d);
    void WriteBinrRms(const BinrDecoder& d);
    void WriteBinrGsv(const BinrDecoder& d);
    void WriteBinrVersion(const BinrDecoder& d);
    void WriteBinr2Gga(const Binr2Decoder& d);
    void WriteBinr2Rmc(const Binr2Decoder& d);
    void WriteBinr2Gsa(const Binr2Decoder& d);
    void WriteBinr2Rms(const Binr2Decoder& d);
    void WriteBinr2Gsv(const Binr2Decoder& d);
    void WriteBinr2Version(const Binr2Decoder& d);

    uint64_t SentencesWritten() const { return Sentences; }
    // True once a write failed since the file was opened (a full disk, say).
    bool WriteFailed() const { return Failed; }

private:
    template <typename Decoder>
    void Write(void (*append)(std::string&, const Decoder&), const Decoder& d);

    std::FILE* File = nullptr;
    std::string Text;
    uint64_t Sentences = 0;
    bool Failed = false;
};

} // namespace veltrano
