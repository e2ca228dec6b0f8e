// Fuzzes the settings reader: any file text gives settings that survive writing and reading back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    veltrano::IniFile ini;
    ini.Parse(text);
    const veltrano::Settings first = veltrano::ReadSettings(ini);

    // The file as read, written and read again.
    const std::string serialized = ini.Serialize();
    veltrano::IniFile reread;
    if (reread.Parse(serialized) != 0) std::abort();
    if (!(veltrano::ReadSettings(reread) == first)) std::abort();
    if (reread.Serialize() != serialized) std::abort();

    // The settings written over the file, as at exit, and read again.
    veltrano::WriteSettings(first, reread);
    veltrano::IniFile saved;
    saved.Parse(reread.Serialize());
    if (!(veltrano::ReadSettings(saved) == first)) std::abort();
    return 0;
}
