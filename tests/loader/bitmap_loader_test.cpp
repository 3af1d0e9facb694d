/*
 * Runs loadBitmap24 on the files of loaderCases and on paths that have no bitmap behind them. A
 * load must give the pixels of fixtureColour; a refusal must return 0 and leave the marks of
 * HeldImage in place.
 */
#include "compositing/bitmap_loader.h"

#include "tests/loader/held_image.h"
#include "tests/loader/loader_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrel {

namespace {

// Image rows follow the file's, bottom row first: memory row k is file row k.
void expectFixturePixels(const LogoImage &image) {
    for (int32_t k = 0; k < image.height; ++k)
        for (int32_t c = 0; c < image.width; ++c) {
            const Bgr colour = fixtureColour(c, k);
            // Blue is the low byte and alpha is full: column 0 of row 0 holds blue 1, green 0x80
            // and red 0xF0, so 0xFFF08001.
            const uint32_t expected =
                colour.blue | colour.green << 8 | colour.red << 16 | 0xFF000000u;
            const uint32_t actual = image.pixels[k * image.width + c];
            if (actual != expected) {
                ADD_FAILURE() << "column " << c << " of memory row " << k << ": " << std::hex
                              << actual << " instead of " << expected;
                return;
            }
        }
}

// Compares reasons by their characters, not their addresses, and gives null a text, since a
// std::string cannot be built from it.
std::string textOf(const char *reason) {
    return reason ? reason : "(none)";
}

TEST(BitmapLoader, TakesOrRefusesEachFile) {
    const std::vector<LoaderCase> cases = loaderCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LoaderCase &test = cases[i];
        SCOPED_TRACE(test.name);
        const std::string path = "loader-case-" + std::to_string(i) + ".bmp";
        ASSERT_TRUE(writeFile(path, test.file));
        HeldImage held;
        LogoImage &image = held.image;

        // No case expects this text, so a loader that leaves formatError unwritten fails even
        // where null is expected.
        const char *formatError = "not written";
        const int result = loadBitmap24(path.c_str(), image, formatError);
        EXPECT_EQ(textOf(formatError), textOf(test.message));
        if (test.width > 0) {
            ASSERT_EQ(result, 1);
            ASSERT_EQ(image.width, test.width);
            ASSERT_EQ(image.height, test.height);
            expectFixturePixels(image);
            // Freed on this branch alone: after a refusal pixels still points into held.
            std::free(image.pixels);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(held.untouched());
        }
        // Windows refuses to remove a file that is still open.
        EXPECT_EQ(std::remove(path.c_str()), 0) << "the loader left the file open";
    }
}

TEST(BitmapLoader, PathsWithoutABitmapFailWithoutAReason) {
    // "" is the path of a fresh record; "." is a folder.
    for (const char *path : {"", "no-such-file.bmp", "no-such-folder/logo.bmp", "."}) {
        SCOPED_TRACE(path);
        HeldImage held;
        const char *formatError = "not written";
        EXPECT_EQ(loadBitmap24(path, held.image, formatError), 0);
        EXPECT_EQ(formatError, nullptr);
        EXPECT_TRUE(held.untouched());
    }
}

} // namespace

} // namespace tavrel
