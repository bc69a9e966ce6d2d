// Any text in any of the twelve settings fields; the first byte picks the field.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/command_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto setting = static_cast<lomvara::PrinterSetting>(data[0] % lomvara::kPrinterSettingCount);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)lomvara::EncodeSettingValue(setting, text);
    (void)lomvara::LeadingDecimalNumber(text);
    return 0;
}
