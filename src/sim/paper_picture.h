#pragma once
// A picture of a printed receipt: the paper at the printer's dot width (384 dots for 32
// columns, 576 for 48), each character 12 × 24 dots as a printer's font A, as a black and white
// PNG. The glyphs come from GNU Unifont's hex file (the Debian package unifont), read at run
// time rather than built in.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "base/result.h"
#include "protocol/command_set.h"
#include "sim/paper_roll.h"

namespace lomvara::sim {

inline constexpr const char* kUnifontPath = "/usr/share/unifont/unifont.hex";
inline constexpr int kDotsPerColumn = 12;

// The 8 × 16 glyphs of a Unifont hex file; the double-width ones are left out.
class GlyphFont {
public:
    using Glyph = std::array<std::uint8_t, 16>;
    static Result<GlyphFont> load(const std::string& path);
    const Glyph* glyph(char32_t point) const;

private:
    std::map<char32_t, Glyph> glyphs_;
};

// The PNG file's bytes.
Bytes PaperPicture(const PrintedReceipt& receipt, const GlyphFont& font);

// The PNG of a picture, one bit a dot, 1 for a black dot; rows of `width` dots, padded to bytes.
Bytes MonochromePng(int width, int height, const std::vector<std::uint8_t>& rows);

}  // namespace lomvara::sim
