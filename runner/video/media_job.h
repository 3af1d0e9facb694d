#pragma once

#include "runner/cli/command_line.h"
#include "runner/host/host_session.h"

#include <string>

namespace tavrel {

// A video file filtered into another in one process: the input decoded, each picture converted
// to the filter's 32-bit frame, filtered on the calling thread in source order, what the filter
// changed converted back into the decoded picture (frames it left alone go on as decoded), then
// encoded and written with every other stream copied. The stages run on threads of their own
// with bounded queues between them, so memory stays flat however long the video is. False with
// error when the job failed; the output is then left as it was.
bool runMediaJob(HostSession &session, const RunnerOptions &options, std::string &error);

} // namespace tavrel
