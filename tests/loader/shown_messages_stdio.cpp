/*
 * Collects what a load prints by pointing descriptor 2 at a temporary file while the loader runs,
 * then splits the captured lines into caption and text. The descriptor belongs to the whole
 * process, so other output to stderr during the load is captured too.
 */
#include "shown_messages.h"

#include "compositing/bitmap_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// A sanitizer report raised during a load must still reach the real stderr.
void sendSanitizerReportsTo(int fd) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(fd)));
#else
    (void)fd;
#endif
}

std::vector<ShownMessage> parseLines(std::FILE *capture) {
    std::vector<ShownMessage> shown;
    // A line of more than 511 characters arrives in pieces, each becoming an entry.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, capture)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        // Splits at the first ": " only, so "a: b: c" has the caption a and the text "b: c".
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            shown.push_back({"", line});
        else
            shown.push_back({line.substr(0, colon), line.substr(colon + 2)});
    }
    return shown;
}

} // namespace

WatchedLoad loadWatched(const char *path, LogoImage &image) {
    std::FILE *capture = std::tmpfile();
    if (!capture) {
        ADD_FAILURE() << "no temporary file to capture stderr";
        return {loadBitmap24(path, image), {}};
    }
    std::fflush(stderr);
    const int savedStderr = dup(2);
    sendSanitizerReportsTo(savedStderr);
    dup2(fileno(capture), 2);
    const int result = loadBitmap24(path, image);
    // Anything still buffered must go out before descriptor 2 points back.
    std::fflush(stderr);
    dup2(savedStderr, 2);
    sendSanitizerReportsTo(2);
    close(savedStderr);
    // Descriptor 2 shared the capture's file position, which now stands at the end.
    std::rewind(capture);
    WatchedLoad load{result, parseLines(capture)};
    std::fclose(capture);
    return load;
}
