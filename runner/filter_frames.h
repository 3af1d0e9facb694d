#pragma once

#include "runner/frame_stream.h"
#include "runner/host_session.h"
#include "runner/progress_line.h"

#include <cstdint>
#include <string>

// One rendering pass over the whole stream: the parameter callback for the first frame's size,
// start, one run per frame (source frame numbers counting up from firstSourceFrame), each frame
// written once filtered, end. Stops at the first failure; nothing is written after it. With a
// progress line, each written frame is counted on it, and it is ended before the pass returns.
bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  ProgressLine *progress, std::string &error);
