// Fuzzes the stats document: after any stream of any protocol, the panels written as JSON parse.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "json_writer.h"
#include "pipeline_input.h"
#include "stats_json.h"
#include "support/json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto pipe = std::make_unique<veltrano::Pipeline>();
    veltrano::fuzz::RunPipeline(*pipe, data, size);
    char* text = nullptr;
    size_t length = 0;
    // open_memstream collects the JSON in a heap buffer that text and length describe; if the
    // stream cannot be made, the input ends quietly instead of counting as a finding.
    std::FILE* out = open_memstream(&text, &length);
    if (out == nullptr) return 0;
    {
        // The writer lives in its own block, so it is gone before fclose.
        veltrano::cli::JsonWriter json(out);
        veltrano::cli::WritePanels(json, *pipe);
        if (!json.Flush()) std::abort();
    }
    // fclose updates text and length to the finished buffer, so both are read only after it; the
    // caller then owns and frees that buffer.
    std::fclose(out);
    const bool valid = veltrano::test::JsonCheck::IsValid(std::string_view(text, length));
    std::free(text);
    if (!valid) std::abort();
    return 0;
}
