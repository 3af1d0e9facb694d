// H.264 streams that x264 writes, read by the smart job's own parser: their parameter sets as
// they were asked for, x264 asked for a segment with options read from them writing the same
// coding tools under parameter sets of another id, and IDR pictures whose idr_pic_id is changed
// decoding to the very same pictures.

#include "media_test_support.h"

#include "runner/video/h264_nal_units.h"
#include "runner/video/h264_parameter_sets.h"
#include "runner/video/h264_segment_settings.h"
#include "runner/video/h264_slice_header.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Bytes = std::vector<uint8_t>;

// A raw Annex B stream of x264's of a few small pictures.
std::string encoded(const std::string &name, const Arguments &options, int frames = 3) {
    // Order matters to ffmpeg: the caller's options come after the input and the codec, so they
    // apply to the output and can set the encoder up, and the output name comes last.
    Arguments arguments = {
        "-f",   "lavfi",  "-i", "testsrc2=size=72x40:rate=25", "-frames:v", std::to_string(frames),
        "-c:v", "libx264"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-f", "h264", "-y", name});
    const ProgramRun run = ffmpeg(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return contents(name);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before
// ffmpeg is asked to open it.
void writeFile(const std::string &path, const Bytes &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

// A unit is a pointer and a size, so keep the string alive for as long as its units are in use.
std::vector<NalUnit> unitsOf(const std::string &stream) {
    std::vector<NalUnit> units;
    splitNalUnits(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(), NalFraming{0},
                  units);
    return units;
}

// Both lists are in stream order, and a set sent again is added again. Parsing a picture set or a
// slice takes these lists, as each refers to its parent set by id.
struct Sets {
    std::vector<H264Sps> sequence;
    std::vector<H264Pps> picture;
};

// Each set as the stream has it; false when one does not parse.
bool readSets(const std::vector<NalUnit> &units, Sets &sets) {
    // A picture set is parsed against the sequence sets seen so far, so its sequence set has to
    // come earlier in the stream. Each set is parsed in place, so after a failure the last entry
    // may be incomplete.
    for (const NalUnit &unit : units) {
        if (nalType(unit) == kNalSps) {
            sets.sequence.emplace_back();
            if (!parseSps(unit, sets.sequence.back()))
                return false;
        } else if (nalType(unit) == kNalPps) {
            sets.picture.emplace_back();
            if (!parsePps(unit, sets.sequence, sets.picture.back()))
                return false;
        }
    }
    // A stream lacking either kind counts as unread, which lets callers use front() on both lists.
    return !sets.sequence.empty() && !sets.picture.empty();
}

// The command line words of libx264's options.
Arguments optionWords(const std::vector<CodecOption> &options) {
    // Each option gives two words, a name with a dash before it and its value, in the order
    // listed.
    Arguments words;
    for (const CodecOption &option : options)
        words.insert(words.end(), {"-" + option.first, option.second});
    return words;
}

struct SetsCase {
    const char *what;
    Arguments options;
    H264Sps sps; // the fields checked
    H264Pps pps;
};

// Each case is encoded, its sets are compared with the expected ones, then a segment is encoded
// with options derived from those sets and its own sets are compared with the stream's. The
// helpers fill in only what differs between cases; fields left at their defaults, such as id and
// the colour tags, are compared as well.
TEST(H264Streams, ParameterSetsReadAndMatchedBySegments) {
    const auto sps = [](int profile, int level, int chroma, int bits, int refs, int reorder) {
        H264Sps s;
        s.profile = profile;
        s.level = level;
        s.chromaFormat = chroma;
        s.lumaBits = bits;
        s.maxRefFrames = refs;
        s.reorderFrames = reorder;
        s.restricted = true;
        return s;
    };
    const auto pps = [](bool cabac, bool transform8x8, bool weighted) {
        H264Pps p;
        p.cabac = cabac;
        p.transform8x8 = transform8x8;
        p.weightedPrediction = weighted;
        return p;
    };
    // The reordering expected follows the B pictures: none without them, 1 when they are not used
    // as references, 2 with a pyramid. The interlaced case expects level 21 although its pictures
    // are tiny, because H.264 allows interlaced coding from level 2.1 on.
    std::vector<SetsCase> cases = {
        {"baseline",
         {"-profile:v", "baseline", "-level:v", "3.0"},
         sps(66, 30, 1, 8, 3, 0),
         pps(false, false, false)},
        {"main, B pictures without a pyramid",
         {"-profile:v", "main", "-x264-params", "bframes=2:b-pyramid=none:ref=2"},
         sps(77, 10, 1, 8, 2, 1),
         pps(true, false, true)},
        {"high with a pyramid, a sample aspect ratio, colour tags and sps id 5",
         {"-profile:v", "high", "-level:v", "4.1", "-vf", "setsar=4/3", "-color_primaries", "bt709",
          "-color_trc", "bt709", "-colorspace", "bt709", "-x264-params",
          "bframes=3:b-pyramid=normal:ref=4:sps-id=5"},
         sps(100, 41, 1, 8, 4, 2),
         pps(true, true, true)},
        {"high 10, full range, CAVLC without weighted prediction",
         {"-pix_fmt", "yuv420p10le", "-color_range", "pc", "-x264-params",
          "cabac=0:weightp=0:bframes=0"},
         sps(110, 10, 1, 10, 3, 0),
         pps(false, true, false)},
        {"high 4:2:2, interlaced",
         {"-pix_fmt", "yuv422p", "-flags", "+ildct+ilme"},
         sps(122, 21, 2, 8, 4, 2),
         pps(true, true, false)},
        {"intra only",
         {"-x264-params", "keyint=1"},
         sps(100, 10, 1, 8, 0, 0),
         pps(true, true, false)},
    };
    // Fields the helpers take no argument for. They are set by index, so inserting or moving a
    // case above means changing these numbers too.
    cases[2].sps.sarWidth = 4;
    cases[2].sps.sarHeight = 3;
    // bt709 has code 1 in all three fields.
    cases[2].sps.primaries = cases[2].sps.transfer = cases[2].sps.matrix = 1;
    // x264 gives its picture set the same id as its sequence set, so sps-id=5 shows up in both.
    cases[2].sps.id = cases[2].pps.id = 5;
    cases[3].sps.fullRange = true;
    cases[4].sps.frameMbsOnly = false;
    cases[5].sps.restricted = false;

    // File names carry the case's index so that no case overwrites another's. An ASSERT in here
    // leaves only the current case.
    runAtOnce(cases, [](const SetsCase &c, std::size_t k) {
        const std::string stream = encoded("sets" + std::to_string(k) + ".h264", c.options);
        Sets sets;
        ASSERT_TRUE(readSets(unitsOf(stream), sets)) << c.what;
        const H264Sps &s = sets.sequence.front();
        const H264Pps &p = sets.picture.front();
        const H264Sps &e = c.sps;
        EXPECT_EQ(s.id, e.id) << c.what;
        EXPECT_EQ(s.profile, e.profile) << c.what;
        EXPECT_EQ(s.level, e.level) << c.what;
        EXPECT_EQ(s.chromaFormat, e.chromaFormat) << c.what;
        EXPECT_EQ(s.lumaBits, e.lumaBits) << c.what;
        EXPECT_EQ(s.maxRefFrames, e.maxRefFrames) << c.what;
        EXPECT_EQ(s.frameMbsOnly, e.frameMbsOnly) << c.what;
        // A width of 72 is four and a half macroblocks of 16, rounded up to 5.
        EXPECT_EQ(s.widthInMbs, 5) << c.what;
        // Multiplied crosswise, so equal ratios match even when written with different terms: 8:6
        // against 4:3 gives 24 on both sides.
        EXPECT_EQ(s.sarWidth * e.sarHeight, e.sarWidth * s.sarHeight) << c.what;
        EXPECT_EQ(s.fullRange, e.fullRange) << c.what;
        // The three codes are put side by side as digits, so that one check covers them: bt709
        // gives 111.
        EXPECT_EQ(s.primaries * 100 + s.transfer * 10 + s.matrix,
                  e.primaries * 100 + e.transfer * 10 + e.matrix)
            << c.what;
        EXPECT_EQ(s.restricted, e.restricted) << c.what;
        EXPECT_EQ(s.reorderFrames, e.reorderFrames) << c.what;
        EXPECT_EQ(p.id, e.id) << c.what;
        EXPECT_EQ(p.spsId, e.id) << c.what;
        EXPECT_EQ(p.cabac, c.pps.cabac) << c.what;
        EXPECT_EQ(p.transform8x8, c.pps.transform8x8) << c.what;
        EXPECT_EQ(p.weightedPrediction, c.pps.weightedPrediction) << c.what;

        // A segment of this stream, its times leaving room for any reordering: the same tools
        // under sets of a free id, never more reordering than the stream's sets say.
        std::vector<CodecOption> options;
        std::string why;
        // The streams use id 0 or 5, so the highest id, 31, is free in every case.
        const int free = freeParameterSetId(sets.sequence, sets.picture);
        EXPECT_EQ(free, 31) << c.what;
        ASSERT_TRUE(x264SegmentOptions(s, p, {2, 12, free}, options, why)) << why;
        Arguments words = optionWords(options);
        // The segment is encoded from the test source again, so the options that shape the
        // pictures themselves, their pixel format, interlacing, range and aspect ratio, are
        // carried over from the case along with the value after each.
        for (const char *keep : {"-pix_fmt", "-flags", "-color_range", "-vf"})
            for (std::size_t at = 0; at + 1 < c.options.size(); ++at)
                if (c.options[at] == keep)
                    words.insert(words.end(), {c.options[at], c.options[at + 1]});
        const std::string segment = encoded("segment" + std::to_string(k) + ".h264", words, 12);
        Sets again;
        ASSERT_TRUE(readSets(unitsOf(segment), again)) << c.what;
        const H264Sps &t = again.sequence.front();
        const H264Pps &q = again.picture.front();
        EXPECT_EQ(t.id, free) << c.what;
        EXPECT_EQ(q.id, free) << c.what;
        EXPECT_EQ(t.profile, s.profile) << c.what;
        EXPECT_EQ(t.level, s.level) << c.what;
        EXPECT_EQ(t.chromaFormat, s.chromaFormat) << c.what;
        EXPECT_EQ(t.lumaBits, s.lumaBits) << c.what;
        EXPECT_EQ(t.frameMbsOnly, s.frameMbsOnly) << c.what;
        EXPECT_EQ(t.sarWidth * s.sarHeight, s.sarWidth * t.sarHeight) << c.what;
        // Upper bounds and not equality: the segment may reorder less or use fewer references than
        // the stream allows. An intra-only stream states 0 references, and 1 is still accepted for
        // its segment.
        EXPECT_LE(t.reorderFrames, s.reorderFrames) << c.what;
        EXPECT_LE(t.maxRefFrames, std::max(s.maxRefFrames, 1)) << c.what;
        EXPECT_EQ(q.cabac, p.cabac) << c.what;
        EXPECT_EQ(q.transform8x8, p.transform8x8) << c.what;
        EXPECT_EQ(q.weightedPrediction, p.weightedPrediction) << c.what;
        // In-band before the segment's only IDR picture.
        int idrs = 0;
        // Counts slice units, which equals the number of IDR pictures while each has a single
        // slice. A stream without reference frames is matched by a segment of 12 IDR pictures, one
        // for each frame; the others have one at the start.
        for (const NalUnit &unit : unitsOf(segment))
            idrs += nalType(unit) == kNalIdrSlice;
        EXPECT_EQ(idrs, s.maxRefFrames == 0 ? 12 : 1) << c.what;
    });
}

// The refusal carries its reason as text, compared here word for word, so a change of wording in
// x264SegmentOptions has to be made here too.
TEST(H264Streams, StreamsTheSegmentsCannotMatchAreRefused) {
    H264Sps sps;
    H264Pps pps;
    std::vector<CodecOption> options;
    std::string why;
    sps.profile = 88; // extended
    EXPECT_FALSE(x264SegmentOptions(sps, pps, {}, options, why));
    EXPECT_EQ(why, "x264 cannot write its profile (profile_idc 88)");
    // Back to a profile that can be written, so that the second refusal can come only from the
    // chroma format.
    sps.profile = 100;
    sps.chromaFormat = 0;
    EXPECT_FALSE(x264SegmentOptions(sps, pps, {}, options, why));
    EXPECT_EQ(why, "its pictures are monochrome, which the segments would not be");
}

TEST(H264Streams, SegmentsTakeTheHighestSetIdNoSetHas) {
    // Ids taken by a sequence set or a picture set, of which x264's take one for both.
    std::vector<H264Sps> sequence(2);
    std::vector<H264Pps> picture(2);
    // Ids 31 and 30 are taken, one by a sequence set and one by a picture set, so the search
    // downwards stops at 29.
    sequence[0].id = 31;
    picture[0].id = 0;
    picture[1].id = 30;
    EXPECT_EQ(freeParameterSetId(sequence, picture), 29);
    // With all 32 ids taken by sequence sets alone there is none left, and the answer is -1.
    sequence.resize(32);
    for (int id = 0; id < 32; ++id)
        sequence[static_cast<std::size_t>(id)].id = id;
    EXPECT_EQ(freeParameterSetId(sequence, picture), -1);
}

// Every IDR picture's idr_pic_id changed: each to a code of another length than x264's.
Bytes withIdrIds(const std::string &stream, uint32_t firstId, bool &rewrote) {
    Bytes out;
    Sets sets;
    // The ids count up from firstId, since two IDR pictures in a row must not have the same
    // idr_pic_id.
    uint32_t id = firstId;
    // Turns false at the first slice that cannot be rewritten and stays so. The later ones are
    // then not tried, and their units go out as they were.
    rewrote = true;
    for (const NalUnit &unit : unitsOf(stream)) {
        // Sets are gathered on the way because rewriting a slice needs those that came before it:
        // the place of idr_pic_id in the header depends on their fields.
        if (nalType(unit) == kNalSps) {
            sets.sequence.emplace_back();
            parseSps(unit, sets.sequence.back());
        } else if (nalType(unit) == kNalPps) {
            sets.picture.emplace_back();
            parsePps(unit, sets.sequence, sets.picture.back());
        }
        // Starts as a copy, so units other than IDR slices pass through unchanged.
        Bytes rewritten(unit.data, unit.data + unit.size);
        if (nalType(unit) == kNalIdrSlice)
            rewrote =
                rewrote && rewriteIdrPicId(unit, sets.sequence, sets.picture, id++, rewritten);
        appendNalUnit(out, rewritten.data(), rewritten.size(), NalFraming{0});
    }
    return out;
}

// An id of another length moves all the bits behind it. CAVLC slice data follows the header
// directly and has to be shifted, while CABAC data starts on a byte boundary after padding, so
// both kinds are tried. Interlacing, bit depth, chroma format and deblocking vary what else the
// slice header and data hold.
TEST(H264Streams, ChangedIdrPicIdsDecodeToTheSamePictures) {
    struct IdCase {
        const char *what;
        Arguments options;
    };
    const std::vector<IdCase> cases = {
        {"CABAC", {}},
        {"CAVLC", {"-x264-params", "cabac=0"}},
        {"CAVLC, interlaced, 10 bits",
         {"-x264-params", "cabac=0", "-flags", "+ildct+ilme", "-pix_fmt", "yuv420p10le"}},
        {"CABAC without deblocking, 4:4:4",
         {"-x264-params", "no-deblock=1", "-pix_fmt", "yuv444p"}},
    };
    runAtOnce(cases, [](const IdCase &c, std::size_t k) {
        Arguments options = c.options;
        // Makes every picture an IDR picture, so the six frames give six ids to change.
        options.insert(options.end(), {"-g", "1"});
        const std::string name = "ids" + std::to_string(k);
        const std::string stream = encoded(name + ".h264", options, 6);
        // Starting at 2, the codes take 3 to 7 bits; from 40 on they take 11, enough to move what
        // follows by more than a byte.
        for (uint32_t firstId : {2u, 40u}) {
            bool rewrote = false;
            const Bytes changed = withIdrIds(stream, firstId, rewrote);
            ASSERT_TRUE(rewrote) << c.what;
            const std::string changedName = name + "_" + std::to_string(firstId) + ".h264";
            writeFile(changedName, changed);

            Sets sets;
            // Kept in a variable because the units below point into it.
            const std::string changedStream = contents(changedName);
            const std::vector<NalUnit> units = unitsOf(changedStream);
            ASSERT_TRUE(readSets(units, sets));
            uint32_t id = firstId;
            std::vector<uint8_t> payload;
            for (const NalUnit &unit : units) {
                H264SliceStart slice;
                // A slice that fails to parse is passed over without advancing id, so the count
                // checked after the loop comes out short and catches it.
                if (nalType(unit) == kNalIdrSlice &&
                    parseSliceStart(unit, sets.sequence, sets.picture, payload, slice)) {
                    EXPECT_EQ(slice.idrPicId, static_cast<int>(id++)) << c.what;
                }
            }
            EXPECT_EQ(id, firstId + 6) << c.what;
            // framemd5 prints a hash for each decoded frame, so equal output means equal pictures.
            // With only errors logged, an empty error stream shows that the decoder had no
            // complaint about the rewritten slices.
            const ProgramRun decoded =
                ffmpeg({"-v", "error", "-i", changedName, "-f", "framemd5", "-"});
            EXPECT_EQ(decoded.err, "") << c.what;
            EXPECT_EQ(decoded.out,
                      ffmpeg({"-v", "error", "-i", name + ".h264", "-f", "framemd5", "-"}).out)
                << c.what;
        }
    });
}

} // namespace

} // namespace tavrel
