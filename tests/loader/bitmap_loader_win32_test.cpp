#include "compositing/bitmap_loader.h"

#include "tests/loader/bmp_fixture.h"
#include "tests/loader/held_image.h"
#include "tests/support/import_patch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <windows.h>

namespace tavrel {

namespace {

HANDLE openWith(const char *path, DWORD access, DWORD share) {
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True when no other handle holds the file: an open without sharing succeeds.
bool fileIsFree(const char *path) {
    const HANDLE file = openWith(path, GENERIC_READ | GENERIC_WRITE, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

TEST(BitmapLoaderWin32, SharesTheFileWithReadersOnly) {
    const char *path = "loader-shared.bmp";
    ASSERT_TRUE(writeFile(path, bmp24(2, 2)));

    const HANDLE reader = openWith(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    LogoImage image{0, 0, nullptr};
    const char *formatError = nullptr;
    EXPECT_EQ(loadBitmap24(path, image, formatError), 1) << "another reader keeps the loader out";
    std::free(image.pixels);
    CloseHandle(reader);

    const HANDLE writer = openWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HeldImage held;
    EXPECT_EQ(loadBitmap24(path, held.image, formatError), 0)
        << "the loader opened a file that is open for writing";
    EXPECT_EQ(formatError, nullptr);
    EXPECT_TRUE(held.untouched());
    CloseHandle(writer);
    EXPECT_TRUE(fileIsFree(path));
    DeleteFileA(path);
}

// Allocations from 1 GiB on fail, as in a process whose address space is taken: a 32-bit one
// could not give them anyway, and a 64-bit one would.
void *(__cdecl *realMalloc)(std::size_t) = nullptr;
void *__cdecl mallocBelowOneGiB(std::size_t size) {
    return size >= (std::size_t{1} << 30) ? nullptr : realMalloc(size);
}

TEST(BitmapLoaderWin32, FailedAllocationReleasesTheFile) {
    // 3 GiB of pixel rows, in a sparse file that really holds them: the loader gets past the size
    // check and fails at the allocation.
    const HMODULE program = GetModuleHandleA(nullptr);
    realMalloc = reinterpret_cast<void *(__cdecl *)(std::size_t)>(
        patchImport(program, "msvcrt.dll", "malloc", reinterpret_cast<void *>(mallocBelowOneGiB)));
    ASSERT_NE(realMalloc, nullptr);
    const char *path = "loader-huge.bmp";
    ASSERT_TRUE(writeFile(path, withFields(bmp24(1, 1), {{kWidth, 16384}, {kHeight, 65535}})));
    const HANDLE file = openWith(path, GENERIC_WRITE, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 54 + 16384LL * 3 * 65535;
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);

    HeldImage held;
    const char *formatError = "not written";
    const int loaded = loadBitmap24(path, held.image, formatError);
    patchImport(program, "msvcrt.dll", "malloc", reinterpret_cast<void *>(realMalloc));
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(formatError, nullptr);
    EXPECT_TRUE(held.untouched());
    EXPECT_TRUE(fileIsFree(path)) << "the loader left the file open";
    DeleteFileA(path);
}

} // namespace

} // namespace tavrel
