/*
 * Turns the measured rates into a Markdown table. Results are first put back in case order, then
 * gathered by group (kernel and scene) and variant, keeping the best rate for each pair, and
 * finally printed one group a line. Rates stay in items per second until they are printed, so the
 * ratios work the same way for pixels and for frames.
 */
#include "bench/bench_summary.h"

#include "compositing/row_kernels.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace tavrel {

namespace {

// The pattern must take exactly one double; text beyond 63 characters is cut off.
std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Frames are shown as time, where lower is better, pixels as throughput: 20000 frames/s prints as
// 50000 ns/frame, 2.5e9 pixels/s as 2500 Mpx/s.
std::string rate(bool frames, double itemsPerSecond) {
    if (frames)
        return format("%.0f ns/frame", 1e9 / itemsPerSecond);
    return format("%.0f Mpx/s", itemsPerSecond / 1e6);
}

} // namespace

void printSummary(std::vector<BenchResult> results, std::ostream &out) {
    // In the order of the cases, whatever order they ran in.
    std::sort(results.begin(), results.end(), [](const BenchResult &a, const BenchResult &b) {
        // The pointers lead into one vector, so address order is case order.
        return std::less<const BenchCase *>()(a.benchCase, b.benchCase);
    });
    // Vectors keep the order of first appearance for columns and lines; the maps would sort them
    // by name.
    std::vector<std::string> variants, groups;
    std::map<std::string, std::map<std::string, double>> rates; // group -> variant -> items/s
    std::map<std::string, bool> frames;                         // group -> items are frames
    for (const BenchResult &r : results) {
        const BenchCase &c = *r.benchCase;
        // The bar inside the name splits it into the table's first two cells.
        const std::string group = c.kernel + " | " + c.scene;
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
        frames[group] = c.frames;
        if (c.variant != "memcpy" &&
            std::find(variants.begin(), variants.end(), c.variant) == variants.end())
            variants.push_back(c.variant);
        // A new entry starts at 0, so the first rate replaces it and repeated runs keep the
        // highest.
        double &best = rates[group][c.variant];
        best = std::max(best, r.itemsPerSecond);
    }

    out << "\nSelected row kernels: " << selectRowKernels().name << "\n\n| kernel | scene |";
    for (const std::string &v : variants)
        out << " " << v << " |";
    out << " memcpy |\n|---|---|";
    // One pass more than there are variants, for the memcpy column.
    for (std::size_t i = 0; i <= variants.size(); ++i)
        out << "---|";
    out << "\n";
    for (const std::string &group : groups) {
        const std::map<std::string, double> &row = rates[group];
        const auto plain = row.find("plain");
        out << "| " << group << " |";
        for (const std::string &v : variants) {
            const auto it = row.find(v);
            out << " ";
            // A variant with no result for this group leaves its cell empty, which keeps the
            // columns aligned.
            if (it != row.end()) {
                out << rate(frames[group], it->second);
                if (plain != row.end() && v != "plain")
                    out << format(" (%.2fx)", it->second / plain->second);
            }
            out << " |";
        }
        const auto memcpyRate = row.find("memcpy");
        if (memcpyRate != row.end()) {
            // Dividing memcpy's rate by the copy's gives the ratio of their times: 4000 against
            // 2000 Mpx/s means the copy takes 2.00x as long.
            out << " " << rate(frames[group], memcpyRate->second);
            const auto fastest = row.find(variants.back());
            if (fastest != row.end())
                out << " (" << variants.back() << " copy takes "
                    << format("%.2fx its time)", memcpyRate->second / fastest->second);
        }
        out << " |\n";
    }
}

} // namespace tavrel
