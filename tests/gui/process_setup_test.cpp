// The program's process settings: under a user locale that writes decimal commas (which the
// application object adopts), the NMEA sentences it writes keep their decimal points.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/nmea_sentences.h"
#include "gui/app/process_setup.h"
#include "gui_test_support.h"

namespace veltrano {
namespace {

std::string GgaOfDemo() {
    Binr2Decoder decoder;
    for (const uint8_t b : test::SampleHead("demo.b2", 20000))
        decoder.FeedByte(b);
    std::string gga;
    AppendBinr2Gga(gga, decoder);
    return gga;
}

TEST(ProcessSetupTest, NmeaSentencesKeepTheirDecimalPointUnderACommaLocale) {
    const std::string plain = GgaOfDemo();
    ASSERT_NE(plain.find('.'), std::string::npos) << plain;
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
    const std::string adopted = GgaOfDemo(); // what the user's locale alone would give
    SettleProcess();
    const std::string settled = GgaOfDemo();
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(adopted, plain); // the locale does matter...
    EXPECT_EQ(settled, plain); // ...and the settled process writes what a C program does
}

} // namespace
} // namespace veltrano
