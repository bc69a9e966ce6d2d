// Any bytes a settings file may hold: hand-edited, truncated, binary, another encoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings_file/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const lomvara::SettingTexts texts = lomvara::ReadSettingTexts(content);
    // What was read must save again unless it holds characters cp1251 lacks.
    (void)lomvara::ComposeSettingsFile(texts);
    return 0;
}
