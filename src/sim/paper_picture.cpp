/*
 * Draws a receipt's lines of text as dots and wraps them into a PNG, with no image or compression
 * library. PaperPicture sizes a Canvas from the receipt, looks up each character in a GlyphFont
 * that must be loaded beforehand, and stamps it into its column. The canvas keeps one bit a dot, 1
 * for black, and hands those rows to MonochromePng, which inverts them and writes the chunks with
 * their checksums.
 */
#include "sim/paper_picture.h"

#include <fstream>

#include "protocol/code_pages.h"

namespace lomvara::sim {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kCharacterHeight = 24;  // the glyph at 1.5 times, as font A's 12 × 24
constexpr int kLinePitch = 30;        // the usual default line spacing, 1/6 inch at 180 dpi
constexpr int kMarginLines = 1;

// The CRC-32 that PNG uses, one bit at a time. The mask 0 - (crc & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch. Passing an earlier
// result as crc continues it, as the two inversions cancel out.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, but the CRC covers the type as well, so the two are joined
// first. The type must have four characters.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks: no compression, and so no dependency. A receipt's picture
// is a few tens of kilobytes either way.
Bytes StoredZlib(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    constexpr std::size_t kBlock = 65535;
    std::size_t at = 0;
    // The body runs at least once, so empty data still gets the final block a stream must end
    // with.
    do {
        const std::size_t size = std::min(kBlock, data.size() - at);
        // The low bit marks the last block: 70000 bytes become a block of 65535 with 0 and one of
        // 4465 with 1.
        out.push_back(at + size == data.size() ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        // The length goes low byte first, then its complement: 4465 is 71 11 8E EE.
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < data.size());
    // The stream ends with the Adler-32 of the uncompressed data, unlike the lengths in big-endian
    // order.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), stride_((width + 7) / 8), dots_(static_cast<std::size_t>(stride_ * height)) {}

    // Dots off the canvas are dropped, so a character may overrun the edge. The leftmost dot is
    // the highest bit: x = 10 sets 0x20 in the row's second byte.
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        dots_[static_cast<std::size_t>(y * stride_ + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }

    void character(const GlyphFont::Glyph* glyph, int left, int top) {
        for (int y = 0; y < kCharacterHeight; ++y)
            for (int x = 0; x < kDotsPerColumn; ++x) {
                // Scaling by 1.5 repeats every other glyph column and row: x from 0 to 5 reads
                // columns 0, 0, 1, 2, 2, 3.
                const int gx = x * kGlyphWidth / kDotsPerColumn;
                const int gy = y * kGlyphHeight / kCharacterHeight;
                // A character the font lacks is a box, as a printer without the glyph prints one.
                const bool dot = glyph ? ((*glyph)[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0
                                       : (x == 1 || x == kDotsPerColumn - 2 || y == 2 || y == kCharacterHeight - 3);
                if (dot) set(left + x, top + y);
            }
    }

    void cutLine(int top) {
        for (int x = 0; x < width_; ++x)
            if (x % 12 < 6) set(x, top);
    }

    Bytes png() const { return MonochromePng(width_, height_, dots_); }

private:
    int width_;
    int height_;
    int stride_;
    std::vector<std::uint8_t> dots_;
};

}  // namespace

Result<GlyphFont> GlyphFont::load(const std::string& path) {
    std::ifstream file(path);
    if (!file) return Error{ErrorKind::NotFound, {MessageId::SimFontMissing, {{"path", path}}}};
    GlyphFont font;
    for (std::string line; std::getline(file, line);) {
        const std::size_t colon = line.find(':');
        // A glyph of 8 × 16 is exactly 32 hex digits after the colon; the double-width ones have
        // 64 and are skipped here.
        if (colon == std::string::npos || line.size() - colon - 1 != 2 * sizeof(Glyph)) continue;
        const char32_t point = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        Glyph glyph{};
        for (std::size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = static_cast<std::uint8_t>(HexValue(line[colon + 1 + 2 * i]) * 16 + HexValue(line[colon + 2 + 2 * i]));
        font.glyphs_[point] = glyph;
    }
    return font;
}

// The pointer leads into the font's own map, so it must not outlive the font; null means the font
// lacks the character.
const GlyphFont::Glyph* GlyphFont::glyph(char32_t point) const {
    const auto found = glyphs_.find(point);
    return found == glyphs_.end() ? nullptr : &found->second;
}

Bytes PaperPicture(const PrintedReceipt& receipt, const GlyphFont& font) {
    const int width = receipt.columns * kDotsPerColumn;
    // Three lines of text make 5 × 30 = 150 dots of height, with the cut lines at rows 0 and 149.
    const int lines = static_cast<int>(receipt.lines.size()) + 2 * kMarginLines;
    Canvas canvas(width, lines * kLinePitch);
    canvas.cutLine(0);
    canvas.cutLine(lines * kLinePitch - 1);
    int top = kMarginLines * kLinePitch;
    for (const std::string& line : receipt.lines) {
        int left = 0;
        for (const char32_t point : DecodeUtf8(line)) {
            // A space leaves the paper blank even if the font lacks it, where a box would be drawn
            // otherwise.
            if (point != U' ') canvas.character(font.glyph(point), left, top);
            left += kDotsPerColumn;
        }
        top += kLinePitch;
    }
    return canvas.png();
}

// The rows must hold at least (width + 7) / 8 bytes for each of the height's rows. PNG wants a
// filter byte before each row, hence the stride + 1 reserved.
Bytes MonochromePng(int width, int height, const std::vector<std::uint8_t>& rows) {
    const std::size_t stride = static_cast<std::size_t>((width + 7) / 8);
    Bytes raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        // Grey scale of one bit is white at 1: a black dot is a 0.
        for (std::size_t i = 0; i < stride; ++i) raw.push_back(static_cast<std::uint8_t>(~rows[static_cast<std::size_t>(y) * stride + i]));
    }
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, adaptive filters, no interlace
    // IHDR has to come first and IEND last; IEND is empty but still carries a length and a CRC.
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace lomvara::sim
