// The program's process settings: under a user locale that writes decimal commas (which the
// application object adopts), the NMEA sentences keep their decimal points, and so do the
// printf-style texts once the process is settled.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/panels/panel_text.h"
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
    const std::string adopted = GgaOfDemo();               // the sentences never ask the locale
    const std::string commaText = FormatText("%.1f", 0.5); // printf-style texts do...
    SettleProcess();
    const std::string settledText = FormatText("%.1f", 0.5);
    const std::string settled = GgaOfDemo();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(adopted, plain);
    EXPECT_EQ(settled, plain);
    EXPECT_EQ(commaText, "0,5");
    EXPECT_EQ(settledText, "0.5"); // ...until the process is settled
}

} // namespace
} // namespace veltrano
