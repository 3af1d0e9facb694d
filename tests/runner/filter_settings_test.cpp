// The runner's table of settings against the plug-in, which keeps its own record, defaults and
// script functions (linked in natively, tavrel.vdf under Wine), and against the README's table.

#include "tests/support/test_paths.h"

#include "plugin/logo_filter_data.h"
#include "runner/cli/filter_module.h"
#include "runner/cli/named_settings.h"
#include "runner/host/host_session.h"
#include "runner/host/script_line_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {

namespace {

class SettingsAndPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ModuleEntryPoints entry{};
        ASSERT_TRUE(openFilterModule(fileBesideTestProgram("tavrel.vdf"), entry, error)) << error;
        session = std::make_unique<HostSession>(entry);
        ASSERT_EQ(registerFilter(*session), 0);
        ASSERT_TRUE(createInstance(*session, error)) << error;
    }
    void TearDown() override {
        if (session && session->handle)
            unregisterFilter(*session);
        session.reset();
        closeFilterModule();
    }
    const LogoFilterData &record() {
        return *static_cast<const LogoFilterData *>(instanceData(*session));
    }

    std::unique_ptr<HostSession> session;
};

// The table's defaults as the short form of the line, the one a new instance writes.
std::string defaultsLine(const std::string &logoPath = "") {
    ScriptCall call{"Config", {}};
    for (std::size_t k = 0; k < kShortLineLength; ++k) {
        const FilterSetting &setting = kFilterSettings[k];
        call.arguments.push_back(
            setting.kind == SettingKind::Path
                ? ScriptArgument{true, 0, logoPath}
                : ScriptArgument{false, static_cast<int32_t>(setting.defaultValue), ""});
    }
    return formatScriptLine(call);
}

TEST_F(SettingsAndPlugin, TheTablesDefaultsAreThoseOfANewInstance) {
    EXPECT_EQ(filterScriptLine(*session), defaultsLine());
}

// Where each setting lives, by hand: in the plug-in's record and in the runner's ConfigSettings.
using RecordField = std::function<std::string(const LogoFilterData &)>;
using ConfigField = std::function<std::string(const ConfigSettings &)>;
struct SettingHome {
    const char *name;
    RecordField record;
    ConfigField config;
};

template <typename Number> std::string text(Number number) {
    return std::to_string(number);
}

const SettingHome kHomes[] = {
    {"x", [](const LogoFilterData &d) { return text(d.x); },
     [](const ConfigSettings &s) { return text(s.x); }},
    {"y", [](const LogoFilterData &d) { return text(d.y); },
     [](const ConfigSettings &s) { return text(s.y); }},
    {"opacity", [](const LogoFilterData &d) { return text(d.opacity); },
     [](const ConfigSettings &s) { return text(s.opacity); }},
    {"start", [](const LogoFilterData &d) { return text(d.startFrame); },
     [](const ConfigSettings &s) { return text(s.start); }},
    {"fade-in", [](const LogoFilterData &d) { return text(d.fadeInLength); },
     [](const ConfigSettings &s) { return text(s.fadeIn); }},
    {"duration", [](const LogoFilterData &d) { return text(d.duration); },
     [](const ConfigSettings &s) { return text(s.duration); }},
    {"fade-out", [](const LogoFilterData &d) { return text(d.fadeOutLength); },
     [](const ConfigSettings &s) { return text(s.fadeOut); }},
    {"logo", [](const LogoFilterData &d) { return std::string(d.logoPath); },
     [](const ConfigSettings &s) { return s.logoPath; }},
    {"use-mask", [](const LogoFilterData &d) { return text(d.useMask); },
     [](const ConfigSettings &s) { return text(s.useMask); }},
    {"mask", [](const LogoFilterData &d) { return std::string(d.maskPath); },
     [](const ConfigSettings &s) { return s.maskPath; }},
};

// Each setting a value of its own, put in by the table's position and replayed: it must land in
// the plug-in's field of that name, and read back into the runner's.
TEST_F(SettingsAndPlugin, EachSettingLandsInTheFieldOfItsName) {
    ASSERT_EQ(std::size(kHomes), kSettingCount);
    std::vector<NamedSetting> settings;
    std::vector<std::string> values;
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const FilterSetting &setting = kFilterSettings[k];
        const int32_t number =
            setting.kind == SettingKind::Switch ? 1 : 1001 + static_cast<int32_t>(k);
        const std::string path = "setting" + std::to_string(k) + ".bmp";
        settings.push_back({k, setting.kind == SettingKind::Path
                                   ? ScriptArgument{true, 0, path}
                                   : ScriptArgument{false, number, ""}});
        values.push_back(setting.kind == SettingKind::Path ? path : std::to_string(number));
    }
    std::string line, error;
    ASSERT_TRUE(applyNamedSettings(filterScriptLine(*session), settings, line, error)) << error;
    ASSERT_TRUE(replayScriptLine(*session, line, error)) << error;
    ConfigSettings read{};
    ASSERT_TRUE(readConfigLine(filterScriptLine(*session), read, error)) << error;
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const SettingHome *home = nullptr;
        for (const SettingHome &candidate : kHomes)
            if (std::string(candidate.name) == kFilterSettings[k].name)
                home = &candidate;
        ASSERT_NE(home, nullptr) << kFilterSettings[k].name;
        EXPECT_EQ(home->record(record()), values[k]) << home->name;
        EXPECT_EQ(home->config(read), values[k]) << home->name;
    }
}

// The plug-in's script object offers Config in two forms, in an order of its own: every
// setting, and all but the mask path.
TEST_F(SettingsAndPlugin, TheScriptFunctionTakesTheTablesTwoForms) {
    std::multiset<std::string> forms;
    const char *name = nullptr; // an entry without a name is another form of the one before
    ASSERT_NE(session->definition.script_obj, nullptr);
    for (const ScriptFunctionDef *entry = session->definition.script_obj->func_list;
         entry && entry->arg_list; ++entry) {
        if (entry->name)
            name = entry->name;
        if (name && std::string(name) == "Config")
            forms.insert(entry->arg_list);
    }
    std::string full = "0"; // no result
    for (const FilterSetting &setting : kFilterSettings)
        full += setting.kind == SettingKind::Path ? 's' : 'i';
    EXPECT_EQ(forms, (std::multiset<std::string>{full, full.substr(0, 1 + kShortLineLength)}));
}

#ifdef TAVREL_README
// The README's section of this heading, to the next heading of its level.
std::string readmeSection(const std::string &heading) {
    std::ifstream file(TAVREL_README);
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    const std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find("\n## ", start + 1) - start);
}

// Its table names each option with its value and default, and the line of the defaults is
// the table's.
TEST(SettingsAndReadme, TheReadmeListsEachSettingWithItsDefault) {
    const std::string section = readmeSection("## Settings");
    ASSERT_FALSE(section.empty());
    std::vector<std::string> rows, expected;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| `--", 0) == 0)
            rows.push_back(line.substr(0, line.find(" | ", line.find(" | ") + 3)));
    for (const FilterSetting &setting : kFilterSettings)
        if (hasOption(setting))
            expected.push_back("| `" + optionName(setting) + " " + valueName(setting) + "` | " +
                               defaultText(setting));
    EXPECT_EQ(rows, expected);
    EXPECT_NE(section.find("`" + defaultsLine(R"(C:\logos\tv.bmp)") + "`"), std::string::npos)
        << defaultsLine(R"(C:\logos\tv.bmp)");
}
#endif

} // namespace

} // namespace tavrel
