#pragma once

#include "runner/host/changeable_frames.h"
#include "runner/host/host_session.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

struct MediaJob {
    std::string input;
    std::string output;
    std::string codec; // empty: the default for the input
    std::vector<std::pair<std::string, std::string>> codecOptions; // key, value; in order
    uint32_t firstSourceFrame = 0;                                 // of the input's first frame
    ChangeableFrames changeable;
    bool quiet = false;
    bool reencodeAll = false; // the whole video through the encoder, even where it need not be
};

// A video file filtered into another in one process.
//
// The smart job, where the input's codec allows it (codec_family.h): the input's video packets
// are indexed first (demuxed, not decoded), then only the groups of packets that hold a frame the
// filter can change are decoded, filtered and encoded again; every other video packet is copied
// as it is, bytes, times and flags. Otherwise, or with reencodeAll, the whole-file job: every
// packet decoded and encoded again; a line says why when the smart job was meant.
//
// Both run the same stages: the input decoded, each picture the filter can change converted to
// the filter's 32-bit frame, filtered on the calling thread in source order, what the filter
// changed converted back into the decoded picture (frames it cannot change, or left alone, go on
// as decoded), then encoded and written with every other stream copied. The stages run on
// threads of their own with bounded queues between them, so memory stays flat however long the
// video is. False with error when the job failed; the output is then left as it was.
bool runMediaJob(HostSession &session, const MediaJob &job, std::string &error);

} // namespace tavrel
