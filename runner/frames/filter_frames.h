#pragma once

#include "runner/frames/frame_stream.h"
#include "runner/host/host_session.h"
#include "runner/system/progress_line.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// One rendering pass over the whole stream: the parameter callback for the first frame's size,
// start, one run per frame (source frame numbers counting up from firstSourceFrame), each frame
// written once filtered, end. Once the pass has started, the next frames are read and the last
// ones written on two threads of their own while the filter runs, with a few frames in rotation;
// the filter still gets the frames one at a time, in order, on the calling thread. Stops at the
// first failure; nothing is written after it. Raw video without a single frame is a failure; no
// BMP files, no pass. With a progress line, each written frame is counted on it, and it is ended
// before the pass returns. The session's pass watch is told as the frames start and when all
// went through.
bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  ProgressLine *progress, std::string &error);

} // namespace tavrel
