#include "protocol/printer_status.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/text.h"

namespace lomvara {
namespace {

// Every byte: the decode holds the pattern it was given, and nothing beyond it.
TEST(DecodeProbeAnswer, ReadsThePaperBitsOnlyWhenBitsFourAndSevenAreZero) {
    int out = 0;
    int nearEnd = 0;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        ProbePaper expected = ProbePaper::NotTold;
        if ((byte & 0x90) == 0 && (byte & 0x0C) != 0) expected = ProbePaper::Out;
        else if ((byte & 0x90) == 0 && (byte & 0x03) != 0) expected = ProbePaper::NearEnd;
        EXPECT_EQ(DecodeProbeAnswer(byte), expected) << HexByte(byte);
        out += expected == ProbePaper::Out;
        nearEnd += expected == ProbePaper::NearEnd;
    }
    // 64 bytes keep bits 4 and 7 clear: 48 of them have a paper-end bit, 12 of the rest a
    // near-end bit, and 00 tells nothing.
    EXPECT_EQ(out, 48);
    EXPECT_EQ(nearEnd, 12);
    EXPECT_EQ(DecodeProbeAnswer(0x0C), ProbePaper::Out);
    EXPECT_EQ(DecodeProbeAnswer(0x03), ProbePaper::NearEnd);
    EXPECT_EQ(DecodeProbeAnswer(0x00), ProbePaper::NotTold);
    EXPECT_EQ(DecodeProbeAnswer(0x12), ProbePaper::NotTold);  // the simulated printer's old answer
    EXPECT_EQ(DecodeProbeAnswer(0x8C), ProbePaper::NotTold);
}

TEST(IsRealTimeStatusAnswer, AcceptsExactlyTheBytesWithTheFixedBits) {
    int accepted = 0;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const bool fixedBits = (byte & 0x01) == 0 && (byte & 0x02) != 0 && (byte & 0x10) != 0 && (byte & 0x80) == 0;
        EXPECT_EQ(IsRealTimeStatusAnswer(byte), fixedBits) << HexByte(byte);
        accepted += fixedBits;
    }
    EXPECT_EQ(accepted, 16);  // four free bits
    EXPECT_FALSE(IsRealTimeStatusAnswer(0x04));  // an echo of the request's last byte
}

TEST(RealTimeStatusFrame, IsDleEotAndTheRequest) {
    EXPECT_EQ(RealTimeStatusFrame(RealTimeRequest::Printer), (Bytes{0x10, 0x04, 0x01}));
    EXPECT_EQ(RealTimeStatusFrame(RealTimeRequest::OfflineCause), (Bytes{0x10, 0x04, 0x02}));
    EXPECT_EQ(RealTimeStatusFrame(RealTimeRequest::RollPaper), (Bytes{0x10, 0x04, 0x04}));
}

std::array<std::uint8_t, 3> AnswersOf(const RealTimeStatus& status) {
    return {RealTimeStatusByte(RealTimeRequest::Printer, status),
            RealTimeStatusByte(RealTimeRequest::OfflineCause, status),
            RealTimeStatusByte(RealTimeRequest::RollPaper, status)};
}

bool operator==(const RealTimeStatus& a, const RealTimeStatus& b) {
    return a.online == b.online && a.coverOpen == b.coverOpen && a.feedButton == b.feedButton &&
           a.paperEndStop == b.paperEndStop && a.error == b.error && a.rollNearEnd == b.rollNearEnd &&
           a.rollEnd == b.rollEnd;
}

// Every combination of the seven conditions goes to bytes of the fixed pattern and back.
TEST(DecodeRealTimeStatus, ReadsBackEveryStateItsBytesWereMadeOf) {
    for (unsigned bits = 0; bits < 128; ++bits) {
        const RealTimeStatus status{.online = (bits & 1) != 0, .coverOpen = (bits & 2) != 0,
                                    .feedButton = (bits & 4) != 0, .paperEndStop = (bits & 8) != 0,
                                    .error = (bits & 16) != 0, .rollNearEnd = (bits & 32) != 0,
                                    .rollEnd = (bits & 64) != 0};
        const auto answers = AnswersOf(status);
        for (const std::uint8_t byte : answers) EXPECT_TRUE(IsRealTimeStatusAnswer(byte)) << bits;
        EXPECT_TRUE(DecodeRealTimeStatus(answers) == status) << bits;
    }
}

TEST(DecodeRealTimeStatus, ReadsTheDocumentedBits) {
    // An idle printer with paper, then one out of paper with its cover open.
    const auto idle = DecodeRealTimeStatus({0x12, 0x12, 0x12});
    EXPECT_TRUE(idle.online);
    EXPECT_FALSE(idle.coverOpen || idle.rollEnd || idle.rollNearEnd || idle.error);
    const auto stopped = DecodeRealTimeStatus({0x1A, 0x36, 0x72});
    EXPECT_FALSE(stopped.online);
    EXPECT_TRUE(stopped.coverOpen);
    EXPECT_TRUE(stopped.paperEndStop);
    EXPECT_TRUE(stopped.rollEnd);
    EXPECT_FALSE(stopped.rollNearEnd);
    EXPECT_FALSE(stopped.error);
    // Either bit of a sensor's pair reports it.
    EXPECT_TRUE(DecodeRealTimeStatus({0x12, 0x12, 0x16}).rollNearEnd);
    EXPECT_TRUE(DecodeRealTimeStatus({0x12, 0x12, 0x52}).rollEnd);
}

}  // namespace
}  // namespace lomvara
