// Images decoded on Windows by the system's own codecs (WIC, the Windows Imaging Component), which
// pick the decoder by the file's content; the first frame converted to 32-bit BGRA by WIC.

#include "runner/frames/image_files.h"

#include <wincodec.h>
#include <windows.h>

#include <cstdio>
#include <new>

namespace tavrel {

namespace {

// Owns one reference to a COM object and releases it at the end of the scope, which covers the
// early returns below. Copying is deleted because two holders would release the same reference
// twice.
template <class T> struct Com {
    T *pointer = nullptr;
    Com() = default;
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    ~Com() {
        if (pointer)
            pointer->Release();
    }
    // For calls that store a new reference through a pointer. What the holder had before is not
    // released, so it must be empty.
    T **out() { return &pointer; }
    T *operator->() const { return pointer; }
};

// COM for this thread for the time of one decoding, in the apartment a dialog's thread needs;
// left alone when the thread has one already.
struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ComApartment() = default;
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    ~ComApartment() {
        // S_FALSE, for a thread already initialised in the same mode, counts as success and must
        // be balanced as well. A thread in another kind of apartment gets a failure code, and
        // uninitialising then would undo someone else's call.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

// Turns a result code into the end of an error message: own wording for the expected decoder
// failures, else the system's text, else the bare number.
std::string reasonOf(HRESULT result) {
    switch (result) {
    case WINCODEC_ERR_COMPONENTNOTFOUND:
        return "the system has no decoder for this file";
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_UNEXPECTEDSIZE:
        return "the file is damaged";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDOPERATION:
        return "the system's decoder does not take this file's format";
    case E_FAIL: // what a decoder says of a file it cannot read, under Wine at least
        return "the system's decoder cannot read it";
    case E_OUTOFMEMORY:
        return "out of memory";
    default:
        break;
    }
    char text[256] = "";
    // Inserts are ignored because no arguments are passed for the placeholders a system text may
    // contain.
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(result), 0, text, sizeof text, nullptr) != 0) {
        std::string reason(text);
        // System texts end in a full stop and a line break, which would split the runner's
        // one-line message: "Access is denied.\r\n" becomes "Access is denied".
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                                   reason.back() == ' ' || reason.back() == '.'))
            reason.pop_back();
        if (!reason.empty())
            return reason;
    }
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(result));
    return code;
}

bool failed(std::string &error, const std::string &path, HRESULT result) {
    error = path + ": cannot decode: " + reasonOf(result);
    return false;
}

// Whether the frame's own pixels carry alpha: by its pixel format, or for a palette by the
// palette's colours.
bool hasAlpha(IWICImagingFactory *factory, IWICBitmapFrameDecode *frame,
              const WICPixelFormatGUID &format) {
    Com<IWICComponentInfo> component;
    Com<IWICPixelFormatInfo2> info;
    BOOL transparency = FALSE;
    // If any of these queries fails, the question is left to the palette below instead of ending
    // the decoding.
    if (SUCCEEDED(factory->CreateComponentInfo(format, component.out())) &&
        SUCCEEDED(component->QueryInterface(IID_IWICPixelFormatInfo2,
                                            reinterpret_cast<void **>(info.out()))) &&
        SUCCEEDED(info->SupportsTransparency(&transparency)) && transparency)
        return true;
    Com<IWICPalette> palette;
    BOOL paletteAlpha = FALSE;
    // CopyPalette fails for a frame without a palette, and that counts as no alpha.
    return SUCCEEDED(factory->CreatePalette(palette.out())) &&
           SUCCEEDED(frame->CopyPalette(palette.pointer)) &&
           SUCCEEDED(palette->HasAlpha(&paletteAlpha)) && paletteAlpha;
}

} // namespace

bool decodeImage(const std::string &path, const ImageFileInfo &info, FrameImage &image,
                 bool &hasAlphaChannel, std::string &error) {
    // Refuses an oversized image by its header before the system's decoder is involved; kinds
    // without a known size are caught by the second check below.
    if (info.sizeKnown && !imageSizeTaken(path, info.kind, info.width, info.height, error))
        return false;
    // The runner's paths are in the system's code page, as the C library opens them.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    // The length includes the terminating zero, as -1 was passed for the input size: "logo.png"
    // needs 9. A failed conversion returns 0, and the string then holds a single zero.
    std::wstring widePath(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &widePath[0], length);

    // Declared before the interface holders so that it is destroyed after them: their Release
    // calls must come before CoUninitialize.
    ComApartment apartment;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICBitmapSource> converted;
    // From here each step runs only if the one before succeeded, so result keeps the first failure
    // for the message.
    HRESULT result =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void **>(factory.out()));
    if (SUCCEEDED(result))
        result = factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.out());
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.out());
    UINT width = 0, height = 0;
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    if (FAILED(result))
        return failed(error, path, result);
    // Checked on the decoder's own figures before any pixel memory is allocated, since the header
    // may not have given a size or may disagree.
    if (!imageSizeTaken(path, info.kind, width, height, error))
        return false;
    WICPixelFormatGUID format{};
    if (SUCCEEDED(result))
        result = frame->GetPixelFormat(&format);
    // Whatever the file stores, the pixels come out as four bytes in the order B, G, R, A; read as
    // a little-endian 32-bit number, that puts alpha in the top byte.
    if (SUCCEEDED(result))
        result =
            WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.pointer, converted.out());
    if (FAILED(result))
        return failed(error, path, result);
    try {
        image.width = static_cast<int32_t>(width);
        image.height = static_cast<int32_t>(height);
        image.topRowFirst = true;
        image.pixels.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc &) {
        error = path + ": cannot decode: no memory for " + sizeText(width, height) + " pixels";
        return false;
    }
    // No rectangle means the whole frame. The size check above allows at most 2^26 pixels, so the
    // stride and the buffer size, at most 2^28 bytes, fit the 32-bit arguments.
    result = converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE *>(image.pixels.data()));
    if (FAILED(result))
        return failed(error, path, result);
    // Asked of the original frame and its format, because the converted one has an alpha channel
    // in every case.
    hasAlphaChannel = hasAlpha(factory.pointer, frame.pointer, format);
    return true;
}

} // namespace tavrel
