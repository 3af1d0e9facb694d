// libFuzzer target: the smart job's H.264 reading and rewriting on any bytes, as a file's
// packets and stream header may hold. The first byte picks the framing (its low two bits:
// Annex B, lengths of 1, 2 or 4 bytes), whether the rest is a stream header (bit 2), and the
// idr_pic_id IDR slices are given (its top five bits). Units split and made again split the
// same; a header read and written again reads the same; an IDR slice rewritten reads with its
// new id and, rewritten back and forth again, comes out the same.
#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_parameter_sets.h"
#include "runner/video/h264_slice_header.h"
#include "runner/video/h264_stream_headers.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <vector>

namespace tavrel {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const NalUnit &unit) {
    return Bytes(unit.data, unit.data + unit.size);
}

void checkHeaders(const uint8_t *data, std::size_t size) {
    H264StreamHeaders headers;
    if (!readStreamHeaders(data, size, headers))
        return;
    const Bytes written = streamHeaderBytes(headers);
    H264StreamHeaders again;
    check(readStreamHeaders(written.data(), written.size(), again), "a header written reads");
    check(again.framing.lengthSize == headers.framing.lengthSize, "with its framing");
    check(again.sequenceSets == headers.sequenceSets && again.pictureSets == headers.pictureSets,
          "and its parameter sets");
    check(again.extension == headers.extension, "and what follows them");
}

void checkSlices(const std::vector<NalUnit> &units, uint32_t id) {
    std::vector<H264Sps> sequence;
    std::vector<H264Pps> picture;
    for (const NalUnit &unit : units) {
        if (nalType(unit) == kNalSps) {
            H264Sps sps;
            if (parseSps(unit, sps))
                sequence.push_back(sps);
        } else if (nalType(unit) == kNalPps) {
            H264Pps pps;
            if (parsePps(unit, sequence, pps))
                picture.push_back(pps);
        }
        std::vector<uint8_t> payload;
        H264SliceStart slice;
        if (!parseSliceStart(unit, sequence, picture, payload, slice) || slice.idrPicId < 0)
            continue;
        Bytes rewritten;
        if (!rewriteIdrPicId(unit, sequence, picture, id, rewritten))
            continue;
        const NalUnit changed{rewritten.data(), rewritten.size()};
        H264SliceStart read;
        check(parseSliceStart(changed, sequence, picture, payload, read),
              "a rewritten slice reads");
        check(read.idrPicId == static_cast<int>(id), "with its new idr_pic_id");
        check(read.sliceType == slice.sliceType && read.ppsId == slice.ppsId,
              "and the fields before it");
        Bytes back, forth;
        check(rewriteIdrPicId(changed, sequence, picture, static_cast<uint32_t>(slice.idrPicId),
                              back),
              "it is rewritten back");
        check(rewriteIdrPicId({back.data(), back.size()}, sequence, picture, id, forth),
              "and forth");
        check(forth == rewritten, "to the same bytes");
    }
}

} // namespace

int fuzzOneInput(const uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const int lengthSizes[] = {0, 1, 2, 4};
    const NalFraming framing{lengthSizes[data[0] & 3]};
    const bool header = (data[0] & 4) != 0;
    const uint32_t id = data[0] >> 3;
    ++data;
    --size;
    if (header) {
        checkHeaders(data, size);
        return 0;
    }
    std::vector<NalUnit> units;
    if (!splitNalUnits(data, size, framing, units))
        return 0;
    Bytes framed;
    for (const NalUnit &unit : units)
        check(appendNalUnit(framed, unit.data, unit.size, NalFraming{4}), "a unit fits 4 bytes");
    std::vector<NalUnit> again;
    check(splitNalUnits(framed.data(), framed.size(), NalFraming{4}, again), "units made split");
    check(again.size() == units.size(), "into as many");
    for (std::size_t k = 0; k < units.size(); ++k)
        check(bytesOf(again[k]) == bytesOf(units[k]), "each as it was");
    checkSlices(units, id);
    return 0;
}

} // namespace tavrel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
