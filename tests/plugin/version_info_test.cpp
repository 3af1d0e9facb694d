// The module file's version information, read as Explorer reads it.

#include "tests/support/plugin_test.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tavrel {

namespace {

// The information is read from the file on disk, so the module is not loaded and none of its code
// runs.
TEST(VersionInfo, NamesTheProductItsVersionAndLicence) {
    const std::string module = fileBesideTestProgram("tavrel.vdf");
    DWORD ignored = 0;
    // The size is 0 when the file has no version resource, which leaves the block empty and ends
    // the test here.
    std::vector<char> block(GetFileVersionInfoSizeA(module.c_str(), &ignored));
    ASSERT_FALSE(block.empty()) << "no VERSIONINFO in " << module;
    ASSERT_TRUE(
        GetFileVersionInfoA(module.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));

    void *found = nullptr;
    UINT length = 0;
    // The root block holds the fixed, binary part. The pointer returned leads into block, which
    // must therefore outlive every use of it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &found, &length));
    const auto &fixed = *static_cast<const VS_FIXEDFILEINFO *>(found);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
    // Each half packs two 16-bit parts, the first in the high word: version 1.2.3 would give
    // 0x00010002 and 0x00030000.
    const DWORD versionHigh = TAVREL_VERSION_MAJOR << 16 | TAVREL_VERSION_MINOR;
    const DWORD versionLow = TAVREL_VERSION_PATCH << 16;
    EXPECT_EQ(fixed.dwFileVersionMS, versionHigh);
    EXPECT_EQ(fixed.dwFileVersionLS, versionLow);
    EXPECT_EQ(fixed.dwProductVersionMS, versionHigh);
    EXPECT_EQ(fixed.dwProductVersionLS, versionLow);

    const std::pair<const char *, const char *> strings[] = {
        {"ProductName", "Tavrel"},
        {"FileDescription", "Tavrel logo filter for VirtualDub"},
        {"FileVersion", TAVREL_VERSION},
        {"ProductVersion", TAVREL_VERSION},
        {"OriginalFilename", "tavrel.vdf"},
        {"LegalCopyright", "Copyright (c) 2026 Tavrel"},
        {"Comments", "Free software under the MIT License; see LICENSE."},
    };
    for (const auto &[name, expected] : strings) {
        // The strings sit under a table named by language and code page, four hex digits each; a
        // table under another name would not be found.
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueA(block.data(), key.c_str(), &found, &length)) << name;
        EXPECT_STREQ(static_cast<const char *>(found), expected) << name;
    }
}

} // namespace

} // namespace tavrel
