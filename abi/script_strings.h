#pragma once

// Strings in the host's script lines, as its script reader reads them back and the plug-in
// writes its own line: between double quotes, with a backslash before every backslash and
// double quote in the text.

namespace tavrel {

// Writes the characters from begin to end to out, escaped; returns out past the last.
template <typename Out> Out escapeScriptString(const char *begin, const char *end, Out out) {
    for (; begin != end; ++begin) {
        if (*begin == '\\' || *begin == '"')
            *out++ = '\\';
        *out++ = *begin;
    }
    return out;
}

} // namespace tavrel
