// H.264's bit-level pieces on bytes made here: exp-Golomb codes read as written, emulation
// prevention that leaves no start code inside a unit, both framings of NAL units split and
// made, and avcC records read and written with several parameter sets.

#include "runner/video/h264_bits.h"
#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_stream_headers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Bytes = std::vector<uint8_t>;

TEST(H264Bits, CodesReadBackAsWrittenAmongFixedFields) {
    // A code holds value + 1 behind as many zeros as that number has bits after its first. So 254
    // takes 15 bits and 255 takes 17, and the two largest take 63 each. 0xFFFFFFFE is the last
    // value whose successor still fits 32 bits.
    const std::vector<uint32_t> values = {0,   1,   2,     3,          6,         7,
                                          254, 255, 65535, 0x7FFFFFFF, 0xFFFFFFFE};
    BitWriter writer;
    for (uint32_t value : values) {
        writeUnsignedCode(writer, value);
        writeBits(writer, value & 5, 3); // fields off the byte boundaries between the codes
    }
    BitReader reader = bitReaderOf(writer.bytes);
    // Fields have no markers of their own, so they must be read in exactly the order and widths
    // they were written; one wrong length would spoil everything after it.
    for (uint32_t value : values) {
        EXPECT_EQ(readUnsignedCode(reader), value);
        EXPECT_EQ(readBits(reader, 3), value & 5);
    }
    EXPECT_FALSE(reader.failed);
}

// Code numbers alternate in sign: odd ones are positive, even ones negative, and zero stands for
// itself.
TEST(H264Bits, SignedCodesAndTheirKnownBits) {
    // 1 is 1, 010 is 1 (+1), 011 is 2 (-1), 00100 is 3 (+2), 00101 is 4 (-2).
    const Bytes bytes = {0b10100110, 0b01000010, 0b11000000};
    BitReader reader = bitReaderOf(bytes);
    EXPECT_EQ(readSignedCode(reader), 0);
    EXPECT_EQ(readSignedCode(reader), 1);
    EXPECT_EQ(readSignedCode(reader), -1);
    EXPECT_EQ(readSignedCode(reader), 2);
    EXPECT_EQ(readSignedCode(reader), -2);
    // The five codes take 1 + 3 + 3 + 5 + 5 = 17 bits, which leaves a one and six zeros. Those are
    // the end of the payload and not another code.
    EXPECT_FALSE(moreData(reader)); // only the stop bit is left
    EXPECT_FALSE(reader.failed);
}

// A failed read throws nothing: it leaves a mark in the reader, so a caller can read several
// fields and look at failed afterwards.
TEST(H264Bits, ReadingPastTheEndFails) {
    const Bytes bytes = {0x00, 0x01}; // fifteen zeros: a code longer than the data
    BitReader reader = bitReaderOf(bytes);
    readUnsignedCode(reader);
    EXPECT_TRUE(reader.failed);
    const Bytes none;
    BitReader empty = bitReaderOf(none);
    EXPECT_EQ(readBits(empty, 8), 0u);
    EXPECT_TRUE(empty.failed);
}

// Looks for two zeros followed by 0, 1 or 2. A following 3 is allowed, being the escape byte
// itself. Adding to k rather than subtracting from size() keeps the bound right for fewer than
// three bytes, where the unsigned difference would wrap.
bool holdsStartCode(const Bytes &bytes) {
    for (size_t k = 0; k + 2 < bytes.size(); ++k)
        if (bytes[k] == 0 && bytes[k + 1] == 0 && bytes[k + 2] <= 2)
            return true;
    return false;
}

TEST(H264Bits, EmulationPreventionRoundTrips) {
    // Each ends as a payload does: in its stop bit's byte, or in a zero word after it.
    const std::vector<Bytes> payloads = {
        {0x00, 0x00, 0x00, 0x80},             // a zero after two
        {0x00, 0x00, 0x01, 0x80, 0x00, 0x00}, // a start code, and a zero word at the end
        {0x00, 0x00, 0x03, 0x00, 0x00, 0x02},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40},
        {},
    };
    for (const Bytes &payload : payloads) {
        // A 3 goes in after two zeros whenever the next byte is 3 or less: 00 00 00 80 becomes 00
        // 00 03 00 80, and the count of zeros starts again after it. A 3 in the payload needs the
        // escape too, or unescaping would drop it.
        const Bytes escaped = escapedPayload(payload);
        EXPECT_FALSE(holdsStartCode(escaped));
        // A unit may not end in a zero, which a splitter would take for padding before the next
        // start code. A payload ending in 00 00 therefore gets a closing 3.
        EXPECT_TRUE(escaped.empty() || escaped.back() != 0);
        EXPECT_EQ(unescapedPayload(escaped.data(), escaped.size()), payload);
    }
    const Bytes plain = {0x12, 0x00, 0x00, 0x04, 0x80}; // 04 needs no escape
    EXPECT_EQ(escapedPayload(plain), plain);
}

// A lengthSize of 0 means start codes; otherwise it is the number of bytes in each length field.
// The units are copied out so that they can be compared by content.
std::vector<Bytes> unitsOf(const Bytes &data, int lengthSize, bool &whole) {
    std::vector<NalUnit> units;
    whole = splitNalUnits(data.data(), data.size(), NalFraming{lengthSize}, units);
    std::vector<Bytes> out;
    for (const NalUnit &unit : units)
        out.emplace_back(unit.data, unit.data + unit.size);
    return out;
}

TEST(H264NalUnits, SplitInEitherFraming) {
    struct Case {
        const char *what;
        Bytes data;
        int lengthSize;
        std::vector<Bytes> units;
        bool whole;
    };
    // Zeros before a start code or at the end of the data belong to no unit, so 68 CE 00 00 00 00
    // 01 yields just 68 CE. Data without a start code gives no units but still counts as whole;
    // only length fields can promise bytes that are not there.
    const std::vector<Case> cases = {
        {"start codes of three and four bytes, trailing zeros",
         {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 0, 0, 1, 0x65, 0x88, 0, 0},
         0,
         {{0x67, 0x42}, {0x68, 0xCE}, {0x65, 0x88}},
         true},
        {"a unit with an escaped zero run",
         {0, 0, 1, 0x06, 0, 0, 3, 1},
         0,
         {{0x06, 0, 0, 3, 1}},
         true},
        {"no start code", {0x65, 0x88}, 0, {}, true},
        {"four-byte lengths",
         {0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 1, 0x65},
         4,
         {{0x67, 0x42}, {0x65}},
         true},
        {"two-byte lengths", {0, 1, 0x09, 0, 2, 0x65, 0x88}, 2, {{0x09}, {0x65, 0x88}}, true},
        {"a length past the end", {0, 0, 0, 3, 0x65, 0x88}, 4, {}, false},
        {"a length field cut short", {0, 1, 0x65, 0}, 2, {{0x65}}, false},
    };
    for (const Case &c : cases) {
        bool whole = false;
        const std::vector<Bytes> units = unitsOf(c.data, c.lengthSize, whole);
        EXPECT_EQ(whole, c.whole) << c.what;
        // For broken data only the false result is checked, not which units came out before the
        // break.
        if (c.whole) {
            EXPECT_EQ(units, c.units) << c.what;
        }
    }
}

TEST(H264NalUnits, MadeInEitherFramingSplitBack) {
    // The 300-byte unit needs more than one byte of length: it fits the two- and four-byte fields
    // here, and is refused with a one-byte field at the end, where 255 is the most.
    const std::vector<Bytes> units = {{0x67, 0x64, 0x01}, {0x68}, Bytes(300, 0x41)};
    for (int lengthSize : {0, 2, 4}) {
        Bytes data;
        for (const Bytes &unit : units)
            ASSERT_TRUE(appendNalUnit(data, unit.data(), unit.size(), NalFraming{lengthSize}));
        bool whole = false;
        EXPECT_EQ(unitsOf(data, lengthSize, whole), units) << lengthSize;
        EXPECT_TRUE(whole);
    }
    Bytes data;
    EXPECT_FALSE(appendNalUnit(data, units[2].data(), units[2].size(), NalFraming{1}));
}

// An avcC record of the high profile with two sequence sets, one picture set and the chroma
// format and bit depths after them.
const Bytes kRecord = {1, 100,  0,    31, 0xFF, 0xE2, 0,    3,    0x67, 100,  0, 0,
                       2, 0x67, 0xA1, 1,  0,    1,    0x68, 0xFD, 0xF8, 0xF8, 0};

// In the record, the low two bits of 0xFF are 3, for lengths of 3 + 1 = 4 bytes, and the low five
// bits of 0xE2 count two sequence sets. Each set follows its own two-byte length, and the four
// bytes after the picture set are kept as the extension.
TEST(H264StreamHeaders, RecordsReadAndWrittenAgain) {
    H264StreamHeaders headers;
    ASSERT_TRUE(readStreamHeaders(kRecord.data(), kRecord.size(), headers));
    EXPECT_EQ(headers.framing.lengthSize, 4);
    EXPECT_EQ(headers.sequenceSets, (std::vector<Bytes>{{0x67, 100, 0}, {0x67, 0xA1}}));
    EXPECT_EQ(headers.pictureSets, (std::vector<Bytes>{{0x68}}));
    EXPECT_EQ(headers.extension, (Bytes{0xFD, 0xF8, 0xF8, 0}));
    EXPECT_EQ(streamHeaderBytes(headers), kRecord);

    // With more sets than were read, the counts have to be written from the lists, and the
    // extension must still follow the last picture set.
    headers.sequenceSets.push_back({0x67, 0x77});
    headers.pictureSets.push_back({0x68, 0x55});
    H264StreamHeaders again;
    const Bytes written = streamHeaderBytes(headers);
    ASSERT_TRUE(readStreamHeaders(written.data(), written.size(), again));
    EXPECT_EQ(again.sequenceSets.size(), 3u);
    EXPECT_EQ(again.pictureSets, headers.pictureSets);
    EXPECT_EQ(again.extension, headers.extension);
}

TEST(H264StreamHeaders, AnnexBExtradataAndBrokenRecords) {
    const Bytes annexB = {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x06, 0x05};
    H264StreamHeaders headers;
    ASSERT_TRUE(readStreamHeaders(annexB.data(), annexB.size(), headers));
    EXPECT_EQ(headers.framing.lengthSize, 0);
    EXPECT_EQ(headers.sequenceSets, (std::vector<Bytes>{{0x67, 0x42}}));
    EXPECT_EQ(headers.pictureSets, (std::vector<Bytes>{{0x68, 0xCE}}));
    // Both sets come out behind four-byte start codes, though the second was read behind a
    // three-byte one.
    const Bytes written = streamHeaderBytes(headers); // the SEI is no header
    EXPECT_EQ(written, (Bytes{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE}));

    // The cuts fall before the count of sequence sets, before the first set's bytes, halfway
    // through the second set's length, and before the picture set's only byte.
    for (size_t cut : {size_t{5}, size_t{8}, size_t{12}, size_t{18}}) {
        const Bytes broken(kRecord.begin(), kRecord.begin() + static_cast<long>(cut));
        EXPECT_FALSE(readStreamHeaders(broken.data(), broken.size(), headers)) << cut;
    }
    Bytes threeByteLengths = kRecord;
    // The low two bits are now 2, which would mean lengths of three bytes.
    threeByteLengths[4] = 0xFE;
    EXPECT_FALSE(readStreamHeaders(threeByteLengths.data(), threeByteLengths.size(), headers));
}

} // namespace

} // namespace tavrel
