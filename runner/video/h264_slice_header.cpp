/*
 * Finds where idr_pic_id lies in an IDR slice's header and rebuilds the unit with another value
 * there. Parsing works on the unescaped payload without the NAL header byte, and bit positions
 * count from there. The rewrite parses first, then reads on from the old code to the header's end,
 * because the new code may be longer or shorter and move what follows. The pieces around the code
 * are then copied bit by bit or by whole bytes, and the result is escaped again.
 */
#include "runner/video/h264_slice_header.h"

#include "runner/video/h264_bits.h"

namespace tavrel {

namespace {

bool isSlice(const NalUnit &unit) {
    return nalType(unit) == kNalSlice || nalType(unit) == kNalIdrSlice;
}

// Copies the bits [from, to) of source.
void copyBits(BitWriter &writer, const std::vector<uint8_t> &source, size_t from, size_t to) {
    // Needs from <= to. Bits 5 to 77 go as two words of 32, up to 69, and a rest of 8.
    BitReader reader = bitReaderOf(source);
    reader.position = from;
    while (reader.position + 32 <= to)
        writeBits(writer, readBits(reader, 32), 32);
    const auto rest = static_cast<int>(to - reader.position);
    writeBits(writer, readBits(reader, rest), rest);
}

// The position of the rbsp stop bit: the payload's last bit set. size * 8 when none.
size_t stopBit(const std::vector<uint8_t> &payload) {
    // Zero bytes at the end are passed over, and the lowest set bit of the last other byte counts:
    // 0x68 in byte k gives k * 8 + 4.
    for (size_t k = payload.size(); k-- > 0;)
        if (payload[k])
            for (int bit = 0; bit < 8; ++bit)
                if (payload[k] & (1u << bit))
                    return k * 8 + static_cast<size_t>(7 - bit);
    return payload.size() * 8;
}

} // namespace

bool parseSliceStart(const NalUnit &unit, const std::vector<H264Sps> &sequenceSets,
                     const std::vector<H264Pps> &pictureSets, std::vector<uint8_t> &payload,
                     H264SliceStart &slice) {
    if (!isSlice(unit))
        return false;
    payload = unescapedPayload(unit.data + 1, unit.size - 1);
    BitReader reader = bitReaderOf(payload);
    slice = H264SliceStart{};
    readUnsignedCode(reader); // first_mb_in_slice
    slice.sliceType = readField(reader, 9);
    slice.ppsId = readField(reader, 255);
    const H264Pps *pps = findPps(pictureSets, slice.ppsId);
    const H264Sps *sps = pps ? findSps(sequenceSets, pps->spsId) : nullptr;
    // sps is null when either the picture set or the sequence set it names is not among those
    // given.
    if (!sps || reader.failed)
        return false;
    if (sps->separateColourPlanes)
        readBits(reader, 2);
    readBits(reader, sps->log2MaxFrameNum); // frame_num
    // field_pic_flag is coded only when the sequence allows fields, and bottom_field_flag only
    // after a field_pic_flag of 1.
    if (!sps->frameMbsOnly && (slice.fieldPicture = readFlag(reader)))
        readFlag(reader); // bottom_field_flag
    if (nalType(unit) == kNalIdrSlice) {
        // Both ends are kept since the code's length depends on its value: 0 takes one bit, 3
        // takes five (00100).
        slice.idrPicIdBegin = reader.position;
        slice.idrPicId = readField(reader, 65535);
        slice.idrPicIdEnd = reader.position;
    }
    return !reader.failed;
}

bool rewriteIdrPicId(const NalUnit &unit, const std::vector<H264Sps> &sequenceSets,
                     const std::vector<H264Pps> &pictureSets, uint32_t id,
                     std::vector<uint8_t> &rewritten) {
    std::vector<uint8_t> payload;
    H264SliceStart slice;
    if (!parseSliceStart(unit, sequenceSets, pictureSets, payload, slice) || slice.idrPicId < 0)
        return false;
    // The parse succeeded only after finding both sets in these same lists, so neither lookup
    // gives null.
    const H264Pps &pps = *findPps(pictureSets, slice.ppsId);
    const H264Sps &sps = *findSps(sequenceSets, pps.spsId);
    // With several slice groups the header may also hold slice_group_change_cycle, which the steps
    // below do not read.
    if (pps.sliceGroups > 1)
        return false;

    // The rest of an IDR slice's header: an IDR picture has only I and SI slices.
    BitReader reader = bitReaderOf(payload);
    reader.position = slice.idrPicIdEnd;
    // The picture order fields depend on the type: type 2 codes none, and the bottom field's delta
    // comes only with whole frames.
    if (sps.pocType == 0) {
        readBits(reader, sps.log2MaxPocLsb);
        if (pps.bottomFieldPoc && !slice.fieldPicture)
            readSignedCode(reader);
    } else if (sps.pocType == 1 && !sps.deltaPocAlwaysZero) {
        readSignedCode(reader);
        if (pps.bottomFieldPoc && !slice.fieldPicture)
            readSignedCode(reader);
    }
    if (pps.redundantPictureCount)
        readUnsignedCode(reader);
    readBits(reader, 2);    // no_output_of_prior_pics_flag, long_term_reference_flag
    readSignedCode(reader); // slice_qp_delta
    // Types 5 to 9 mean the same as 0 to 4, so 4 and 9 are both SI, and 2 and 7 both I.
    if (slice.sliceType % 5 == 4)
        readSignedCode(reader); // slice_qs_delta
    // The value 1 turns the deblocking filter off, and the two offsets are then not coded.
    if (pps.deblockingControl && readUnsignedCode(reader) != 1) {
        readSignedCode(reader);
        readSignedCode(reader);
    }
    const size_t headerEnd = reader.position;
    const size_t stop = stopBit(payload);
    // CABAC data starts at the next whole byte: a header ending at bit 37 has its data at 40,
    // while CAVLC data starts at 37 itself.
    const size_t dataStart = pps.cabac ? (headerEnd + 7) / 8 * 8 : headerEnd;
    // A slice holds macroblocks: data between its header and its stop bit.
    if (reader.failed || (slice.sliceType % 5 != 2 && slice.sliceType % 5 != 4) ||
        dataStart >= stop)
        return false;

    BitWriter writer;
    copyBits(writer, payload, 0, slice.idrPicIdBegin);
    writeUnsignedCode(writer, id);
    copyBits(writer, payload, slice.idrPicIdEnd, headerEnd);
    if (pps.cabac) {
        // The arithmetic coded data starts on a byte, after cabac_alignment_one_bits.
        while (writer.used != 8)
            writeBits(writer, 1, 1);
        // Whole bytes are copied unchanged, the stop bit and whatever follows it included; only
        // the number of alignment bits can differ.
        writer.bytes.insert(writer.bytes.end(),
                            payload.begin() + static_cast<std::ptrdiff_t>(dataStart / 8),
                            payload.end());
    } else {
        // CAVLC data follows the header without alignment, so it may shift within its bytes; the
        // stop bit and the zeros that fill the last byte are written afresh.
        copyBits(writer, payload, headerEnd, stop);
        writeBits(writer, 1, 1);
        while (writer.used != 8)
            writeBits(writer, 0, 1);
    }
    rewritten.assign(unit.data, unit.data + 1);
    // Escaping comes last, over the final bytes, as shifted bits can form new patterns that need
    // emulation prevention.
    const std::vector<uint8_t> escaped = escapedPayload(writer.bytes);
    rewritten.insert(rewritten.end(), escaped.begin(), escaped.end());
    return true;
}

bool firstSliceOf(const std::vector<NalUnit> &units, const std::vector<H264Sps> &sequenceSets,
                  const std::vector<H264Pps> &pictureSets, H264SliceStart &slice) {
    std::vector<uint8_t> payload;
    // Only the first slice is tried: if its start cannot be read, later slices are not looked at.
    for (const NalUnit &unit : units)
        if (isSlice(unit))
            return parseSliceStart(unit, sequenceSets, pictureSets, payload, slice);
    return false;
}

} // namespace tavrel
