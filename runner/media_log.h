#pragma once

// FFmpeg's libraries report through a log of their own, from any of their threads. The runner
// keeps it off the terminal and keeps its last error, often the most precise reason a failure
// has ("moov atom not found"), for its own one-line messages.

#include <string>

void startMediaLog();

// Forgets the error logged last, before a call whose failure is to be explained.
void clearLoggedError();

// Why a call of the libraries failed with code: the error they logged since clearLoggedError,
// or else the text of the code ("No such file or directory").
std::string mediaErrorText(int code);

// The error logged since clearLoggedError; empty if none.
std::string loggedError();
