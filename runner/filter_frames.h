#pragma once

#include "runner/frame_stream.h"
#include "runner/host_session.h"

#include <cstdint>
#include <string>

// One rendering pass over the whole stream: the parameter callback for the first frame's size,
// start, one run per frame (source frame numbers counting up from firstSourceFrame), each frame
// written once filtered, end. Stops at the first failure; nothing is written after it.
bool filterFrames(HostSession &session, FrameStream &stream, uint32_t firstSourceFrame,
                  std::string &error);
