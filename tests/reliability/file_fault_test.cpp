// A bitmap file goes bad between two passes on one instance of tavrel.vdf: that pass fails with
// the loader's box (where it has one) and the Except message, end releases what the start loaded
// whether Except returned or threw, and once the file is good again so is the next pass.
#include "tests/support/module_heap.h"
#include "tests/support/plugin_test.h"

#include <windows.h>

#include <cstdio>

namespace tavrel {

namespace {

enum class Fault { Deleted, Compressed, TruncatedHeader, TruncatedPixels, HeldForWriting };

struct FileFault {
    const char *what;
    Fault fault;
    const char *file;
    const char *message;
    const char *box; // the loader's, shown before the message
};

const char kLogoMessage[] = "Couldn't load logo bmp file.";
const char kMaskMessage[] = "Couldn't load mask bmp file.";

const FileFault kFaults[] = {
    {"logo deleted", Fault::Deleted, "logo.bmp", kLogoMessage, nullptr},
    {"logo replaced by a compressed one", Fault::Compressed, "logo.bmp", kLogoMessage,
     "Bitmap Compressed"},
    {"logo cut inside its headers", Fault::TruncatedHeader, "logo.bmp", kLogoMessage, nullptr},
    {"logo cut inside its pixels", Fault::TruncatedPixels, "logo.bmp", kLogoMessage, nullptr},
    {"logo held open for writing", Fault::HeldForWriting, "logo.bmp", kLogoMessage, nullptr},
    {"mask deleted", Fault::Deleted, "mask.bmp", kMaskMessage, nullptr},
    {"mask replaced by a compressed one", Fault::Compressed, "mask.bmp", kMaskMessage,
     "Bitmap Compressed"},
    {"mask cut inside its pixels", Fault::TruncatedPixels, "mask.bmp", kMaskMessage, nullptr},
    {"mask held open for writing", Fault::HeldForWriting, "mask.bmp", kMaskMessage, nullptr},
};

// Top row first; the mask's blue bytes make every alpha a different one.
const std::vector<uint32_t> kLogo = {bgra(10, 20, 30, 0), bgra(40, 50, 60, 0),
                                     bgra(70, 80, 90, 0), bgra(200, 150, 100, 0),
                                     bgra(1, 2, 3, 0),    bgra(250, 240, 230, 0)};
const std::vector<uint32_t> kMask = {bgra(0, 0, 0, 0),   bgra(255, 0, 0, 0), bgra(64, 0, 0, 0),
                                     bgra(128, 0, 0, 0), bgra(200, 0, 0, 0), bgra(30, 0, 0, 0)};

void writeGoodFiles() {
    writeTestBitmap("logo.bmp", 3, 2, kLogo);
    writeTestBitmap("mask.bmp", 3, 2, kMask);
}

void truncate(const char *path, LONG length) {
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    SetFilePointer(file, length, nullptr, FILE_BEGIN);
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

// Puts the fault in place; a handle held for writing comes back to be closed afterwards.
HANDLE breakFile(const FileFault &f) {
    switch (f.fault) {
    case Fault::Deleted:
        EXPECT_TRUE(DeleteFileA(f.file));
        break;
    case Fault::Compressed:
        setBitmapCompression(f.file, 1);
        break;
    case Fault::TruncatedHeader:
        truncate(f.file, 30);
        break;
    case Fault::TruncatedPixels:
        truncate(f.file, 54 + 12 + 5); // one 12-byte row of three pixels and a part of the next
        break;
    case Fault::HeldForWriting: {
        const HANDLE writer = CreateFileA(f.file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(writer, INVALID_HANDLE_VALUE);
        return writer;
    }
    }
    return INVALID_HANDLE_VALUE;
}

class FileFaults : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(watchModuleHeap(library.handle));
        writeGoodFiles();
        // The runtime inside the module allocates for good on first use.
        HostSession &s = instance(ExceptMode::Returns);
        ASSERT_TRUE(startPass(s));
        endPass(s);
        session.reset();
        markModuleHeap();
    }

    // logo.bmp with mask.bmp at (1, 1) in a 5 x 4 frame, opacity 200 from frame 0 on.
    HostSession &instance(ExceptMode mode) {
        HostSession &s = openInstance(mode);
        LogoFilterData &d = record();
        setPath(d.logoPath, "logo.bmp");
        setPath(d.maskPath, "mask.bmp");
        d.useMask = 1;
        d.x = d.y = 1;
        d.opacity = 200;
        d.startFrame = d.fadeInLength = d.fadeOutLength = 0;
        d.duration = 100;
        setFrameFormat(s, 5, 4);
        return s;
    }

    // A good pass: the frame it draws.
    FramePixels goodPass(HostSession &s) {
        EXPECT_TRUE(startPass(s));
        EXPECT_TRUE(s.errors.empty());
        FrameImage frame = filledFrame(5, 4, bgra(9, 99, 199, 0x77));
        EXPECT_EQ(runFrame(s, frame, 3), 0);
        endPass(s);
        expectAllReleased();
        return frame.pixels;
    }

    void expectAllReleased() {
        EXPECT_EQ(record().logo.pixels, nullptr);
        EXPECT_EQ(record().mask.pixels, nullptr);
        EXPECT_EQ(moduleBlocksSinceMark(), 0u);
        EXPECT_EQ(strayModuleFreesSinceMark(), 0);
    }
};

TEST_F(FileFaults, ThePassAfterTheFaultFailsAndTheNextGoodPassWorks) {
    ASSERT_TRUE(library.entry.exceptionsPassThrough) << "Except could not throw through";
    for (ExceptMode mode : {ExceptMode::Returns, ExceptMode::Throws})
        for (const FileFault &f : kFaults) {
            SCOPED_TRACE(std::string(f.what) +
                         (mode == ExceptMode::Throws ? ", Except throws" : ", Except returns"));
            HostSession &s = instance(mode);
            const FramePixels drawn = goodPass(s);
            ASSERT_NE(drawn, filledFrame(5, 4, bgra(9, 99, 199, 0x77)).pixels);

            const HANDLE writer = breakFile(f);
            EXPECT_FALSE(startPass(s));
            EXPECT_EQ(s.errors, std::vector<std::string>{f.message});
            expectCaughtBox(f.box);
            endPass(s);
            expectAllReleased();

            if (writer != INVALID_HANDLE_VALUE)
                CloseHandle(writer);
            writeGoodFiles();
            s.errors.clear();
            EXPECT_EQ(goodPass(s), drawn);
        }
}

} // namespace

} // namespace tavrel
