// The compiled dialog template 241, read back from the module's resources byte by byte.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"
#include "tests/support/plugin_test.h"

namespace tavrel {

namespace {

// Reads a DLGTEMPLATE: little-endian words, strings in UTF-16, items on 4-byte boundaries.
struct Reader {
    const unsigned char *data;
    std::size_t size;
    std::size_t at = 0;

    bool failed = false;
    // A read past the end sets failed, returns 0 and leaves the position where it is: with size 10
    // and position 9, 11 > 10 fails. failed is never cleared, so one check after all reads is
    // enough.
    uint16_t word() {
        if (at + 2 > size) {
            failed = true;
            return 0;
        }
        const uint16_t w = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return w;
    }
    uint32_t dword() {
        // Read in a statement of its own: the operands of | have no fixed order, and the low word
        // comes first.
        const uint32_t low = word();
        return low | static_cast<uint32_t>(word()) << 16;
    }
    std::string text() { // the templates here hold ASCII only
        std::string s;
        // The terminating zero is consumed; a failed read also returns 0, so a string cut short
        // ends the loop too.
        for (uint16_t c = word(); c != 0 && !failed; c = word())
            s += c < 0x80 ? static_cast<char>(c) : '?';
        return s;
    }
    // A name or an ordinal: "" for none, "#0xNNNN" for an ordinal, else the name.
    std::string nameOrOrdinal() {
        // The first word decides: 0 is none, 0xFFFF announces an ordinal in the next word (0xFFFF
        // 0x0081 gives "#0x81"), anything else is already the first character.
        const uint16_t first = word();
        if (first == 0)
            return "";
        if (first == 0xFFFF) {
            std::ostringstream s;
            s << "#0x" << std::hex << word();
            return s.str();
        }
        // Gives that character back so that text() reads the whole name. The word was non-zero, so
        // it was really read and the position is at least 2.
        at -= 2;
        return text();
    }
    // Counts from the start of the template: 118 becomes 120, and 120 stays.
    void alignToDword() { at = (at + 3) & ~std::size_t(3); }
};

std::string hex(uint32_t value) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << value;
    return s.str();
}

// One control, either from the table or from the resource. The strings are not owned: they point
// to literals or to locals of the reading loop.
struct Item {
    int id;
    const char *windowClass; // "#0x80" button, "#0x81" edit, "#0x82" static, or a class name
    const char *text;
    int x, y, cx, cy;
    uint32_t style;
};

// Both sides are compared as these lines, so a mismatch prints the whole control. The ending is
// fixed; the test appends a note when the resource differs from it.
std::string describe(const Item &item) {
    std::ostringstream s;
    s << "id " << item.id << ", class " << item.windowClass << ", text '" << item.text << "', at "
      << item.x << "," << item.y << " size " << item.cx << "x" << item.cy << ", style "
      << hex(item.style) << ", exstyle 0x0, no creation data";
    return s.str();
}

// In template order, as items are compared by index; the labels share IDC_STATIC, so an id alone
// does not name a row. Positions and sizes are in dialog units.
const Item kItems[] = {
    {IDC_STATIC, "#0x82", "&Logo image:", 8, 9, 38, 8, 0x50020200},
    {IDC_LOGO_PATH, "#0x81", "", 52, 8, 241, 12, 0x50810080},
    {IDC_LOGO_BROWSE, "#0x80", "...", 293, 8, 13, 12, 0x50010000},
    {IDC_USE_MASK, "#0x80", "&Use secondary image for alpha channel (blending mask)", 8, 25, 192,
     10, 0x50010003},
    {IDC_STATIC, "#0x82", "&Mask image:", 8, 42, 40, 8, 0x50020200},
    {IDC_MASK_PATH, "#0x81", "", 52, 40, 241, 12, 0x50810080},
    {IDC_MASK_BROWSE, "#0x80", "...", 293, 40, 13, 12, 0x50010000},
    {IDC_STATIC, "#0x80", " Logo parameters ", 7, 54, 299, 30, 0x50020007},
    {IDC_STATIC, "#0x82", "Position:", 14, 67, 28, 8, 0x50020000},
    {IDC_STATIC, "#0x82", "&X:", 47, 67, 8, 8, 0x50020200},
    {IDC_X, "#0x81", "", 58, 65, 20, 12, 0x50810080},
    {IDC_X_SPIN, "msctls_updown32", "Spin1", 78, 65, 16, 12, 0x500000F2},
    {IDC_STATIC, "#0x82", "&Y:", 106, 67, 8, 8, 0x50020200},
    {IDC_Y, "#0x81", "", 116, 65, 20, 12, 0x50810080},
    {IDC_Y_SPIN, "msctls_updown32", "Spin1", 136, 63, 12, 16, 0x500000B2},
    {IDC_STATIC, "#0x82", "O&pacity:", 158, 67, 27, 8, 0x50020200},
    {IDC_OPACITY, "msctls_trackbar32", "Slider1", 185, 62, 100, 17, 0x50010000},
    {IDC_OPACITY_VALUE, "#0x82", "255", 285, 67, 13, 8, 0x50020202},
    {IDC_STATIC, "#0x80", " Fading parameters (in frames) ", 7, 85, 299, 34, 0x50000007},
    {IDC_STATIC, "#0x82", "&Starting frame:", 14, 99, 46, 8, 0x50020000},
    {IDC_START_FRAME, "#0x81", "", 61, 97, 25, 12, 0x50810080},
    {IDC_STATIC, "#0x82", "Fade &in length:", 92, 99, 48, 8, 0x50020000},
    {IDC_FADE_IN, "#0x81", "", 140, 97, 22, 12, 0x50810080},
    {IDC_STATIC, "#0x82", "&Duration:", 167, 99, 30, 8, 0x50020000},
    {IDC_DURATION, "#0x81", "", 197, 97, 22, 12, 0x50810080},
    {IDC_STATIC, "#0x82", "Fade o&ut length:", 224, 99, 52, 8, 0x50020000},
    {IDC_FADE_OUT, "#0x81", "", 277, 97, 22, 12, 0x50810080},
    {IDC_PREVIEW, "#0x80", "Show &preview", 7, 127, 65, 16, 0x50010000},
    {IDOK, "#0x80", "&OK", 197, 127, 52, 16, 0x50010001},
    {IDCANCEL, "#0x80", "&Cancel", 254, 127, 52, 16, 0x50010000},
};

// In tavrel.vdf as built, loaded as the host loads it.
using DialogTemplate = PluginTest;

TEST_F(DialogTemplate, MatchesItsTableByteForByte) {
    const HMODULE module = library.handle;
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_LOGO_CONFIG),
                                      MAKEINTRESOURCEA(5)); // RT_DIALOG
    ASSERT_NE(found, nullptr) << "no dialog 241 in the module";
    Reader in{static_cast<const unsigned char *>(LockResource(LoadResource(module, found))),
              SizeofResource(module, found)};

    const uint32_t style = in.dword();
    // An extended template starts with version word 1 and signature 0xFFFF, which read as this
    // dword; its fields are laid out differently, so the test stops here.
    ASSERT_NE(style, 0xFFFF0001u) << "an extended template";
    EXPECT_EQ(hex(style), "0x80C800C0");
    EXPECT_EQ(in.dword(), 0u) << "extended style";
    const uint16_t count = in.word();
    EXPECT_EQ(count, 30);
    // Declarators are evaluated left to right, which matches the order of the fields.
    const int16_t x = in.word(), y = in.word(), cx = in.word(), cy = in.word();
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(cx, 313);
    EXPECT_EQ(cy, 150);
    EXPECT_EQ(in.nameOrOrdinal(), "") << "menu";
    EXPECT_EQ(in.nameOrOrdinal(), "") << "window class";
    EXPECT_EQ(in.text(), "filter : tavrel");
    // The font fields are there only because the style has DS_SETFONT.
    EXPECT_EQ(in.word(), 8) << "point size";
    EXPECT_EQ(in.text(), "MS Sans Serif");

    std::vector<std::string> items, expected;
    for (const Item &item : kItems)
        expected.push_back(describe(item));
    // Runs by the resource's own count and stops after the first failed read, so a template cut
    // short does not add a row of zeros for each missing item.
    for (uint16_t i = 0; i < count && !in.failed; ++i) {
        in.alignToDword();
        Item item = {};
        item.style = in.dword();
        const uint32_t extendedStyle = in.dword();
        item.x = static_cast<int16_t>(in.word());
        item.y = static_cast<int16_t>(in.word());
        item.cx = static_cast<int16_t>(in.word());
        item.cy = static_cast<int16_t>(in.word());
        item.id = in.word();
        // Named locals, because item keeps pointers into them until describe has run.
        const std::string windowClass = in.nameOrOrdinal();
        const std::string text = in.nameOrOrdinal();
        const uint16_t creationData = in.word();
        item.windowClass = windowClass.c_str();
        item.text = text.c_str();
        std::string line = describe(item);
        // The expected lines never have this suffix, so such an item fails its comparison.
        if (extendedStyle != 0 || creationData != 0)
            line += " (exstyle " + hex(extendedStyle) + ", " + std::to_string(creationData) +
                    " bytes of creation data)";
        items.push_back(line);
    }
    EXPECT_FALSE(in.failed) << "the template ends early";
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i], expected[i]) << "control " << i + 1;
    // The resource is expected to be padded to four bytes after the last item too.
    in.alignToDword();
    EXPECT_EQ(in.at, in.size) << "bytes after the last item";
}

} // namespace

} // namespace tavrel
