#pragma once

#include "runner/host/host_session.h"

#include <cstdint>
#include <string>

namespace tavrel {

// One rendering pass of the filter over frames of one size, as a host runs it: the parameter
// callback for that size and the start callback when made, the end callback when it goes,
// whether the start worked or not.
struct FilterPass {
    FilterPass(HostSession &host, int32_t width, int32_t height);
    ~FilterPass();
    FilterPass(const FilterPass &) = delete;
    FilterPass &operator=(const FilterPass &) = delete;

    HostSession &session;
    bool started;
    // Why the start failed: the filter's last message, or the host's line when it gave none.
    std::string error;
};

} // namespace tavrel
