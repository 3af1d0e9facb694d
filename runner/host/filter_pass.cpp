/*
 * Sets the frame format before starting, so the start callback already sees the bitmaps' size, and
 * keeps the failure text for the caller.
 */
#include "runner/host/filter_pass.h"

namespace tavrel {

FilterPass::FilterPass(HostSession &host, int32_t width, int32_t height) : session(host) {
    setFrameFormat(session, width, height);
    started = startPass(session);
    if (!started)
        error =
            session.errors.empty() ? "the filter's start callback failed" : session.errors.back();
}

FilterPass::~FilterPass() {
    endPass(session);
}

} // namespace tavrel
