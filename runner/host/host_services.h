#pragma once

#include "abi/host_abi.h"

namespace tavrel {

struct HostSession;

// The host's service table. addFilter, removeFilter and Except get no context of their own:
// they act on the session whose call into the module is under way on the calling thread (see
// SessionCall).
extern const FilterFunctions kRunnerFilterFunctions;

// Marks session as the one calling into the module on this thread, for as long as the call lasts.
struct SessionCall {
    explicit SessionCall(HostSession &session);
    ~SessionCall();
    SessionCall(const SessionCall &) = delete;
    SessionCall &operator=(const SessionCall &) = delete;
    HostSession *outer;
};

// Thrown by Except in ExceptMode::Throws, through the module's frames back into the session.
struct ExceptThrown {};

} // namespace tavrel
