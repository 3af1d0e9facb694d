// Drives the filter through one table of scenarios and writes down everything it answers: the
// definition it registers, script lines replayed and written back (also into short buffers),
// descriptions, start errors, and the bytes of every frame across fade windows and placements.
// Built in every preset: the 32-bit and the 64-bit tavrel.vdf, and the plug-in linked into the
// native build, must write the same transcript (tests/host/modules_agree.sh compares them).
//   module_transcript MODULE TRANSCRIPT     (natively MODULE is ignored)

#include "runner/cli/filter_module.h"
#include "runner/frames/bmp_file.h"
#include "runner/host/host_services.h"
#include "runner/host/host_session.h"
#include "runner/host/message_box_catcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// Set by runProgram before the first session; line writes to it unchecked, so nothing may be
// reported earlier.
std::FILE *out = nullptr;

void line(const std::string &text) {
    std::fprintf(out, "%s\n", text.c_str());
}

// Plain 32-bit unsigned arithmetic that wraps the same way in every build. Each step can be
// undone, so different inputs give different results and no two pixels of one picture are equal.
uint32_t scramble(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    return value * 0x846CA68Bu;
}

// The same seed gives the same pixels in every build, with all four bytes varying. Neighbouring
// seeds start 7919 values apart, far more than the 117 pixels of the largest picture here, so
// their pictures share no pixel.
FrameImage patterned(int32_t width, int32_t height, uint32_t seed, bool topRowFirst = false) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.topRowFirst = topRowFirst;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = scramble(seed * 7919u + static_cast<uint32_t>(i));
    return image;
}

bool writeBitmap(const char *path, const FrameImage &image, int bits, uint32_t compression = 0) {
    std::string error;
    if (!writeBmp(path, image, bits, error)) {
        std::fprintf(stderr, "module_transcript: %s\n", error.c_str());
        return false;
    }
    if (compression != 0) {
        // Opened for update, because a plain write mode would empty the file just written.
        std::FILE *file = std::fopen(path, "r+b");
        if (!file)
            return false;
        const unsigned char bytes[4] = {static_cast<unsigned char>(compression), 0, 0, 0};
        // The compression field lies 14 bytes of file header plus 16 bytes of info header into the
        // file, stored low byte first. The pixels stay uncompressed; only the header says
        // otherwise.
        std::fseek(file, 30, SEEK_SET);
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
    return true;
}

// Logo and mask share a size except for t_mask_5x4.bmp, which has one row more. The 13 x 9 pair is
// larger than the 10 x 8 frame both ways, so that logo can't fit at any position.
bool writeBitmaps() {
    return writeBitmap("t_logo.bmp", patterned(5, 3, 1), 24) &&
           writeBitmap("t_mask.bmp", patterned(5, 3, 2), 24) &&
           writeBitmap("t_mask_5x4.bmp", patterned(5, 4, 3), 24) &&
           writeBitmap("t_logo_32.bmp", patterned(5, 3, 1), 32) &&
           writeBitmap("t_logo_rle.bmp", patterned(5, 3, 1), 24, 1) &&
           writeBitmap("t_logo_big.bmp", patterned(13, 9, 4), 24) &&
           writeBitmap("t_mask_big.bmp", patterned(13, 9, 5), 24);
}

std::string hex(const FramePixels &pixels) {
    std::string text;
    // Eight digits, the space and the terminator fill the 10 bytes exactly.
    char word[10];
    for (uint32_t pixel : pixels) {
        std::snprintf(word, sizeof word, "%08x ", pixel);
        text += word;
    }
    return text;
}

// What the module reported since the last look: Except messages and the loader's boxes.
void reports(HostSession &s) {
    for (const std::string &error : s.errors)
        line("  except: " + error);
    // Errors are cleared and boxes taken, so each appears under one scenario only. Messages are
    // listed before boxes, whichever came first.
    s.errors.clear();
    for (const CaughtMessageBox &box : takeCaughtMessageBoxes())
        line("  box: " + box.caption + ": " + box.text);
}

// The description and the line are written even when the replay fails, so the transcript also
// shows what state a rejected line left behind.
void replay(HostSession &s, const std::string &script) {
    std::string error;
    line("replay " + script + (replayScriptLine(s, script, error) ? "" : " -> " + error));
    line("  description:" + filterDescription(s));
    line("  script line: " + filterScriptLine(s));
}

// Call after registerFilter, which fills in the definition and the versions. Callbacks are noted
// as present or not, never by address, since addresses differ between builds.
void definition(HostSession &s) {
    const FilterDefinition &d = s.definition;
    line(std::string("name ") + d.name + ", description " + d.desc + ", maker " + d.maker);
    line(std::string("callbacks:") + (d.initProc ? " init" : "") + (d.deinitProc ? " deinit" : "") +
         (d.runProc ? " run" : "") + (d.paramProc ? " param" : "") +
         (d.stringProc ? " string" : "") + (d.startProc ? " start" : "") +
         (d.endProc ? " end" : "") + (d.fssProc ? " fss" : "") + (d.stringProc2 ? " string2" : "") +
         (d.serializeProc ? " serialize" : "") + (d.deserializeProc ? " deserialize" : "") +
         (d.copyProc ? " copy" : ""));
    // The list ends at the entry without arg_list. An entry without a name is a further form of
    // the one before it, so a null name must not end the loop.
    for (const ScriptFunctionDef *f = d.script_obj->func_list; f->arg_list; ++f)
        line(std::string("script function ") + (f->name ? f->name : "(same)") + " " + f->arg_list);
    line("versions " + std::to_string(s.version) + " " + std::to_string(s.compatibleVersion));
}

const char *const kScriptLines[] = {
    "Config(10,20,30,40,50,60,70,\"C:\\\\logos\\\\a.bmp\",0)",
    "Config(1,2,3,4,5,6,7,\"l\\\"q.bmp\",1,\"C:\\\\m.bmp\")",
    "Config(1,2,3,4,5,6,7,\"x.bmp\",0,\"kept-out.bmp\")",
    "Config(1,2,3,4,5,6,7,\"x.bmp\",5,\"D:/dir/m.bmp\")",
    "Config(-1,-2,4294967295,0,0,0,0,\"C:/fwd/name.bmp\",1)",
    "Config(0,0,0,0,0,0,0,\"ends\\\\\",0)",
    "Config(630,485,200,25,50,125,50,\"\",0)",
};

void scripts(HostSession &s) {
    for (const char *script : kScriptLines)
        replay(s, script);
    // Two different letters show which path a written character came from. This line is also the
    // one written into the short buffers below.
    replay(s, "Config(1,1,1,1,1,1,1,\"" + std::string(300, 'p') + "\",1,\"" +
                  std::string(290, 'm') + "\")");
    // The line into host buffers shorter than it.
    for (int length : {1, 2, 9, 40, 300, 600}) {
        // The 8 extra bytes keep the print within the buffer. If the callback leaves no terminator
        // within length, the text runs on into visible # characters and stops at the null put in
        // the last byte.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 8, '#');
        SessionCall call(s);
        const bool result =
            s.definition.fssProc(&s.activation, &s.functions, buffer.data(), length);
        buffer.back() = '\0';
        line("script line into " + std::to_string(length) +
             " bytes: " + (result ? "true " : "false ") + buffer.data());
    }
}

struct StartCase {
    const char *logo;
    bool useMask;
    const char *mask;
};

const StartCase kStartCases[] = {
    {"", false, ""},
    {"t_missing.bmp", false, ""},
    {"t_logo_32.bmp", false, ""},
    {"t_logo_rle.bmp", false, ""},
    {"t_logo.bmp", true, ""},
    {"t_logo.bmp", true, "t_missing.bmp"},
    {"t_logo.bmp", true, "t_logo_32.bmp"},
    {"t_logo.bmp", true, "t_mask_5x4.bmp"},
    {"t_logo.bmp", false, "t_missing.bmp"},
    {"t_logo.bmp", true, "t_mask.bmp"},
};

// Goes through a script line instead of the record, always in the form with a mask path. The paths
// are inserted unescaped, so they must hold no quotes or backslashes.
void replaySettings(HostSession &s, uint32_t x, uint32_t y, uint32_t opacity, uint32_t start,
                    uint32_t in, uint32_t duration, uint32_t fadeOut, const char *logo,
                    bool useMask, const char *mask) {
    char script[1024];
    std::snprintf(script, sizeof script, "Config(%u,%u,%u,%u,%u,%u,%u,\"%s\",%d,\"%s\")", x, y,
                  opacity, start, in, duration, fadeOut, logo, useMask ? 1 : 0, mask);
    std::string error;
    if (!replayScriptLine(s, script, error))
        line(std::string("replay failed: ") + error);
}

void startErrors(HostSession &s) {
    for (const StartCase &c : kStartCases) {
        replaySettings(s, 0, 0, 200, 0, 1, 1, 1, c.logo, c.useMask, c.mask);
        line(std::string("start with logo '") + c.logo + "', mask " + (c.useMask ? "on" : "off") +
             " '" + c.mask + "': " + (startPass(s) ? "started" : "failed"));
        // End follows a failed start too, since a logo loaded before the mask failed is still
        // held.
        endPass(s);
        reports(s);
    }
}

// Every frame of a fade window with a little before and after, then placements at the edges.
void frames(HostSession &s) {
    for (const bool useMask : {false, true})
        for (const uint32_t opacity : {255u, 200u}) {
            line(std::string("fade window, mask ") + (useMask ? "on" : "off") + ", opacity " +
                 std::to_string(opacity));
            replaySettings(s, 3, 2, opacity, 3, 4, 3, 4, "t_logo.bmp", useMask, "t_mask.bmp");
            setFrameFormat(s, 10, 8);
            if (!startPass(s))
                line("  did not start");
            // The window runs from 3 to 3 + 4 + 3 + 4 = 14, so three frames are taken on either
            // side. Each gets a new picture, and odd ones are stored top row first, so both row
            // orders pass through the fades.
            for (uint32_t f = 0; f <= 17; ++f) {
                FrameImage frame = patterned(10, 8, 100 + f, f % 2 == 1);
                const int result = runFrame(s, frame, f);
                line("  frame " + std::to_string(f) + " -> " + std::to_string(result) + ": " +
                     hex(frame.pixels));
            }
            endPass(s);
            reports(s);
        }

    // The 5 x 3 logo fits a 10 x 8 frame up to 5 both ways (10 - 5 and 8 - 3). The last three sit
    // around the sign bit and the 32-bit limit, where position plus size can wrap: 0xFFFFFFFF + 5
    // is 4.
    const uint32_t kPlaces[] = {0, 1, 5, 9, 10, 11, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const char *logo : {"t_logo.bmp", "t_logo_big.bmp"})
        for (uint32_t x : kPlaces)
            for (uint32_t y : kPlaces) {
                const bool big = std::strcmp(logo, "t_logo_big.bmp") == 0;
                // With both fades 0 long, frame 2 falls in the hold at the full 255. The big logo
                // runs with its mask and the small one without.
                replaySettings(s, x, y, 255, 0, 0, 5, 0, logo, big,
                               big ? "t_mask_big.bmp" : "t_mask.bmp");
                setFrameFormat(s, 10, 8);
                if (!startPass(s))
                    line("  did not start");
                FrameImage frame = patterned(10, 8, x ^ y, (x + y) % 2 == 1);
                const int result = runFrame(s, frame, 2);
                endPass(s);
                line(std::string(logo) + " at " + std::to_string(x) + "," + std::to_string(y) +
                     " -> " + std::to_string(result) + ": " + hex(frame.pixels));
                reports(s);
            }
}

} // namespace

int runProgram(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: module_transcript MODULE TRANSCRIPT\n");
        return 2;
    }
    ModuleEntryPoints entry{};
    std::string error;
    // Box catching has to be on before the first start, or a box would wait for a user. The text
    // after the colon is empty when the bitmaps failed, as writeBitmap has already printed its own
    // reason.
    if (!writeBitmaps() || !openFilterModule(argv[1], entry, error) ||
        !startCatchingMessageBoxes()) {
        std::fprintf(stderr, "module_transcript: cannot start: %s\n", error.c_str());
        return 1;
    }
    // Binary mode keeps line ends as a single \n on Windows too, so transcripts can be compared
    // byte for byte.
    out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    for (const ExceptMode mode : {ExceptMode::Returns, ExceptMode::Throws}) {
        HostSession session(entry, mode);
        line(mode == ExceptMode::Throws ? "== Except throws" : "== Except returns");
        line("register -> " + std::to_string(registerFilter(session)));
        // A missing instance is written down as an answer like any other. Leaving the loop, not
        // the function, still closes the module and the file.
        if (!createInstance(session, error)) {
            line("no instance: " + error);
            break;
        }
        definition(session);
        // These are the numbers init writes as defaults, with an empty logo path.
        replay(session, "Config(630,485,200,25,50,125,50,\"\",0)");
        scripts(session);
        startErrors(session);
        frames(session);
        unregisterFilter(session);
        reports(session);
    }
    stopCatchingMessageBoxes();
    closeFilterModule();
    // Buffered text may reach the disk only here, so a failing close means a transcript cut short
    // and must fail the run.
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace tavrel

int main(int argc, char **argv) {
    return tavrel::runProgram(argc, argv);
}
