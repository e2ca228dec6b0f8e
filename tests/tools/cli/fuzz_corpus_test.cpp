// The inputs the fuzz targets kept (fuzz/corpus), replayed: the pipeline's through the pipeline
// with its panels and the stats document, the network parsers' through their checks. An input
// that once broke a run stays a case here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/pipeline.h"
#include "json_writer.h"
#include "network_checks.h"
#include "pipeline_input.h"
#include "stats_json.h"
#include "support/json_check.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

std::vector<std::filesystem::path> CorpusFiles(std::initializer_list<const char*> targets) {
    std::vector<std::filesystem::path> files;
    for (const char* target : targets) {
        const std::filesystem::path dir = std::filesystem::path(VELTRANO_FUZZ_CORPUS) / target;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The stats document of a pipeline, as `veltrano-cli stats` prints it.
std::string StatsDocument(Pipeline& pipe) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return {};
    {
        cli::JsonWriter json(out);
        cli::WritePanels(json, pipe);
    }
    std::fclose(out);
    std::string document(text, length);
    std::free(text);
    return document;
}

// One test for the whole corpus: hundreds of small inputs, each too quick for a process of its own.
TEST(FuzzCorpus, EveryInputRunsThroughThePanelsAndPrintsValidJson) {
    const std::vector<std::filesystem::path> files =
        CorpusFiles({"pipeline_fuzz", "stats_json_fuzz"});
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string input = test::ReadInputFile(file);
        auto pipe = std::make_unique<Pipeline>();
        fuzz::RunPipeline(*pipe, reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_LE(pipe->TimeMarks().Points.size(), TimeMarkState::kMaxPoints);
        const std::string document = StatsDocument(*pipe);
        EXPECT_TRUE(test::JsonCheck::IsValid(document)) << document;
    }
}

TEST(FuzzCorpus, NetworkParsersHoldForEveryKeptInput) {
    const struct {
        const char* Target;
        std::string (*Check)(const uint8_t*, size_t);
    } kTargets[] = {
        {"caster_answer_fuzz", fuzz::CheckCasterAnswerHead},
        {"caster_request_fuzz", fuzz::CheckCasterRequest},
        {"chunked_body_fuzz", fuzz::CheckChunkedBody},
        {"sourcetable_fuzz", fuzz::CheckSourcetable},
        {"rtcm3_scanner_fuzz", fuzz::CheckRtcm3Scanner},
    };
    for (const auto& target : kTargets) {
        const std::vector<std::filesystem::path> files = CorpusFiles({target.Target});
        EXPECT_FALSE(files.empty()) << target.Target;
        for (const std::filesystem::path& file : files) {
            const std::string input = test::ReadInputFile(file);
            EXPECT_EQ(target.Check(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
                      "")
                << file.string();
        }
    }
}

} // namespace
} // namespace veltrano
