// libFuzzer target: any sequence of the calls a host can make on one or two instances of the
// filter (init, param with any frame size, start with good, missing and malformed files, run on
// any frame number, end, end twice, run without start, script replays, descriptions, script lines
// into short buffers), through the runner's host session on the plug-in linked in. After every
// call each instance's settings record must be sound, and a call on one instance must leave the
// other's record alone.
#include "plugin/logo_filter_data.h"
#include "plugin/module_entry.h"
#include "runner/frames/bmp_file.h"
#include "runner/host/host_services.h"
#include "runner/host/host_session.h"
#include "tests/fuzz/call_sequence.h"
#include "tests/fuzz/fuzz_check.h"

#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// Bounds the work of one input: bytes left after the 200th call are not read.
constexpr int kMaxCalls = 200;
constexpr std::size_t kLongestDescription = 357;
// Used as a modulus, so buffer lengths and replayed text lengths run from 0 to 1199.
constexpr std::size_t kScriptLineBuffer = 1200;

std::string folder; // the bitmaps' folder, made once
// Indexed by BitmapFile; filled once by writeBitmaps and only read by the inputs after that.
std::string paths[static_cast<int>(BitmapFile::Count)];

// Multiplying by an odd constant modulo 2^32 maps different numbers to different results, so no
// two pixels of an image are equal, and the same seed gives the same image on every run.
FrameImage patterned(int32_t width, int32_t height, uint32_t seed) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (seed + static_cast<uint32_t>(i)) * 2654435761u;
    return image;
}

// Writes a well-formed bitmap first and then damages it in place: the compression field is
// overwritten, then the file is cut to cutAt bytes. With both at 0 the file stays whole. The enum
// value seeds the pattern, so the files differ in content.
void writeBitmap(BitmapFile which, const char *name, int32_t width, int32_t height, int bits,
                 long cutAt = 0, uint32_t compression = 0) {
    const std::string path = folder + "/" + name;
    std::string error;
    check(writeBmp(path, patterned(width, height, static_cast<uint32_t>(which)), bits, error),
          "the fuzzer writes its bitmaps");
    if (cutAt > 0 || compression != 0) {
        std::FILE *file = std::fopen(path.c_str(), "r+b");
        check(file != nullptr, "the fuzzer changes its bitmaps");
        if (compression != 0) {
            // Offset 30 is the low byte of the compression field in a BMP header; the three bytes
            // above it stay as written.
            std::fseek(file, 30, SEEK_SET);
            std::fputc(static_cast<int>(compression), file);
        }
        // Closed before the cut, so that no buffered byte reaches the file after it has been
        // shortened.
        std::fclose(file);
        if (cutAt > 0)
            check(truncate(path.c_str(), cutAt) == 0, "the fuzzer cuts a bitmap");
    }
    paths[static_cast<int>(which)] = path;
}

// The files go first, as rmdir removes only an empty folder. The path of the missing file is tried
// as well, and its failure is ignored.
void removeBitmaps() {
    for (const std::string &path : paths)
        if (!path.empty())
            std::remove(path.c_str());
    rmdir(folder.c_str());
}

void writeBitmaps() {
    char pattern[] = "/tmp/tavrel-calls-XXXXXX";
    check(mkdtemp(pattern) != nullptr, "the fuzzer makes its folder");
    folder = pattern;
    std::atexit(removeBitmaps);
    writeBitmap(BitmapFile::Logo, "logo.bmp", 5, 4, 24);
    writeBitmap(BitmapFile::Mask, "mask.bmp", 5, 4, 24);
    writeBitmap(BitmapFile::TallMask, "tall.bmp", 5, 6, 24);
    writeBitmap(BitmapFile::Large, "large.bmp", 70, 50, 24);
    writeBitmap(BitmapFile::LargeMask, "large_mask.bmp", 70, 50, 24);
    writeBitmap(BitmapFile::Compressed, "rle.bmp", 5, 4, 24, 0, 1);
    writeBitmap(BitmapFile::Bits32, "bits32.bmp", 5, 4, 32);
    // 54 bytes of headers, one full row (5 pixels x 3 bytes = 15, padded to 16) and 5 bytes of the
    // second row: 75 bytes, where the whole file would have 54 + 4 x 16 = 118.
    writeBitmap(BitmapFile::Truncated, "cut.bmp", 5, 4, 24, 54 + 16 + 5);
    std::fclose(std::fopen((folder + "/empty.bmp").c_str(), "wb"));
    paths[static_cast<int>(BitmapFile::Empty)] = folder + "/empty.bmp";
    // Only the name is recorded; no file is created under it.
    paths[static_cast<int>(BitmapFile::Missing)] = folder + "/missing.bmp";
    paths[static_cast<int>(BitmapFile::NoPath)] = "";
}

// Any byte names a file: with 11 entries, byte 12 gives index 1, the mask.
const std::string &pathOf(uint8_t index) {
    return paths[index % static_cast<int>(BitmapFile::Count)];
}

// The loader tells the user of a malformed file on stderr natively; the fuzzer does not listen.
struct Quietly {
    std::FILE *saved = stderr;
    static std::FILE *sink() {
        static std::FILE *devNull = std::fopen("/dev/null", "w");
        return devNull;
    }
    // Only the stdio stream is swapped: text printed through stderr is dropped, while anything
    // written straight to descriptor 2 still shows. The destructor puts the stream back at the end
    // of the scope.
    Quietly() { stderr = sink(); }
    ~Quietly() { stderr = saved; }
};

// One instance as the fuzzer tracks it. live is set by newInstance and stays set; started and
// replayedInPass decide how much checkRecord may demand of the record.
struct Slot {
    std::unique_ptr<HostSession> session;
    bool live = false;    // an instance exists
    bool started = false; // its last start succeeded and no end came since
    // A line replayed while the pass runs, which no host does: the settings may then no longer
    // match what the start loaded.
    bool replayedInPass = false;

    // Called only on a live slot, since the instance data it casts belongs to an instance that
    // newInstance has created.
    LogoFilterData &record() { return *static_cast<LogoFilterData *>(instanceData(*session)); }
};

bool terminatedPath(const char (&path)[kPathCapacity]) {
    return std::memchr(path, '\0', kPathCapacity) != nullptr;
}

// A loaded image holds exactly width x height pixels in a heap block of its own.
bool soundImage(const LogoImage &image) {
    // Without pixels the image counts as empty, whatever its width and height say.
    if (!image.pixels)
        return true;
    // Tested before the multiplication, where a negative size would turn into a huge unsigned one.
    if (image.width < 1 || image.height < 1)
        return false;
    const std::size_t bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    // Ownership is asked first, as the size may only be asked of a block the allocator handed out
    // and still holds. The equality rejects a block that is too long as well as one too short.
    return __sanitizer_get_ownership(image.pixels) &&
           __sanitizer_get_allocated_size(image.pixels) == bytes;
}

// Every alpha byte of the logo at the applied level, capped by the mask where one is in use.
bool alphaFollowsLevel(const LogoFilterData &d) {
    // Reads both pixel arrays without a test of its own, so checkRecord calls it only after
    // checking the logo, the mask and their sizes. At level 128 a mask byte of 200 gives alpha
    // 128, and one of 40 gives 40.
    const std::size_t count =
        static_cast<std::size_t>(d.logo.width) * static_cast<std::size_t>(d.logo.height);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t cap =
            d.useMask ? std::min(d.appliedAlpha, d.mask.pixels[i] & 0xFFu) : d.appliedAlpha;
        if (d.logo.pixels[i] >> 24 != cap)
            return false;
    }
    return true;
}

// The first checks hold for a live instance at any moment between calls. Those on loaded images
// and their alpha hold only from a successful start to the next end, and only if no line was
// replayed in between.
void checkRecord(Slot &slot) {
    if (!slot.live)
        return;
    const LogoFilterData &d = slot.record();
    check(terminatedPath(d.logoPath), "the logo path ends within its 260 bytes");
    check(terminatedPath(d.maskPath), "the mask path ends within its 260 bytes");
    check(d.useMask <= 1, "useMask holds 0 or 1");
    check(d.appliedAlpha <= 255, "the applied level is a byte");
    check(soundImage(d.logo), "the logo is empty or holds exactly width x height pixels");
    check(soundImage(d.mask), "the mask is empty or holds exactly width x height pixels");
    if (slot.started && !slot.replayedInPass) {
        check(d.logo.pixels != nullptr, "a started pass holds the logo");
        check(!d.useMask ||
                  (d.mask.pixels && d.mask.width == d.logo.width && d.mask.height == d.logo.height),
              "a started pass with the mask holds a mask of the logo's size");
        check(alphaFollowsLevel(d), "the logo's alpha follows the applied level");
    }
}

// Both ends count as inside: start 10, fade-in 5, duration 20 and fade-out 5 give 10 to 40. last
// is kept modulo 2^32, and if it comes out below startFrame no frame is inside.
bool insideWindow(const LogoFilterData &d, uint32_t frame) {
    const uint32_t last = d.startFrame + d.fadeInLength + d.duration + d.fadeOutLength;
    return frame >= d.startFrame && frame <= last;
}

// Puts a new instance into the slot while the session object stays. replayedInPass need not be
// reset here: it is looked at only while started is set, and a start clears it.
void newInstance(Slot &slot) {
    if (slot.live)
        endPass(*slot.session); // a host ends every pass before it lets an instance go
    std::string error;
    check(createInstance(*slot.session, error), "an instance is created");
    slot.live = true;
    slot.started = false;
    const LogoFilterData &d = slot.record();
    check(d.logoPath[0] == '\0' && d.maskPath[0] == '\0' && d.useMask == 0 &&
              d.appliedAlpha == 255 && !d.logo.pixels && !d.mask.pixels,
          "init writes the defaults");
}

// Reads the operands in the order CallWriter::replay writes them and builds the line from them.
// The ninth argument counts only in the form with ten: a value of 7 must be stored as 1 there, and
// as 0 in the form with nine.
void replayNumbers(Slot &slot, ByteReader &in) {
    uint32_t numbers[7];
    for (uint32_t &n : numbers)
        n = in.u32();
    const std::string &logo = pathOf(in.u8());
    const unsigned ninth = in.u8();
    const std::string &mask = pathOf(in.u8());
    const bool tenArguments = in.u8() & 1;
    // Seven numbers of at most ten digits and two short paths under /tmp fit with room to spare.
    char line[1024];
    std::snprintf(line, sizeof line, "Config(%u,%u,%u,%u,%u,%u,%u,\"%s\",%u%s%s%s)", numbers[0],
                  numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6],
                  logo.c_str(), ninth, tenArguments ? ",\"" : "", tenArguments ? mask.c_str() : "",
                  tenArguments ? "\"" : "");
    std::string error;
    check(replayScriptLine(*slot.session, line, error), "a Config line of either form replays");
    const LogoFilterData &d = slot.record();
    check(d.x == numbers[0] && d.duration == numbers[5] && logo == d.logoPath,
          "the replay stores the numbers and the logo path");
    check(d.useMask == (tenArguments && ninth != 0 ? 1 : 0), "the replay sets the mask switch");
}

// The frame's size comes from this call's operands, whatever size the last Param gave.
void runOnFrame(Slot &slot, ByteReader &in) {
    const uint32_t sourceFrame = in.u32();
    // The width takes the first byte, as declarators are evaluated in order. Byte 0 gives 1, 47
    // gives 48, and 48 gives 1 again.
    const int32_t width = in.u8() % 48 + 1, height = in.u8() % 48 + 1;
    const bool topDown = in.u8() & 1;
    FrameImage frame = patterned(width, height, in.u8());
    frame.topRowFirst = topDown;
    // A copy, since the run draws into the frame in place.
    const FramePixels before = frame.pixels;
    // Drawable from what the record holds: a start that failed at the mask keeps the logo.
    const LogoFilterData &d = slot.record();
    const bool drawable = insideWindow(d, sourceFrame) && d.logo.pixels &&
                          (!d.useMask || (d.mask.pixels && d.mask.width == d.logo.width &&
                                          d.mask.height == d.logo.height));
    check(runFrame(*slot.session, frame, sourceFrame) == 0, "run returns 0");
    // Asserted in this direction only; what a drawable frame looks like afterwards is not examined
    // here.
    if (!drawable)
        check(frame.pixels == before, "a frame with nothing to draw stays untouched");
}

void scriptLineInto(Slot &slot, ByteReader &in) {
    const std::size_t length = in.u16() % kScriptLineBuffer;
    // Exactly the host's length, so that a byte written past it is caught.
    const std::unique_ptr<char[]> buffer(new char[std::max<std::size_t>(length, 1)]);
    // Marks the first byte, which exists even for length 0 because at least one byte is allocated;
    // a callback that writes in spite of length 0 is found by it.
    buffer[0] = 'x';
    HostSession &s = *slot.session;
    SessionCall call(s);
    check(s.definition.fssProc(&s.activation, &s.functions, buffer.get(), static_cast<int>(length)),
          "the script line callback returns true");
    if (length == 0)
        check(buffer[0] == 'x', "nothing is written into a buffer of length 0");
    else
        check(std::memchr(buffer.get(), '\0', length) != nullptr,
              "the script line ends within the host's buffer");
}

// One call on one instance; a call on an instance not created yet creates it first.
void perform(Call call, Slot &slot, ByteReader &in) {
    if (call != Call::Init && !slot.live)
        newInstance(slot);
    HostSession &s = *slot.session;
    switch (call) {
    case Call::Init:
        newInstance(slot);
        break;
    case Call::Param: {
        // Read unsigned and cast, so negative sizes reach the callback too: four bytes of 0xFF
        // give -1.
        s.src.w = s.dst.w = static_cast<int32_t>(in.u32());
        s.src.h = s.dst.h = static_cast<int32_t>(in.u32());
        // Set before the callback, so that the check below can tell whether the destination ends
        // up with the source's offset. The cast comes before the multiplication, which keeps a
        // huge width out of 32-bit arithmetic where ptrdiff_t is wider.
        s.src.offset = static_cast<ptrdiff_t>(s.src.w) * 3;
        SessionCall marked(s);
        check(s.definition.paramProc(&s.activation, &s.functions) == 0, "param returns 0");
        check(slot.record().frameWidth == s.dst.w && slot.record().frameHeight == s.dst.h &&
                  s.dst.offset == s.src.offset,
              "param records the frame size and works in place");
        break;
    }
    case Call::Start: {
        // Compared with the count after the start: a success must leave it as it was, a failure
        // must change it.
        const std::size_t errorsBefore = s.errors.size();
        const Quietly quietly;
        slot.started = startPass(s);
        slot.replayedInPass = false;
        check(slot.started == (s.errors.size() == errorsBefore),
              "a start fails exactly when it reports through Except");
        break;
    }
    case Call::Run:
        runOnFrame(slot, in);
        break;
    case Call::End:
        // May come twice in a row or with no start before it; both image pointers must be null
        // afterwards in either case.
        endPass(s);
        slot.started = false;
        check(!slot.record().logo.pixels && !slot.record().mask.pixels, "end releases both images");
        break;
    case Call::Replay:
        replayNumbers(slot, in);
        // Only a line replayed while a pass runs sets the flag; one replayed before a start is in
        // the record by the time that start loads its files.
        slot.replayedInPass = slot.started;
        break;
    case Call::ReplayText: {
        std::string error;
        // The result is ignored, as text of any form may be refused; the record is still checked
        // after the call.
        replayScriptLine(s, in.text(in.u16() % kScriptLineBuffer), error);
        slot.replayedInPass = slot.started;
        break;
    }
    case Call::Describe: {
        const std::string description = filterDescription(s);
        // rfind from position 0 tests only whether the text begins with this prefix.
        check(description.size() <= kLongestDescription && description.rfind(" (x:", 0) == 0,
              "the description is one short line");
        break;
    }
    case Call::ScriptLine:
        scriptLineInto(slot, in);
        break;
    // The modulus in fuzzOneInput keeps this value from arriving.
    case Call::Count:
        break;
    }
}

const ModuleEntryPoints kLinkedIn{VirtualdubFilterModuleInit2, VirtualdubFilterModuleDeinit,
                                  nullptr, true};

} // namespace

// Plays one input as a whole host run: two sessions, one registration, up to 200 calls, then the
// end of every live instance's pass and the release of the filter.
int fuzzOneInput(const uint8_t *data, std::size_t size) {
    ByteReader in{data, size};
    const uint8_t throws = in.u8();
    Slot slots[2];
    // Flag byte 2, for example, makes instance 1's Except throw and instance 0's return.
    for (int k = 0; k < 2; ++k)
        slots[k].session = std::make_unique<HostSession>(
            kLinkedIn, (throws >> k & 1) ? ExceptMode::Throws : ExceptMode::Returns);
    check(registerFilter(*slots[0].session) == 0, "the filter registers");
    // Only slot 0 registers the filter, and slot 1 is given that registration; hence the single
    // unregisterFilter at the end, on slot 0.
    shareRegistration(*slots[1].session, *slots[0].session);

    for (int n = 0; n < kMaxCalls && in.at < in.size; ++n) {
        // Any byte is a valid opcode: 12 modulo 9 gives 3, a Run.
        const auto call = static_cast<Call>(in.u8() % static_cast<uint8_t>(Call::Count));
        Slot &slot = slots[in.u8() & 1];
        Slot &other = slots[&slot == &slots[0] ? 1 : 0];
        std::vector<unsigned char> otherBefore;
        if (other.live) {
            // Taken as raw bytes, so a changed pointer shows as well as a changed setting; the
            // pixels behind the pointers are not part of the comparison.
            const auto *bytes = reinterpret_cast<const unsigned char *>(&other.record());
            otherBefore.assign(bytes, bytes + sizeof(LogoFilterData));
        }
        perform(call, slot, in);
        // Both slots are checked, not just the one called, which also covers damage to the other
        // instance's images that its record would not show.
        for (Slot &k : slots)
            checkRecord(k);
        if (other.live)
            check(std::memcmp(otherBefore.data(), &other.record(), sizeof(LogoFilterData)) == 0,
                  "a call on one instance leaves the other's record alone");
    }
    // Done whether or not a pass is still running, and before the filter is unregistered.
    for (Slot &slot : slots)
        if (slot.live)
            endPass(*slot.session);
    unregisterFilter(*slots[0].session);
    return 0;
}

} // namespace tavrel

// libFuzzer calls this once, before the first input, so all inputs share one set of files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tavrel::writeBitmaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    return tavrel::fuzzOneInput(data, size);
}
