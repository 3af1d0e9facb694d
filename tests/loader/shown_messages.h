#pragma once

#include "compositing/logo_filter_data.h"

#include <ostream>
#include <string>
#include <vector>

// What the loader showed the user: a box on Windows, a line on stderr natively.
struct ShownMessage {
    std::string caption;
    std::string text;
};

inline bool operator==(const ShownMessage &a, const ShownMessage &b) {
    return a.caption == b.caption && a.text == b.text;
}

inline std::ostream &operator<<(std::ostream &out, const ShownMessage &message) {
    return out << '"' << message.caption << "\": \"" << message.text << '"';
}

struct WatchedLoad {
    int result;
    std::vector<ShownMessage> shown;
};

// Runs loadBitmap24 and collects what it shows. On Windows a thread hook closes every box as it
// comes up, after checking its form (no owner, one OK button, no icon) and that path is closed.
WatchedLoad loadWatched(const char *path, LogoImage &image);
