// The program's own conversion against the C library's iconv, which Linux builds used before:
// a settings file must read the same as it did.

#include "settings_file/text_conversion.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lomvara {
namespace {

using namespace std::literals;

// Utf8 leaves the switch and shares the final return, so a value outside the listed cases would be
// named UTF-8 too.
const char* IconvName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Cp1251: return "CP1251";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    case TextEncoding::Utf8: break;
    }
    return "UTF-8";
}

// iconv's answer: what it converted before the first byte it could not. One descriptor
// serves many conversions, each from the initial state.
class Iconv {
public:
    // iconv_open takes the target first and the source second, the reverse of this constructor's
    // order, so the two are swapped here.
    Iconv(const char* from, const char* to) : handle_(iconv_open(to, from)) {
        // Failure is reported as -1 cast to iconv_t, not as null. Throwing here means the
        // destructor does not run, so iconv_close never gets that value.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + from);
    }
    Iconv(TextEncoding from, TextEncoding to) : Iconv(IconvName(from), IconvName(to)) {}
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    StrictConversion operator()(std::string_view input) {
        // Null buffers put the descriptor back in its initial state, so an input that broke off
        // earlier cannot affect this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        // Four output bytes for each input byte is more than these encodings need: one CP1251 byte
        // or one two-byte UTF-16 unit becomes at most three bytes of UTF-8. Running out of room
        // therefore cannot pass for a conversion failure.
        std::string buffer(input.size() * 4 + 16, '\0');
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        // The return value is not needed, because iconv moves the pointers and lowers both counts
        // as far as it got. An incomplete sequence at the end also stays in inLeft, so "a\xD0"
        // fails at 1.
        iconv(handle_, &in, &inLeft, &out, &outLeft);
        StrictConversion conversion{buffer.substr(0, buffer.size() - outLeft), std::nullopt};
        // The offset is that of the first byte not consumed: "a\x80z" has 3 bytes and stops with 2
        // left, giving 1. With nothing left over, failedAt stays empty.
        if (inLeft > 0) conversion.failedAt = input.size() - inLeft;
        return conversion;
    }

private:
    iconv_t handle_;
};

void ExpectSame(const StrictConversion& ours, const StrictConversion& theirs, const std::string& what) {
    EXPECT_EQ(ours.output, theirs.output) << what;
    EXPECT_EQ(ours.failedAt, theirs.failedAt) << what;
}

TEST(ConvertStrictly, EveryCp1251ByteAndEveryCharacterToCp1251AsIconv) {
    Iconv fromCp1251(TextEncoding::Cp1251, TextEncoding::Utf8);
    for (int byte = 0; byte < 256; ++byte) {
        // Built from a length and a character, so byte 0 is a one-byte input and not an empty
        // string.
        const std::string input(1, static_cast<char>(byte));
        ExpectSame(ConvertStrictly(input, TextEncoding::Cp1251, TextEncoding::Utf8), fromCp1251(input),
                   "byte " + std::to_string(byte));
    }
    // Each character in UTF-8 as iconv writes it, so that the reference needs nothing of ours.
    Iconv toUtf8("UTF-32BE", "UTF-8");
    Iconv toCp1251(TextEncoding::Utf8, TextEncoding::Cp1251);
    // Surrogates are skipped because they are not characters and have no valid UTF-8 form to start
    // from.
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        // glibc drops Unicode's tag characters on the way to a code page; Windows (below) refuses them.
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || (codePoint >= 0xE0000 && codePoint <= 0xE007F)) continue;
        // Most significant byte first, as UTF-32BE wants: U+041F becomes 00 00 04 1F, which iconv
        // turns into D0 9F.
        const std::string utf32{char(codePoint >> 24), char(codePoint >> 16 & 0xFF), char(codePoint >> 8 & 0xFF),
                                char(codePoint & 0xFF)};
        const std::string utf8 = toUtf8(utf32).output;
        // UTF-8 to UTF-8 must return valid input unchanged. A mismatch ends the test, with the
        // code point printed in decimal.
        ASSERT_EQ(ConvertStrictly(utf8, TextEncoding::Utf8, TextEncoding::Utf8).output, utf8)
            << static_cast<unsigned>(codePoint);
        const StrictConversion ours = ConvertStrictly(utf8, TextEncoding::Utf8, TextEncoding::Cp1251);
        const StrictConversion theirs = toCp1251(utf8);
        // Compared directly, so that a message is built only for a mismatch and not for each of
        // over a million characters. The failure does not end the loop, so all differing
        // characters are listed.
        if (ours.output != theirs.output || ours.failedAt != theirs.failedAt) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(codePoint);
        }
    }
}

TEST(ConvertStrictly, StopsWhereIconvStopsInBrokenUtf8AndUtf16) {
    const struct {
        const char* name;
        // The UTF-16 inputs need the s suffix: without it the string would end at its first zero
        // byte, after "a".
        std::string input;
        TextEncoding from;
    } cases[] = {
        {"ascii and cyrillic", "ok Привет №1", TextEncoding::Utf8},
        {"four bytes", "a\xF0\x9F\x98\x80z", TextEncoding::Utf8},
        {"lone continuation", "a\x80z", TextEncoding::Utf8},
        {"cut short", "a\xD0", TextEncoding::Utf8},
        {"cut short inside", "a\xE2\x82z", TextEncoding::Utf8},
        {"overlong slash", "a\xC0\xAFz", TextEncoding::Utf8},
        {"overlong three bytes", "a\xE0\x80\xAFz", TextEncoding::Utf8},
        {"overlong four bytes", "a\xF0\x80\x80\xAFz", TextEncoding::Utf8},
        {"surrogate", "a\xED\xA0\x80z", TextEncoding::Utf8},
        {"FF", "a\xFFz", TextEncoding::Utf8},
        {"little-endian pair", "a\0=\xD8\0\xDEz\0"s, TextEncoding::Utf16Le},
        {"big-endian cyrillic", "\x04\x1F\x04\x40"s, TextEncoding::Utf16Be},
        {"lone low surrogate", "a\0\0\xDCz\0"s, TextEncoding::Utf16Le},
        {"high surrogate, no low", "a\0\0\xD8z\0"s, TextEncoding::Utf16Le},
        {"high surrogate last", "a\0\0\xD8"s, TextEncoding::Utf16Le},
        {"odd last byte", "\0a\0"s, TextEncoding::Utf16Be},
    };
    for (const auto& c : cases) {
        // The source encoding differs between cases, so each gets its own descriptor.
        ExpectSame(ConvertStrictly(c.input, c.from, TextEncoding::Utf8), Iconv(c.from, TextEncoding::Utf8)(c.input),
                   c.name);
    }
}

// Where glibc lets through what Windows refuses, a file reads as Windows reads it.
TEST(ConvertStrictly, RefusesWhatWindowsRefusesWhereGlibcDiffers) {
    const struct {
        const char* name;
        std::string input;
        TextEncoding to;
    } cases[] = {
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", TextEncoding::Utf8},
        {"lead F5", "a\xF5\x80\x80\x80z", TextEncoding::Utf8},
        {"tag character", "a\xF3\xA0\x80\x81z", TextEncoding::Cp1251},
    };
    for (const auto& c : cases) {
        // F4 90 80 80 would decode to 0x110000, one past the last code point. F3 A0 80 81 is valid
        // UTF-8 for U+E0001, so it can be refused only on the way to CP1251.
        const StrictConversion conversion = ConvertStrictly(c.input, TextEncoding::Utf8, c.to);
        EXPECT_EQ(conversion.output, "a") << c.name;
        EXPECT_EQ(conversion.failedAt, 1u) << c.name;
    }
}

}  // namespace
}  // namespace lomvara
