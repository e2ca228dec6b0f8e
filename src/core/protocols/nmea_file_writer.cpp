// The generated NMEA file: opening, closing and writing the sentences.
#include "nmea_file_writer.h"

#include <algorithm>

#include "nmea_sentences.h"

namespace veltrano {

NmeaFileWriter::~NmeaFileWriter() {
    CloseNmeaFile();
}

bool NmeaFileWriter::OpenNmeaFile(const std::string& name) {
    CloseNmeaFile();
    File = std::fopen(name.c_str(), "wb");
    Sentences = 0;
    Failed = false;
    return File != nullptr;
}

bool NmeaFileWriter::CloseNmeaFile() {
    if (File == nullptr) return true;
    if (std::fclose(File) != 0) Failed = true;
    File = nullptr;
    return !Failed;
}

template <typename Decoder>
void NmeaFileWriter::Write(void (*append)(std::string&, const Decoder&), const Decoder& d) {
    if (File == nullptr) return;
    Text.clear();
    append(Text, d);
    Sentences += static_cast<uint64_t>(std::count(Text.begin(), Text.end(), '\n'));
    if (std::fwrite(Text.data(), 1, Text.size(), File) != Text.size()) Failed = true;
}

void NmeaFileWriter::WriteBinrGga(const BinrDecoder& d) {
    Write(&AppendBinrGga, d);
}
void NmeaFileWriter::WriteBinrRmc(const BinrDecoder& d) {
    Write(&AppendBinrRmc, d);
}
void NmeaFileWriter::WriteBinrGsa(const BinrDecoder& d) {
    Write(&AppendBinrGsa, d);
}
void NmeaFileWriter::WriteBinrRms(const BinrDecoder& d) {
    Write(&AppendBinrRms, d);
}
void NmeaFileWriter::WriteBinrGsv(const BinrDecoder& d) {
    Write(&AppendBinrGsv, d);
}
void NmeaFileWriter::WriteBinrVersion(const BinrDecoder& d) {
    Write(&AppendBinrVersion, d);
}
void NmeaFileWriter::WriteBinr2Gga(const Binr2Decoder& d) {
    Write(&AppendBinr2Gga, d);
}
void NmeaFileWriter::WriteBinr2Rmc(const Binr2Decoder& d) {
    Write(&AppendBinr2Rmc, d);
}
void NmeaFileWriter::WriteBinr2Gsa(const Binr2Decoder& d) {
    Write(&AppendBinr2Gsa, d);
}
void NmeaFileWriter::WriteBinr2Rms(const Binr2Decoder& d) {
    Write(&AppendBinr2Rms, d);
}
void NmeaFileWriter::WriteBinr2Gsv(const Binr2Decoder& d) {
    Write(&AppendBinr2Gsv, d);
}
void NmeaFileWriter::WriteBinr2Version(const Binr2Decoder& d) {
    Write(&AppendBinr2Version, d);
}

} // namespace veltrano
