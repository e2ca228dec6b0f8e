// The NMEA sentences written beside binary data, built from the BINR and BINR2 stores.
// Each function appends complete lines ("$...*XX\r\n") to `out`.
#pragma once

#include <optional>
#include <string>

namespace veltrano {

class BinrDecoder;
class Binr2Decoder;

// A GGA sentence from plain values, for a position that does not come from a decoder.
struct GgaFields {
    int Hours = 0, Minutes = 0;
    double Seconds = 0;
    double LatitudeDeg = 0, LongitudeDeg = 0;
    char Quality = '1';
    int Used = 0;
    double Hdop = 0;
    double Altitude = 0; // above mean sea level, metres
    std::optional<double> Geoid;
};
void AppendGgaSentence(std::string& out, const GgaFields& f);

void AppendBinrGga(std::string& out, const BinrDecoder& d);
void AppendBinrRmc(std::string& out, const BinrDecoder& d);
void AppendBinrGsa(std::string& out, const BinrDecoder& d);
void AppendBinrRms(std::string& out, const BinrDecoder& d);
void AppendBinrGsv(std::string& out, const BinrDecoder& d);
void AppendBinrVersion(std::string& out, const BinrDecoder& d);
// GGA, RMC, GSA and the RMS sentence of one solution.
void AppendBinrSolution(std::string& out, const BinrDecoder& d);

void AppendBinr2Gga(std::string& out, const Binr2Decoder& d);
void AppendBinr2Rmc(std::string& out, const Binr2Decoder& d);
void AppendBinr2Gsa(std::string& out, const Binr2Decoder& d);
void AppendBinr2Rms(std::string& out, const Binr2Decoder& d);
void AppendBinr2Gsv(std::string& out, const Binr2Decoder& d);
void AppendBinr2Version(std::string& out, const Binr2Decoder& d);
void AppendBinr2Solution(std::string& out, const Binr2Decoder& d);

} // namespace veltrano
