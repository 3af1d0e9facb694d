/*
 * Implements the services a module calls back into. They take no session argument, so SessionCall
 * leaves one in a thread-local pointer while the module is being called, and addFilter,
 * removeFilter and except record what they are told there. These three need a SessionCall alive on
 * the thread, as the pointer is null otherwise.
 */
#include "runner/host/host_services.h"

#include "runner/host/host_session.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tavrel {

namespace {

// Per thread: sessions on different threads call into the module at the same time, as the host's
// pipeline threads do.
thread_local HostSession *callingSession = nullptr;

FilterDefinition *__cdecl addFilter(FilterModule *fm, FilterDefinition *fd, int definitionSize) {
    HostSession &session = *callingSession;
    session.offeredDefinition = fd;
    session.offeredSize = definitionSize;
    if (session.refuseRegistration || definitionSize <= 0)
        return nullptr;
    // The host keeps a copy of its own: older definitions are shorter, newer ones longer.
    session.definition = FilterDefinition{};
    std::memcpy(
        &session.definition, fd,
        std::min<std::size_t>(static_cast<std::size_t>(definitionSize), sizeof(FilterDefinition)));
    // Comes after the copy, which may have overwritten module with the filter's own value.
    session.definition.module = fm;
    session.handle = &session.definition;
    return session.handle;
}

void __cdecl removeFilter(FilterDefinition *handle) {
    HostSession &session = *callingSession;
    session.removedHandles.push_back(handle);
    if (handle && handle == session.handle)
        session.handle = nullptr;
}

void __cdecl except(const char *format, ...) {
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    HostSession &session = *callingSession;
    // Recorded before any throw, so the message is in errors in both modes. When exceptions cannot
    // pass through the module, Throws acts like Returns.
    session.errors.emplace_back(message);
    if (session.exceptMode == ExceptMode::Throws && session.entry.exceptionsPassThrough)
        throw ExceptThrown{};
}

void __cdecl exceptOutOfMemory() {
    except("Out of memory");
}

bool __cdecl isFPUEnabled() {
    return true;
}
bool __cdecl isMMXEnabled() {
    return false;
}
void __cdecl initVTables(void *) {}
int32_t __cdecl getCPUFlags() {
    return 0;
}

int32_t __cdecl getHostVersionInfo(char *buffer, int length) {
    if (length < 1)
        return 0;
    // Cut to fit: a length of 7 yields "Tavrel" and the terminator.
    std::snprintf(buffer, static_cast<std::size_t>(length), "Tavrel runner");
    return 1;
}

} // namespace

const FilterFunctions kRunnerFilterFunctions = {
    addFilter,         removeFilter, isFPUEnabled, isMMXEnabled,       initVTables,
    exceptOutOfMemory, except,       getCPUFlags,  getHostVersionInfo,
};

// Keeping the previous pointer lets calls nest: when a callback leads to another call into a
// module, the outer session is current again afterwards.
SessionCall::SessionCall(HostSession &session) : outer(callingSession) {
    callingSession = &session;
}

SessionCall::~SessionCall() {
    callingSession = outer;
}

} // namespace tavrel
