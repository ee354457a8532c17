// Tests of the text tables: completeness, the fixed texts, format safety and row lookup.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/shared_rows.h"
#include "text/text_row.h"
#include "text/window_rows.h"

namespace qrt::text {
namespace {

// Pairs a row array with its length and gives it a name for failure messages.
struct Table {
    const char* name;
    const TextRow* rows;
    int count;
};

const Table kTables[] = {{"shared", shared_rows(), kSharedRowCount},
                         {"window", window_rows(), kWindowRowCount}};

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 0 for ASCII, 1 for 110xxxxx, 2 for
        // 1110xxxx and 3 for 11110xxx. Any other lead byte gets -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Fails when fewer than extra bytes follow the lead. For example, "\xE4\xBD" at the end
        // has 2 bytes left and needs 3.
        if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            // Every continuation byte must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        }
        i += extra + 1;
    }
    return true;
}

TEST(TextTables, EveryRowHasThreeNonEmptyUtf8Texts) {
    for (const Table& table : kTables) {
        for (int r = 0; r < table.count; ++r) {
            for (int lang = 0; lang < kLanguageCount; ++lang) {
                const char* text = table.rows[r].text[lang];
                // ASSERT stops this test before strlen could be given a null pointer.
                ASSERT_NE(text, nullptr) << table.name << " row " << r << " language " << lang;
                EXPECT_GT(std::strlen(text), 0u) << table.name << " row " << r << " language " << lang;
                EXPECT_TRUE(is_valid_utf8(text)) << table.name << " row " << r << " language " << lang;
            }
        }
    }
}

// The texts the application shell shows, exactly as the users know them, including the
// table's oddities: row 10 repeats row 9, row 55's English ends in a full-width stop,
// row 63's Traditional text has no "!".
struct QuotedRow {
    // named is the exported row, and row is the index it must occupy in shared_rows().
    const TextRow* named;
    int row;
    const char* zh;
    const char* tw;
    const char* en;
};

const QuotedRow kQuotedRows[] = {
    {&kProgramIsRunning, 0, "程序正在运行!", "程序正在運行!", "The Program is Running!"},
    {&kConnected, 8, "已连接", "已連接", "connected"},
    {&kDisconnected, 9, "未连接", "未連接", "disconnected"},
    {&kDisconnectedPaused, 10, "未连接", "未連接", "disconnected"},
    {&kFactoryReset, 15, "恢复出厂设置", "恢復出廠設置", "RESET"},
    {&kAbout, 16, "关于(A)", "關於(A)", "About(A)"},
    {&kTip, 39, "提示!", "提示!", "Tip!"},
    {&kAskExitProgram, 43, "是否退出程序!", "是否退出程序!", "Whether to exit the program!"},
    {&kFactoryResetWarning, 47, "该操作将引起设备重启并恢复到出厂是的状态", "該操作將引起設備重啟並恢復到出廠是的狀態",
     "This operation will restore factory Settings"},
    {&kNoFiles, 55, "无文件。", "無文件。", "No files。"},
    {&kWarning, 63, "警告!", "警告", "Warning"},
    {&kOk, 93, "确定", "確定", "OK"},
    {&kExit, 94, "退出", "退出", "exit"},
    {&kInputVolume, 117, "输入音量", "輸入音量", "InPutVOL"},
    {&kMemory, 129, "场景", "場景", "Memory"},
    {&kOption, 130, "选项", "選項", "Option"},
    {&kMixer, 131, "混音", "混音", "Mixer"},
    {&kHighLevel, 146, "高电平", "高電平", "Hi Level"},
    {&kLowLevel, 147, "低电平输入", "低電平輸入", "Low Level"},
    {&kTestSet, 153, "测试设置", "測試設置", "Test Set"},
    {&kStartTest, 154, "开始测试", "開始測試", "Start Test"},
    {&kStopTest, 155, "结束测试", "結束測試", "Stop Test"},
    {&kNoiseGate, 206, "噪声门", "噪聲門", "Noise Gate"},
    {&kLoadMachinePreset, 207, "加载 机器预置场景", "加載 機器預置場景", "Load machine preset scenarios"},
    {&kSaveMachinePreset, 208, "另存为 机器预置场景", "另存為 機器預置場景", "Save as machine preset scenarios"},
    {&kLoadSceneFile, 209, "加载 电脑上场景文件", "加載 電腦上場景文件", "Load the scene file on your computer"},
    {&kSaveSceneFile, 210, "另存为 电脑上场景文件", "另存為 電腦上場景文件", "Save it as scene file on your computer"},
    {&kLoadMachineScene, 211, "加载 整机场景", "加載 整機場景", "Loading machine scene"},
    {&kSaveMachineScene, 212, "保存 整机场景", "保存 整機場景", "Save machine scene"},
    {&kOpticalVolume, 217, "光纤音量:", "光纖音量:", "OPT_VOL:"},
    {&kUsbVolume, 218, "USB音量:", "USB音量:", "USB_VOL:"},
    {&kBtVolume, 219, "BT音量:", "BT音量:", "BT_VOL:"},
    {&kCopyLeftToRight, 220, "从左到右复制", "從左到右複製", "Copy from left to right"},
    {&kCopyRightToLeft, 221, "从右到左复制", "從右到左複製", "Copy from right to left"},
};

TEST(TextTables, QuotedShellRowsAreExactAndInTheirPlace) {
    for (const QuotedRow& q : kQuotedRows) {
        SCOPED_TRACE(q.en);
        // Comparing addresses proves the named row sits at that index, not just that it holds
        // equal text.
        EXPECT_EQ(q.named, &shared_rows()[q.row]);
        EXPECT_STREQ(q.named->text[kSimplifiedChinese], q.zh);
        EXPECT_STREQ(q.named->text[kTraditionalChinese], q.tw);
        EXPECT_STREQ(q.named->text[kEnglish], q.en);
    }
}

// Window rows are bound to names through namespaces; a name bound to the wrong line
// would show another window's text.
TEST(TextTables, WindowRowNamesBindToTheirTexts) {
    const struct {
        const TextRow* named;
        const char* zh;
        const char* tw;
        const char* en;
    } cases[] = {
        {&routing::kHighLevelInput, "高电平%d", "高電平%d", "Hi Level%d"},
        {&test_signal::kSweep, "扫频", "掃頻", "Fre Sweep"},
        {&wifi::kSetRoute, "设置\n\t路由", "設置\n\t路由", "Set\n\tRoute"},
        {&link_messages::kUpdateSceneDataProgress, "更新场景参数:%5.0f %%", "更新場景參數:%5.0f %%",
         "Update Scene Data:%5.0f %%"},
        {&link_messages::kMachineSceneSaveFailed, "整机场景保存失败!", "整機場景保存失败!",
         "Save the whole machine scene failed!"},
        {&link_messages::kRecallFailed, "调用模式失败!", "調用模式失敗!", "Invocation pattern of failure!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.en);
        // Lying within the window_rows() array proves the name is bound to a window row, not to a
        // shared one.
        EXPECT_GE(c.named, window_rows());
        EXPECT_LT(c.named, window_rows() + kWindowRowCount);
        EXPECT_STREQ(c.named->text[kSimplifiedChinese], c.zh);
        EXPECT_STREQ(c.named->text[kTraditionalChinese], c.tw);
        EXPECT_STREQ(c.named->text[kEnglish], c.en);
    }
}

// Collects the printf conversions of a text ("%5.0f", "%d"; "%%" is not one); false when
// a '%' does not start a well-formed conversion.
bool conversions(std::string_view s, std::vector<std::string>& out) {
    out.clear();
    // Each '%' is read as flags, then a width of digits or '*', an optional '.' precision, length
    // letters and one conversion letter. For "%5.0f %%" this collects "%5.0f" and skips the "%%".
    // Running off the end or reaching an unknown letter returns false.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < s.size() && std::strchr("-+ #0", s[j]) != nullptr) ++j;
        while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
        }
        while (j < s.size() && std::strchr("hlLqjzt", s[j]) != nullptr) ++j;
        if (j >= s.size() || std::strchr("diouxXeEfFgGaAcsp%", s[j]) == nullptr) return false;
        // Only an immediate "%%" is left out of the collected list.
        if (!(s[j] == '%' && j == i + 1)) out.emplace_back(s.substr(i, j - i + 1));
        // The scan resumes after the conversion, since the loop's ++i steps past j.
        i = j;
    }
    return true;
}

TEST(TextTables, FormatRowsTakeTheSameArgumentsInEveryLanguage) {
    int format_rows = 0;
    for (const Table& table : kTables) {
        for (int r = 0; r < table.count; ++r) {
            std::vector<std::string> expected;
            ASSERT_TRUE(conversions(table.rows[r].text[kEnglish], expected)) << table.name << " row " << r;
            if (!expected.empty()) ++format_rows;
            // The English conversions are the reference: every language below kEnglish must have
            // the same list in the same order.
            for (int lang = 0; lang < kEnglish; ++lang) {
                std::vector<std::string> got;
                ASSERT_TRUE(conversions(table.rows[r].text[lang], got)) << table.name << " row " << r;
                EXPECT_EQ(got, expected) << table.name << " row " << r << " language " << lang << ": "
                                         << table.rows[r].text[lang];
            }
        }
    }
    // The parser must actually see the progress and numbering formats, or the check is empty.
    EXPECT_GT(format_rows, 10);
}

// The comparison above is only as good as this parser: it must tell a missing or changed
// conversion apart and refuse a stray '%'.
TEST(TextTables, FormatParserSeesMissingChangedAndStrayConversions) {
    const struct {
        const char* text;
        bool well_formed;
        std::vector<std::string> found;
    } cases[] = {
        {"Read Device Data:%5.0f %%", true, {"%5.0f"}},
        {"读取设备参数:%5.0d %%", true, {"%5.0d"}},
        {"第%d条指令错误", true, {"%d"}},
        {"模式", true, {}},
        {"100%", false, {}},
        {"%5.0f %", false, {"%5.0f"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        EXPECT_EQ(conversions(c.text, found), c.well_formed) << c.text;
        if (c.well_formed) {
            EXPECT_EQ(found, c.found) << c.text;
        }
    }
}

class LanguageIndexTest : public ::testing::Test {
protected:
    void TearDown() override { set_language_index(saved_); }
    // The value is taken when the fixture is built, before the test body changes the index, and
    // TearDown puts it back.
    int saved_ = language_index();
};

TEST_F(LanguageIndexTest, TrFollowsTheIndexAndBadIndicesAreRejected) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        set_language_index(lang);
        EXPECT_EQ(language_index(), lang);
        EXPECT_STREQ(tr(kMixer), kMixer.text[lang]);
    }
    set_language_index(1);
    // Each bad index leaves the index at 1, so tr(kWarning) still gives the Traditional text. An
    // explicit language of 7 falls back to English.
    for (int bad : {-1, 3, 127, 256 + 1}) {
        set_language_index(bad);
        EXPECT_EQ(language_index(), 1) << bad;
    }
    EXPECT_STREQ(tr(kWarning), "警告");
    EXPECT_STREQ(tr(kWarning, kEnglish), "Warning");
    EXPECT_STREQ(tr(kWarning, 7), "Warning");
}

TEST(LanguageIdentifier, MapsEachIndexToItsSystemIdentifier) {
    const struct {
        int index;
        int identifier;
    } cases[] = {{0, 2052}, {1, 1028}, {2, 1033}, {-1, 1033}, {3, 1033}};
    for (const auto& c : cases) EXPECT_EQ(language_identifier(c.index), c.identifier) << c.index;
}

}  // namespace
}  // namespace qrt::text
