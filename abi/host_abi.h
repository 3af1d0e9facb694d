#pragma once

// The host's filter plug-in interface, declared from its published layouts: the 32-bit host's,
// and the 64-bit host's, which lays the same records out by the x64 rules (8-byte pointers,
// 4-byte int and long, natural alignment). Every record here is shared with the host byte for
// byte; the static_asserts at the end hold each Windows build to its host. A C++ reference of the
// host's records is declared as the pointer it is stored as. Natively the same names exist (with
// the platform's own sizes) so the portable parts of the plug-in and the runner build and test
// without Windows.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
typedef struct HDC__ *HDC;
#define __cdecl
#endif

struct FilterModule;
struct FilterDefinition;
struct FilterActivation;
struct FilterFunctions;
struct VFBitmap;
class IScriptInterpreter; // opaque: passed to script functions, never called
struct CScriptValue;

typedef int(__cdecl *FilterModuleInitProc)(FilterModule *fm, const FilterFunctions *ff,
                                           int &version, int &compatibleVersion);
typedef void(__cdecl *FilterModuleDeinitProc)(FilterModule *fm, const FilterFunctions *ff);

struct FilterModule {
    FilterModule *next;
    FilterModule *prev;
    HINSTANCE hInstModule;
    FilterModuleInitProc initProc;
    FilterModuleDeinitProc deinitProc;
};

typedef int(__cdecl *FilterInitProc)(FilterActivation *fa, const FilterFunctions *ff);
typedef void(__cdecl *FilterDeinitProc)(FilterActivation *fa, const FilterFunctions *ff);
typedef int(__cdecl *FilterRunProc)(const FilterActivation *fa, const FilterFunctions *ff);
typedef int32_t(__cdecl *FilterParamProc)(FilterActivation *fa, const FilterFunctions *ff);
typedef int(__cdecl *FilterConfigProc)(FilterActivation *fa, const FilterFunctions *ff,
                                       HWND parent);
typedef void(__cdecl *FilterStringProc)(const FilterActivation *fa, const FilterFunctions *ff,
                                        char *buf);
typedef int(__cdecl *FilterStartProc)(FilterActivation *fa, const FilterFunctions *ff);
typedef int(__cdecl *FilterEndProc)(FilterActivation *fa, const FilterFunctions *ff);
typedef bool(__cdecl *FilterScriptStrProc)(FilterActivation *fa, const FilterFunctions *ff,
                                           char *buf, int bufLength);
typedef void(__cdecl *FilterStringProc2)(const FilterActivation *fa, const FilterFunctions *ff,
                                         char *buf, int maxLength);
typedef int(__cdecl *FilterSerialize)(FilterActivation *fa, const FilterFunctions *ff, char *buf,
                                      int maxBuf);
typedef void(__cdecl *FilterDeserialize)(FilterActivation *fa, const FilterFunctions *ff,
                                         const char *buf, int maxBuf);
typedef void(__cdecl *FilterCopy)(FilterActivation *fa, const FilterFunctions *ff, void *dst);

// Script records. The function slot is typed for a function returning a value; a function whose
// argument list begins with "0" returns nothing and is stored there with a cast.
enum CScriptValueType : int32_t {
    kScriptVoid = 0,
    kScriptInt = 1,
    kScriptIntAddress = 2,
    kScriptString = 3,
};

struct CScriptValue {
    CScriptValueType type;
    void *thisPtr;
    union {
        int i;
        char **s;        // address of a pointer to the NUL-terminated text
        int64_t hostOwn; // the host's wider kinds: the value takes 8 bytes in both widths
    } u;
};

typedef CScriptValue(__cdecl *ScriptFunctionPtr)(IScriptInterpreter *, void *, CScriptValue *, int);
typedef void(__cdecl *ScriptVoidFunctionPtr)(IScriptInterpreter *interpreter, void *activation,
                                             CScriptValue *argv, int argc);

struct ScriptFunctionDef {
    ScriptFunctionPtr func_ptr;
    const char *name;
    const char *arg_list;
};

struct CScriptObject {
    void *Lookup;
    ScriptFunctionDef *func_list;
    void *obj_list;
};

struct FilterDefinition {
    FilterDefinition *next;
    FilterDefinition *prev;
    FilterModule *module;
    const char *name;
    const char *desc;
    const char *maker;
    void *private_data;
    int inst_data_size;
    FilterInitProc initProc;
    FilterDeinitProc deinitProc;
    FilterRunProc runProc;
    FilterParamProc paramProc;
    FilterConfigProc configProc;
    FilterStringProc stringProc;
    FilterStartProc startProc;
    FilterEndProc endProc;
    CScriptObject *script_obj;
    FilterScriptStrProc fssProc;
    FilterStringProc2 stringProc2;
    FilterSerialize serializeProc;
    FilterDeserialize deserializeProc;
    FilterCopy copyProc;
};

struct FilterStateInfo {
    int32_t lCurrentFrame;
    int32_t lMicrosecsPerFrame;
    int32_t lCurrentSourceFrame;
    int32_t lMicrosecsPerSrcFrame;
    int32_t lSourceFrameMS;
    int32_t lDestFrameMS;
};

struct VFBitmap {
    void *hostTable; // the host's own; never read or written by the plug-in
    uint32_t *data;  // first row in memory, the bottom row of the picture
    uint32_t *palette;
    int depth;
    int32_t w;
    int32_t h;
    // Byte counts as wide as a pointer: 4 bytes in the 32-bit host, 8 in the 64-bit one.
    ptrdiff_t pitch;
    ptrdiff_t modulo;
    ptrdiff_t size;
    ptrdiff_t offset;
    uint32_t dwFlags;
    HDC hdc;
};

// Called through its table of operations, one slot each in this order, `this` in ECX on 32-bit
// Windows (the compilers' default for member functions) and first, in RCX, on 64-bit Windows.
// No virtual destructor: no slot for one.
class IFilterPreview {
  public:
    virtual void SetButtonCallback(void(__cdecl *callback)(bool enabled, void *data),
                                   void *data) = 0;
    virtual void SetSampleCallback(void(__cdecl *callback)(VFBitmap *, long frame, long count,
                                                           void *data),
                                   void *data) = 0;
    virtual bool isPreviewEnabled() = 0;
    virtual void Toggle(HWND parent) = 0;
    virtual void Display(HWND parent, bool show) = 0;
    virtual void RedoFrame() = 0;
    virtual void RedoSystem() = 0;
    virtual void UndoSystem() = 0;
    virtual void InitButton(HWND button) = 0;
    virtual void Close() = 0;
    virtual bool SampleCurrentFrame() = 0;
    virtual long SampleFrames() = 0;
};

struct FilterActivation {
    FilterDefinition *filter; // the host's copy, whose module is set
    void *filter_data;        // the instance block
    VFBitmap *dst;            // references in the host's declaration, stored as addresses
    VFBitmap *src;
    VFBitmap *reserved;
    VFBitmap *last;
    uint32_t x1, y1, x2, y2;
    FilterStateInfo *pfsi;
    IFilterPreview *ifp;
};

struct FilterFunctions {
    FilterDefinition *(__cdecl *addFilter)(FilterModule *, FilterDefinition *, int definitionSize);
    void(__cdecl *removeFilter)(FilterDefinition *);
    bool(__cdecl *isFPUEnabled)();
    bool(__cdecl *isMMXEnabled)();
    void(__cdecl *InitVTables)(void *tables);
    void(__cdecl *ExceptOutOfMemory)();
    void(__cdecl *Except)(const char *format, ...);
    int32_t(__cdecl *getCPUFlags)();
    int32_t(__cdecl *getHostVersionInfo)(char *buffer, int length);
};

// Each record's size and offsets in the 32-bit host, then in the 64-bit one.
#if defined(_WIN32)
#if defined(_WIN64)
#define TAVREL_SIZE(type, size32, size64) static_assert(sizeof(type) == size64, #type)
#define TAVREL_AT(type, field, at32, at64) static_assert(offsetof(type, field) == at64, #field)
#else
#define TAVREL_SIZE(type, size32, size64) static_assert(sizeof(type) == size32, #type)
#define TAVREL_AT(type, field, at32, at64) static_assert(offsetof(type, field) == at32, #field)
#endif
TAVREL_SIZE(FilterModule, 20, 40);
TAVREL_AT(FilterModule, next, 0, 0);
TAVREL_AT(FilterModule, prev, 4, 8);
TAVREL_AT(FilterModule, hInstModule, 8, 16);
TAVREL_AT(FilterModule, initProc, 12, 24);
TAVREL_AT(FilterModule, deinitProc, 16, 32);

TAVREL_SIZE(FilterDefinition, 88, 176);
TAVREL_AT(FilterDefinition, next, 0, 0);
TAVREL_AT(FilterDefinition, prev, 4, 8);
TAVREL_AT(FilterDefinition, module, 8, 16);
TAVREL_AT(FilterDefinition, name, 12, 24);
TAVREL_AT(FilterDefinition, desc, 16, 32);
TAVREL_AT(FilterDefinition, maker, 20, 40);
TAVREL_AT(FilterDefinition, private_data, 24, 48);
TAVREL_AT(FilterDefinition, inst_data_size, 28, 56);
TAVREL_AT(FilterDefinition, initProc, 32, 64);
TAVREL_AT(FilterDefinition, deinitProc, 36, 72);
TAVREL_AT(FilterDefinition, runProc, 40, 80);
TAVREL_AT(FilterDefinition, paramProc, 44, 88);
TAVREL_AT(FilterDefinition, configProc, 48, 96);
TAVREL_AT(FilterDefinition, stringProc, 52, 104);
TAVREL_AT(FilterDefinition, startProc, 56, 112);
TAVREL_AT(FilterDefinition, endProc, 60, 120);
TAVREL_AT(FilterDefinition, script_obj, 64, 128);
TAVREL_AT(FilterDefinition, fssProc, 68, 136);
TAVREL_AT(FilterDefinition, stringProc2, 72, 144);
TAVREL_AT(FilterDefinition, serializeProc, 76, 152);
TAVREL_AT(FilterDefinition, deserializeProc, 80, 160);
TAVREL_AT(FilterDefinition, copyProc, 84, 168);

TAVREL_SIZE(FilterFunctions, 36, 72);
TAVREL_AT(FilterFunctions, addFilter, 0, 0);
TAVREL_AT(FilterFunctions, removeFilter, 4, 8);
TAVREL_AT(FilterFunctions, isFPUEnabled, 8, 16);
TAVREL_AT(FilterFunctions, isMMXEnabled, 12, 24);
TAVREL_AT(FilterFunctions, InitVTables, 16, 32);
TAVREL_AT(FilterFunctions, ExceptOutOfMemory, 20, 40);
TAVREL_AT(FilterFunctions, Except, 24, 48);
TAVREL_AT(FilterFunctions, getCPUFlags, 28, 56);
TAVREL_AT(FilterFunctions, getHostVersionInfo, 32, 64);

TAVREL_SIZE(FilterStateInfo, 24, 24);
TAVREL_AT(FilterStateInfo, lCurrentFrame, 0, 0);
TAVREL_AT(FilterStateInfo, lMicrosecsPerFrame, 4, 4);
TAVREL_AT(FilterStateInfo, lCurrentSourceFrame, 8, 8);
TAVREL_AT(FilterStateInfo, lMicrosecsPerSrcFrame, 12, 12);
TAVREL_AT(FilterStateInfo, lSourceFrameMS, 16, 16);
TAVREL_AT(FilterStateInfo, lDestFrameMS, 20, 20);

TAVREL_SIZE(VFBitmap, 48, 88);
TAVREL_AT(VFBitmap, hostTable, 0, 0);
TAVREL_AT(VFBitmap, data, 4, 8);
TAVREL_AT(VFBitmap, palette, 8, 16);
TAVREL_AT(VFBitmap, depth, 12, 24);
TAVREL_AT(VFBitmap, w, 16, 28);
TAVREL_AT(VFBitmap, h, 20, 32);
TAVREL_AT(VFBitmap, pitch, 24, 40);
TAVREL_AT(VFBitmap, modulo, 28, 48);
TAVREL_AT(VFBitmap, size, 32, 56);
TAVREL_AT(VFBitmap, offset, 36, 64);
TAVREL_AT(VFBitmap, dwFlags, 40, 72);
TAVREL_AT(VFBitmap, hdc, 44, 80);

TAVREL_SIZE(FilterActivation, 48, 80);
TAVREL_AT(FilterActivation, filter, 0, 0);
TAVREL_AT(FilterActivation, filter_data, 4, 8);
TAVREL_AT(FilterActivation, dst, 8, 16);
TAVREL_AT(FilterActivation, src, 12, 24);
TAVREL_AT(FilterActivation, reserved, 16, 32);
TAVREL_AT(FilterActivation, last, 20, 40);
TAVREL_AT(FilterActivation, x1, 24, 48);
TAVREL_AT(FilterActivation, y1, 28, 52);
TAVREL_AT(FilterActivation, x2, 32, 56);
TAVREL_AT(FilterActivation, y2, 36, 60);
TAVREL_AT(FilterActivation, pfsi, 40, 64);
TAVREL_AT(FilterActivation, ifp, 44, 72);

TAVREL_SIZE(IFilterPreview, 4, 8); // its table address alone

TAVREL_SIZE(CScriptObject, 12, 24);
TAVREL_AT(CScriptObject, Lookup, 0, 0);
TAVREL_AT(CScriptObject, func_list, 4, 8);
TAVREL_AT(CScriptObject, obj_list, 8, 16);

TAVREL_SIZE(ScriptFunctionDef, 12, 24);
TAVREL_AT(ScriptFunctionDef, func_ptr, 0, 0);
TAVREL_AT(ScriptFunctionDef, name, 4, 8);
TAVREL_AT(ScriptFunctionDef, arg_list, 8, 16);

TAVREL_SIZE(CScriptValue, 16, 24);
TAVREL_AT(CScriptValue, type, 0, 0);
TAVREL_AT(CScriptValue, thisPtr, 4, 8);
TAVREL_AT(CScriptValue, u, 8, 16);
#undef TAVREL_SIZE
#undef TAVREL_AT
#endif
