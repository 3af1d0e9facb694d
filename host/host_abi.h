#pragma once

// The host's filter plug-in interface, declared from its published 32-bit layout. Every record
// here is shared with the host byte for byte; the static_asserts at the end hold the 32-bit
// Windows build to it. A C++ reference of the host's records is declared as the pointer it is
// stored as. Natively the same names exist (with the platform's own sizes) so the
// portable parts of the plug-in and the runner build and test without Windows.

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
        char **s; // address of a pointer to the NUL-terminated text
    } u;
    void *hostOwn;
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
    int32_t pitch;
    int32_t modulo;
    int32_t size;
    int32_t offset;
    uint32_t dwFlags;
    HDC hdc;
};

// Called through its table of operations, one slot each in this order, `this` in ECX on 32-bit
// Windows (the compilers' default for member functions). No virtual destructor: no slot for one.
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

#if defined(_WIN32) && !defined(_WIN64)
#define TAVREL_AT(type, field, offset) static_assert(offsetof(type, field) == offset, #field)
static_assert(sizeof(FilterModule) == 20, "FilterModule");
TAVREL_AT(FilterModule, hInstModule, 8);
TAVREL_AT(FilterModule, deinitProc, 16);

static_assert(sizeof(FilterDefinition) == 88, "FilterDefinition");
TAVREL_AT(FilterDefinition, module, 8);
TAVREL_AT(FilterDefinition, name, 12);
TAVREL_AT(FilterDefinition, desc, 16);
TAVREL_AT(FilterDefinition, maker, 20);
TAVREL_AT(FilterDefinition, private_data, 24);
TAVREL_AT(FilterDefinition, inst_data_size, 28);
TAVREL_AT(FilterDefinition, initProc, 32);
TAVREL_AT(FilterDefinition, deinitProc, 36);
TAVREL_AT(FilterDefinition, runProc, 40);
TAVREL_AT(FilterDefinition, paramProc, 44);
TAVREL_AT(FilterDefinition, configProc, 48);
TAVREL_AT(FilterDefinition, stringProc, 52);
TAVREL_AT(FilterDefinition, startProc, 56);
TAVREL_AT(FilterDefinition, endProc, 60);
TAVREL_AT(FilterDefinition, script_obj, 64);
TAVREL_AT(FilterDefinition, fssProc, 68);
TAVREL_AT(FilterDefinition, stringProc2, 72);
TAVREL_AT(FilterDefinition, serializeProc, 76);
TAVREL_AT(FilterDefinition, deserializeProc, 80);
TAVREL_AT(FilterDefinition, copyProc, 84);

static_assert(sizeof(FilterFunctions) == 36, "FilterFunctions");
TAVREL_AT(FilterFunctions, addFilter, 0);
TAVREL_AT(FilterFunctions, removeFilter, 4);
TAVREL_AT(FilterFunctions, isFPUEnabled, 8);
TAVREL_AT(FilterFunctions, isMMXEnabled, 12);
TAVREL_AT(FilterFunctions, InitVTables, 16);
TAVREL_AT(FilterFunctions, ExceptOutOfMemory, 20);
TAVREL_AT(FilterFunctions, Except, 24);
TAVREL_AT(FilterFunctions, getCPUFlags, 28);
TAVREL_AT(FilterFunctions, getHostVersionInfo, 32);

static_assert(sizeof(FilterStateInfo) == 24, "FilterStateInfo");
TAVREL_AT(FilterStateInfo, lCurrentSourceFrame, 8);
TAVREL_AT(FilterStateInfo, lDestFrameMS, 20);

static_assert(sizeof(VFBitmap) == 48, "VFBitmap");
TAVREL_AT(VFBitmap, data, 4);
TAVREL_AT(VFBitmap, palette, 8);
TAVREL_AT(VFBitmap, depth, 12);
TAVREL_AT(VFBitmap, w, 16);
TAVREL_AT(VFBitmap, h, 20);
TAVREL_AT(VFBitmap, pitch, 24);
TAVREL_AT(VFBitmap, modulo, 28);
TAVREL_AT(VFBitmap, size, 32);
TAVREL_AT(VFBitmap, offset, 36);
TAVREL_AT(VFBitmap, dwFlags, 40);
TAVREL_AT(VFBitmap, hdc, 44);

static_assert(sizeof(FilterActivation) == 48, "FilterActivation");
TAVREL_AT(FilterActivation, filter, 0);
TAVREL_AT(FilterActivation, filter_data, 4);
TAVREL_AT(FilterActivation, dst, 8);
TAVREL_AT(FilterActivation, src, 12);
TAVREL_AT(FilterActivation, reserved, 16);
TAVREL_AT(FilterActivation, last, 20);
TAVREL_AT(FilterActivation, x1, 24);
TAVREL_AT(FilterActivation, y2, 36);
TAVREL_AT(FilterActivation, pfsi, 40);
TAVREL_AT(FilterActivation, ifp, 44);

static_assert(sizeof(IFilterPreview) == 4, "IFilterPreview is its table address alone");

static_assert(sizeof(CScriptObject) == 12, "CScriptObject");
TAVREL_AT(CScriptObject, func_list, 4);
TAVREL_AT(CScriptObject, obj_list, 8);
static_assert(sizeof(ScriptFunctionDef) == 12, "ScriptFunctionDef");
TAVREL_AT(ScriptFunctionDef, name, 4);
TAVREL_AT(ScriptFunctionDef, arg_list, 8);
static_assert(sizeof(CScriptValue) == 16, "CScriptValue");
TAVREL_AT(CScriptValue, type, 0);
TAVREL_AT(CScriptValue, u, 8);
#undef TAVREL_AT
#endif
