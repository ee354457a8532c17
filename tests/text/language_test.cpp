// Tests of the language choice: locale mapping, the stored setting, filters, status texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::text {
namespace {

namespace fs = std::filesystem;

TEST(LanguageFromLcid, ChineseLocalesPickTheirScriptEverythingElseEnglish) {
    const struct {
        int lcid;
        // 2052 maps to index 0, 1028 and 3076 map to 1, and every other value, including 0 and -1,
        // maps to 2 (English).
        int language;
    } cases[] = {{2052, 0}, {1028, 1}, {3076, 1}, {1041, 2}, {1033, 2}, {4100, 2}, {5124, 2}, {0, 2}, {-1, 2}};
    for (const auto& c : cases) EXPECT_EQ(language_from_lcid(c.lcid), c.language) << c.lcid;
}

TEST(LanguageFromLocaleName, TerritoryDecidesAndSuffixesAreIgnored) {
    const struct {
        const char* name;
        int language;
    } cases[] = {
        {"zh_CN", 0},        {"zh_CN.UTF-8", 0}, {"zh_CN.GB18030", 0}, {"zh_CN@pinyin", 0}, {"zh_cn.utf8", 0},
        {"zh-CN", 0},        {"zh_TW", 1},       {"zh_TW.Big5", 1},    {"zh_TW.UTF-8", 1},  {"zh_HK@euro", 1},
        {"zh_HK.UTF-8", 1},  {"zh_SG.UTF-8", 2}, {"zh", 2},            {"zh_", 2},          {"zh_CNX", 2},
        {"zhx_CN", 2},       {"en_US.UTF-8", 2}, {"ja_JP.UTF-8", 2},   {"", 2},             {"C", 2},
        {"POSIX", 2},        {"C.UTF-8", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(language_from_locale_name(c.name), c.language) << '"' << c.name << '"';
}

// Saves and restores the environment and the settings folders, and gives each test
// its own empty program and per-user folders.
class LanguageSettingsTest : public ::testing::Test {
protected:
    // Each variable is saved and unset before XDG_CONFIG_HOME is pointed at the temporary folder,
    // so what is saved is the caller's value. The language index is saved as well, because the
    // code under test can change it.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_env_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array.
        char pattern[] = "/tmp/qrt-language-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "config");
        platform::set_program_folder_for_tests((root_ / "program").string() + "/");
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        saved_language_ = language_index();
    }

    // Undoes SetUp. It resets the program folder to empty and sets each variable back, unsetting
    // any that were absent. It then restores the language index and removes the temporary tree,
    // ignoring errors.
    void TearDown() override {
        platform::set_program_folder_for_tests("");
        for (const auto& [name, value] : saved_env_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        set_language_index(saved_language_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A null pointer unsets a variable, while an empty string sets it empty. The tests need both
    // cases.
    static void set_locale(const char* lc_all, const char* lc_messages, const char* lang) {
        const std::pair<const char*, const char*> values[] = {
            {"LC_ALL", lc_all}, {"LC_MESSAGES", lc_messages}, {"LANG", lang}};
        for (const auto& [name, value] : values) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }

    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME"};
    // nullopt records a variable that was unset, so TearDown can tell it apart from one that was
    // set empty.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_env_;
    fs::path root_;
    int saved_language_ = 0;
};

TEST_F(LanguageSettingsTest, SystemLanguageTakesTheFirstNonEmptyVariable) {
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        int language;
    } cases[] = {
        {nullptr, nullptr, nullptr, 2},
        {nullptr, nullptr, "zh_HK.UTF-8", 1},
        {nullptr, "zh_CN.UTF-8", "zh_TW.UTF-8", 0},
        {"", "zh_TW.Big5", "zh_CN.UTF-8", 1},
        {"en_GB.UTF-8", "zh_TW.Big5", "zh_CN.UTF-8", 2},
        {"zh_CN.GBK", "en_US.UTF-8", "en_US.UTF-8", 0},
        {"", "", "", 2},
    };
    for (const auto& c : cases) {
        set_locale(c.lc_all, c.lc_messages, c.lang);
        EXPECT_EQ(system_language(), c.language)
            << (c.lc_all ? c.lc_all : "-") << " / " << (c.lc_messages ? c.lc_messages : "-") << " / "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageSettingsTest, StartUsesAValidStoredValueElseTheSystemLocale) {
    set_locale(nullptr, nullptr, "zh_HK.UTF-8");  // the system would choose Traditional
    EXPECT_EQ(read_stored_language(), -1);
    // With nothing stored, the read gives -1 and the start falls back to the locale's choice, 1.
    EXPECT_EQ(choose_language_at_start(), 1) << "nothing stored";

    const struct {
        const char* stored;
        int read;
        int chosen;
    } cases[] = {
        {"0", 0, 0}, {"2", 2, 2}, {"1", 1, 1},
        {"3", -1, 1}, {"7", -1, 1}, {"-1", -1, 1}, {"English", -1, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::write_setting("Language", "Language", c.stored));
        EXPECT_EQ(read_stored_language(), c.read) << c.stored;
        EXPECT_EQ(choose_language_at_start(), c.chosen) << c.stored;
    }
}

TEST_F(LanguageSettingsTest, StoredLanguageRoundTripsAndBadIndicesAreNotStored) {
    set_locale(nullptr, nullptr, "zh_CN.UTF-8");
    for (int index : {2, 0, 1}) {
        ASSERT_TRUE(store_language(index));
        EXPECT_EQ(read_stored_language(), index);
        EXPECT_EQ(choose_language_at_start(), index);
        // Written as the decimal under key "Language" of the "Language" settings.
        EXPECT_EQ(platform::read_setting_number("Language", "Language", -5), index);
    }
    // Indices outside 0..2 are refused, and the 1 stored last by the loop stays.
    EXPECT_FALSE(store_language(3));
    EXPECT_FALSE(store_language(-1));
    EXPECT_EQ(read_stored_language(), 1);
}

TEST_F(LanguageSettingsTest, UnwritableProgramFolderFallsBackToThePerUserFolder) {
    // A program "folder" below a plain file can never be created.
    std::ofstream(root_ / "blocker") << "x";
    platform::set_program_folder_for_tests((root_ / "blocker" / "program").string() + "/");
    set_locale(nullptr, nullptr, "en_US.UTF-8");
    ASSERT_TRUE(store_language(1));
    EXPECT_EQ(read_stored_language(), 1);
    EXPECT_EQ(choose_language_at_start(), 1);
}

TEST(FileDialogFilter, EachLanguageNamesTheExtensionTwice) {
    const struct {
        int language;
        const char* ext;
        const char* filter;
    } cases[] = {
        {0, ".jib", "默认文件(*.jib)|*.jib|所有文件 (*.*)|*.*||"},
        {1, ".jis", "默認文件(*.jis)|*.jis|所有文件 (*.*)|*.*||"},
        {2, ".jib", "The default file(*.jib)|*.jib|All the files (*.*)|*.*||"},
        {2, "%s.x", "The default file(*%s.x)|*%s.x|All the files (*.*)|*.*||"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_dialog_filter(c.ext, c.language), c.filter);

    // The one-argument form uses the current index, so the index is saved and restored around the
    // check.
    const int saved = language_index();
    set_language_index(1);
    EXPECT_EQ(file_dialog_filter(".jis"), "默認文件(*.jis)|*.jis|所有文件 (*.*)|*.*||");
    set_language_index(saved);
}

TEST(MatchConnectionState, AnyLanguagesTextFindsItsRow) {
    const struct {
        const char* shown;
        const TextRow* row;
    } cases[] = {
        {"已連接", &kConnected},        {"已连接", &kConnected},        {"connected", &kConnected},
        {"未連接", &kDisconnected},     {"disconnected", &kDisconnected}, {"", &kDisconnected},
        {"连接中", &kConnecting},       {"connecting", &kConnecting},   {"unconnected", &kLinkUnconnected},
        {"斷開", &kLinkDisconnect},     {"Ready", &kLinkReady},         {"QRT812-XE", nullptr},
        {"Connected", nullptr},         {"connected ", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(match_connection_state(c.shown), c.row) << '"' << c.shown << '"';
}

TEST(MatchConnectionState, StatusKeepsItsMeaningAcrossALanguageSwitch) {
    const int saved = language_index();
    set_language_index(kTraditionalChinese);
    const std::string shown = tr(kConnected);
    ASSERT_EQ(shown, "已連接");
    set_language_index(kEnglish);
    // A status stored as Traditional text still finds kConnected after the switch to English, so
    // tr can show it in the new language.
    const TextRow* row = match_connection_state(shown);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(tr(*row), "connected");
    set_language_index(kSimplifiedChinese);
    // Round trip: the English text finds the row again, and the current Simplified index gives its
    // Simplified text.
    EXPECT_STREQ(tr(*match_connection_state(tr(*row, kEnglish))), "已连接");
    set_language_index(saved);
}

}  // namespace
}  // namespace qrt::text
