// Helpers of the run's tests: a file's bytes, and a pipeline's panels as `stats` prints them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app/pipeline.h"
#include "json_writer.h"
#include "stats_json.h"

namespace veltrano::test {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string PanelsJson(Pipeline& pipe) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        cli::JsonWriter json(out);
        cli::WritePanels(json, pipe);
        json.Flush();
    }
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

} // namespace veltrano::test
