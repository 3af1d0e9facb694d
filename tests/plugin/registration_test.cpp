// The module's entry and exit points and the definition it registers, through the real DLL.

#include "tests/support/plugin_test.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

using Registration = PluginTest;

// The definition's length and the instance block's size, in the 32-bit host and the 64-bit one.
constexpr bool k64Bit = sizeof(void *) == 8;
constexpr int kDefinitionSize = k64Bit ? 176 : 88;
constexpr int kInstanceSize = k64Bit ? 608 : 592;

TEST_F(Registration, RefusedLeavesTheVersionsAlone) {
    HostSession &s = openSession();
    s.refuseRegistration = true;
    s.version = 111;
    s.compatibleVersion = 222;
    EXPECT_EQ(registerFilter(s), 1);
    EXPECT_EQ(s.version, 111);
    EXPECT_EQ(s.compatibleVersion, 222);
    EXPECT_EQ(s.offeredSize, kDefinitionSize);
}

TEST_F(Registration, AcceptedWritesTheVersionsAndOffersTheDefinition) {
    HostSession &s = openSession();
    EXPECT_EQ(registerFilter(s), 0);
    EXPECT_EQ(s.version, 8);
    EXPECT_EQ(s.compatibleVersion, 4);
    EXPECT_EQ(s.offeredSize, kDefinitionSize);

    const FilterDefinition &offered = *s.offeredDefinition;
    EXPECT_STREQ(offered.name, "Tavrel (1.1)");
    EXPECT_STREQ(offered.desc, "Logo with alpha mask and fading");
    EXPECT_STREQ(offered.maker, "Vaskorin");
    EXPECT_EQ(offered.inst_data_size, kInstanceSize);
    EXPECT_EQ(offered.module, nullptr) << "the host's copy carries the module";
    EXPECT_EQ(s.definition.module, &s.module);
    const auto address = [](auto pointer) { return reinterpret_cast<const void *>(pointer); };
    const std::pair<const char *, const void *> absent[] = {
        {"next", address(offered.next)},
        {"prev", address(offered.prev)},
        {"private_data", address(offered.private_data)},
        {"deinitProc", address(offered.deinitProc)},
        {"stringProc2", address(offered.stringProc2)},
        {"serializeProc", address(offered.serializeProc)},
        {"deserializeProc", address(offered.deserializeProc)},
        {"copyProc", address(offered.copyProc)},
    };
    for (const auto &[name, entry] : absent)
        EXPECT_EQ(entry, nullptr) << name;
    const std::pair<const char *, const void *> present[] = {
        {"initProc", address(offered.initProc)},     {"runProc", address(offered.runProc)},
        {"paramProc", address(offered.paramProc)},   {"configProc", address(offered.configProc)},
        {"stringProc", address(offered.stringProc)}, {"startProc", address(offered.startProc)},
        {"endProc", address(offered.endProc)},       {"script_obj", address(offered.script_obj)},
        {"fssProc", address(offered.fssProc)},
    };
    for (const auto &[name, entry] : present)
        EXPECT_NE(entry, nullptr) << name;

    const CScriptObject &script = *offered.script_obj;
    EXPECT_EQ(script.Lookup, nullptr);
    EXPECT_EQ(script.obj_list, nullptr);
    const ScriptFunctionDef *functions = script.func_list;
    EXPECT_STREQ(functions[0].name, "Config");
    EXPECT_STREQ(functions[0].arg_list, "0iiiiiiisi");
    EXPECT_EQ(functions[1].name, nullptr) << "a second form of Config";
    EXPECT_STREQ(functions[1].arg_list, "0iiiiiiisis");
    EXPECT_NE(functions[0].func_ptr, nullptr);
    EXPECT_EQ(functions[1].func_ptr, functions[0].func_ptr) << "both forms reach one function";
    EXPECT_EQ(functions[2].func_ptr, nullptr);
    EXPECT_EQ(functions[2].name, nullptr);
    EXPECT_EQ(functions[2].arg_list, nullptr);
}

// AviSynth+'s loader tries the entries from the last to the first, an entry without a name
// taking the name before it, and lets one more string follow an entry's arguments as a range hint
// of its own. Each form of the line must still reach the entry of its own signature.
TEST_F(Registration, AHostTryingTheEntriesLastFirstReachesEachFormsOwnEntry) {
    HostSession &s = openSession();
    ASSERT_EQ(registerFilter(s), 0);
    std::vector<std::pair<std::string, const ScriptFunctionDef *>> named;
    const char *name = nullptr;
    for (const ScriptFunctionDef *f = s.offeredDefinition->script_obj->func_list; f->arg_list;
         ++f) {
        if (f->name)
            name = f->name;
        ASSERT_NE(name, nullptr) << "an entry without a name before it";
        named.emplace_back(name, f);
    }
    const auto lastFirst = [&](const std::string &kinds) -> const ScriptFunctionDef * {
        for (auto entry = named.rbegin(); entry != named.rend(); ++entry) {
            const std::string own = entry->second->arg_list + 1;
            if (entry->first == "Config" && (kinds == own || kinds == own + "s"))
                return entry->second;
        }
        return nullptr;
    };
    for (const char *kinds : {"iiiiiiisi", "iiiiiiisis"}) {
        const ScriptFunctionDef *taken = lastFirst(kinds);
        ASSERT_NE(taken, nullptr) << kinds;
        EXPECT_EQ(std::string(taken->arg_list), std::string("0") + kinds);
    }
}

// Accepted, then refused on the same module: the exit point passes what the last entry got.
TEST_F(Registration, ExitPassesTheHandleItWasGiven) {
    for (bool refused : {false, true}) {
        HostSession &s = openSession();
        s.refuseRegistration = refused;
        registerFilter(s);
        FilterDefinition *given = refused ? nullptr : &s.definition;
        unregisterFilter(s);
        ASSERT_EQ(s.removedHandles.size(), 1u);
        EXPECT_EQ(s.removedHandles[0], given) << (refused ? "refused" : "accepted");
    }
}

} // namespace

} // namespace tavrel
