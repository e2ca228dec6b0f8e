// The inputs the pipeline fuzz targets kept (fuzz/corpus), replayed through the pipeline with
// its panels and the stats document: an input that once broke a run stays a case here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/pipeline.h"
#include "json_writer.h"
#include "pipeline_input.h"
#include "stats_json.h"
#include "support/json_check.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* target : {"pipeline_fuzz", "stats_json_fuzz"}) {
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
    const std::vector<std::filesystem::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string input = test::ReadInputFile(file);
        auto pipe = std::make_unique<Pipeline>();
        fuzz::RunPipeline(*pipe, reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_LE(pipe->TimeMarks.Points.size(), TimeMarkState::kMaxPoints);
        const std::string document = StatsDocument(*pipe);
        EXPECT_TRUE(test::JsonCheck::IsValid(document)) << document;
    }
}

} // namespace
} // namespace veltrano
