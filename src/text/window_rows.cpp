// Texts private to single windows and the link's own messages, in three languages.
#include "text/window_rows.h"

#include <iterator>

namespace qrt::text {

namespace {

// One line per row, grouped by the window (namespace) that shows it:
// namespace, name, Simplified Chinese, Traditional Chinese, English.
#define QRT_WINDOW_ROWS(ROW)                                                                                        \
    /* Routing window */                                                                                            \
    ROW(routing, kTitle, "混音混频", "混音混頻", "Remix")                                                           \
    ROW(routing, kHighLevelInput, "高电平%d", "高電平%d", "Hi Level%d")                                             \
    ROW(routing, kAnalogInput, "模拟%d", "模擬%d", "Analog%d")                                                      \
    ROW(routing, kLowInput, "低电平%d", "低電平%d", "Low%d")                                                        \
    ROW(routing, kOutputChannel, "输出%d", "輸出%d", "OutCh%d")                                                     \
    /* Firmware upgrade window */                                                                                   \
    ROW(upgrade_window, kUpgradeDsp4, "升级DSP4", "升級DSP4", "UpDown DSP4")                                        \
    ROW(upgrade_window, kUpgradeDsp3, "升级DSP3", "升級DSP3", "UpDown DSP3")                                        \
    ROW(upgrade_window, kBrowse, "浏览", "瀏覽", "Browse")                                                          \
    ROW(upgrade_window, kUpgrade, "升级", "升級", "UpDown")                                                         \
    ROW(upgrade_window, kStopUpgrade, "停止升级", "停止升級", "Stop UpDown")                                        \
    /* WiFi settings window */                                                                                      \
    ROW(wifi, kSsidEmpty, "SSID不能为空!", "SSID不能為空!", "SSID can't be empty!")                                 \
    ROW(wifi, kPasswordTooShort, "密码不能少于八位!", "密碼不能少於八位!", "Password cannot be less than eight!")    \
    ROW(wifi, kModifiedRestart, "修改成功,重启软件后生效!", "修改成功,重啟軟件後生效!",                             \
        "Modify success, restart the software to work!")                                                            \
    ROW(wifi, kReconnectRoute, "重新连接路由,\r\n 请检查路由SSID和密码是否正确。",                                  \
        "重新連接路由,\r\n 請檢查路由SSID和密碼是否正確。",                                                         \
        "Reset to connect the routing,\r\n Please check routing SSID and password are correct.")                    \
    ROW(wifi, kHotSsidLabel, "热点名称:", "熱點名稱:", "HotSSID:")                                                  \
    ROW(wifi, kHotPasswordLabel, "热点密码:", "熱點密碼:", "HotPW:")                                                \
    ROW(wifi, kRouteSsidLabel, "路由名称:", "路由名稱:", "RouteSSID:")                                              \
    ROW(wifi, kRoutePasswordLabel, "路由密码:", "路由密碼:", "RoutePW:")                                            \
    ROW(wifi, kHot, "热点", "熱點", "Hot")                                                                          \
    ROW(wifi, kRoute, "路由", "路由", "Route")                                                                      \
    ROW(wifi, kIpLabel, "IP:", "IP:", "IP:")                                                                        \
    ROW(wifi, kGetData, "获取\n\t数据", "獲取\n\t數據", "Get\n\tData")                                              \
    ROW(wifi, kSetHot, "设置\n\t热点", "設置\n\t熱點", "Set\n\tHot")                                                \
    ROW(wifi, kSetRoute, "设置\n\t路由", "設置\n\t路由", "Set\n\tRoute")                                            \
    /* WiFi device chooser */                                                                                       \
    ROW(wifi, kClientIp, "客户端IP", "客戶端IP", "Client IP")                                                       \
    /* Test signal window */                                                                                        \
    ROW(test_signal, kWhiteNoise, "白噪声", "白噪聲", "White noise")                                                \
    ROW(test_signal, kPinkNoise, "粉红噪声", "粉紅噪聲", "Pink noise")                                              \
    ROW(test_signal, kSweep, "扫频", "掃頻", "Fre Sweep")                                                           \
    ROW(test_signal, kStartFrequency, "开始频率:", "開始頻率:", "Start Fre:")                                       \
    ROW(test_signal, kEndFrequency, "结束频率:", "結束頻率:", "End Fre:")                                           \
    ROW(test_signal, kRunTime, "运行时间:", "運行時間:", "Run Time:")                                               \
    /* Modes window */                                                                                              \
    ROW(modes, kPreset, "预置", "預置", "Preset")                                                                   \
    ROW(modes, kSaveUpload, "保存/上传", "保存/上傳", "Save/UpLoad")                                                \
    ROW(modes, kInputVolume, "输入音量", "輸入音量", "InputVOL")                                                    \
    ROW(modes, kUpgrade, "升级", "升級", "UpDown")                                                                  \
    ROW(modes, kConnectCloud, "连接云端", "連接雲端", "Connect Cloud")                                              \
    ROW(modes, kInputSet, "输入设置", "輸入設置", "Input Set")                                                      \
    ROW(modes, kNoiseGate, "噪声门", "噪聲門", "Noise Gate")                                                        \
    ROW(modes, kModeColumn, "场景", "場景", "Model")                                                                \
    ROW(modes, kModeNameColumn, "场景名称:", "場景名稱:", "Model Name")                                             \
    ROW(modes, kDeviceModesGroup, "机器场景存储(鼠标右键弹出菜单)", "機器場景存儲(鼠標右鍵彈出菜單)",               \
        "Machine mode storage(Right-click menu)")                                                                   \
    ROW(modes, kPcModesGroup, "电脑场景存储", "電腦場景存儲", "Computer mode storage")                              \
    ROW(modes, kCommunicationGroup, "通讯", "通訊", "Computer")                                                     \
    ROW(modes, kCannotCreateFile, "无法创建文件:", "無法創建文件:", "The file cannot be created:")                   \
    /* Channel window: names of the controls without a caption, for screen readers */                              \
    ROW(channel_window, kLevel, "电平", "電平", "Level")                                                            \
    ROW(channel_window, kDelay, "延时", "延時", "Delay")                                                            \
    ROW(channel_window, kMute, "静音", "靜音", "Mute")                                                              \
    ROW(channel_window, kPolarity, "相位", "相位", "Polarity")                                                      \
    ROW(channel_window, kSpeakerPosition, "喇叭位置", "喇叭位置", "Speaker position")                               \
    ROW(channel_window, kMasterLevel, "总音量", "總音量", "Master level")                                           \
    ROW(channel_window, kMasterMute, "总静音", "總靜音", "Master mute")                                             \
    ROW(channel_window, kListeningPosition, "聆听位置", "聆聽位置", "Listening position")                           \
    ROW(channel_window, kMoveLeft, "左移", "左移", "Move left")                                                     \
    ROW(channel_window, kMoveRight, "右移", "右移", "Move right")                                                   \
    ROW(channel_window, kMoveForward, "前移", "前移", "Move forward")                                               \
    ROW(channel_window, kMoveBack, "后移", "後移", "Move back")                                                     \
    /* Link messages: scene files and whole-machine transfers */                                                    \
    ROW(link_messages, kUpdateSceneDataProgress, "更新场景参数:%5.0f %%", "更新場景參數:%5.0f %%",                  \
        "Update Scene Data:%5.0f %%")                                                                               \
    ROW(link_messages, kReadAllScenariosProgress, "读取整机场景:%5.0f %%", "讀取整機場景:%5.0f %%",                 \
        "Read all scenarios:%5.0f %%")                                                                              \
    ROW(link_messages, kUpdateAllScenariosProgress, "更新整机场景:%5.0f %%", "更新整機場景:%5.0f %%",               \
        "Update all scenarios:%5.0f %%")                                                                            \
    ROW(link_messages, kMachineSceneSaved, "整机场景保存成功!", "整機場景保存成功!",                                \
        "The whole machine scene was saved successfully!")                                                          \
    ROW(link_messages, kMachineSceneSaveFailed, "整机场景保存失败!", "整機場景保存失败!",                           \
        "Save the whole machine scene failed!")                                                                     \
    ROW(link_messages, kMachineSceneLoaded, "整机场景加载成功!", "整機場景加載成功!",                               \
        "The whole machine scene loaded successfully!")                                                             \
    ROW(link_messages, kMachineSceneLoadFailed, "整机场景加载失败!", "整機場景加載失败!",                           \
        "Complete machine scene loading failed!")                                                                   \
    /* Link messages: device jobs */                                                                                \
    ROW(link_messages, kRecallFailed, "调用模式失败!", "調用模式失敗!", "Invocation pattern of failure!")           \
    ROW(link_messages, kRecallProgress, "调用模式...", "調用模式...", "Call...")                                    \
    ROW(link_messages, kFactoryResetProgress, "恢复出厂设置:%5.0f %%", "恢復出廠設置:%5.0f %%", "RESET:%5.0f %%")   \
    /* Link messages: link start, transports and the progress window */                                             \
    ROW(link_messages, kSendThreadFailed, "创建串口发送线程失败！", "創建串口發送線程失敗！",                       \
        "Failed to create the serial port send thread!")                                                            \
    ROW(link_messages, kChannelBlocked, " 通道被占用!", " 通道被佔用!", " Channel is Blocked!")                     \
    ROW(link_messages, kWelcome, "欢迎使用!", "歡迎使用!", "Welcome!")                                              \
    /* Link messages: firmware upgrade (the package path fills %s) */                                               \
    ROW(link_messages, kOpenFileFailed, "打开%s文件失败", "打開%s文件失敗", "Failed to open the file %s")           \
    /* Link messages: online update */                                                                              \
    ROW(link_messages, kNetworkStartFailed, "建立失败!", "建立失敗!", "Network setup failed!")                      \
    ROW(link_messages, kNetworkVersionWrong, "版本错误!", "版本錯誤!", "Wrong network version!")                    \
    /* Link messages: WiFi module confirmations */                                                                  \
    ROW(link_messages, kRouteSetOk, "路由设置:OK", "路由設置:OK", "Set RouteS:OK")                                  \
    ROW(link_messages, kHotspotSetOk, "热点设置:OK", "熱點設置:OK", "Set Hot:OK")                                   \
    ROW(link_messages, kWifiModeSetOk, "WiFi模式:OK", "WiFi模式:OK", "WiFiMode:OK")                                 \
    ROW(link_messages, kRestoreOk, "恢复:OK", "恢復:OK", "Restore:OK")                                              \
    ROW(link_messages, kRestartOk, "重启:OK", "重啟:OK", "Restart:OK")

// Turns a row line into one enumerator by pasting the namespace and name together, for example
// routing and kTitle into routing_kTitle, and drops the three texts through the variadic tail. The
// prefix is needed because two groups reuse a name: upgrade_window and modes both have kUpgrade,
// and without the prefix the enum would declare kUpgrade twice and fail to compile. Enumerators
// count from 0 in list order, so routing_kTitle is 0 and upgrade_window_kUpgradeDsp4 is 5.
#define QRT_ROW_NUMBER(ns, name, ...) ns##_##name,
// Turns a row line into one TextRow whose entries follow the language indices: Simplified Chinese
// at 0, Traditional Chinese at 1 and English at 2. The namespace and name are dropped. A comma
// inside quoted text does not split the macro's arguments, because a string literal is a single
// preprocessing token. The %5.0f %% texts are printf-style formats: 42.6 prints as "   43 %", the
// number rounded to no decimals and padded to width 5, with %% giving the percent sign.
#define QRT_ROW_TEXT(ns, name, zh, tw, en) TextRow{{zh, tw, en}},

// Walking the list once gives every row its index. kRowsListed comes after the last enumerator, so
// it equals the number of row lines, 77, with link_messages_kRestartOk at 76. The enum is
// unscoped, so its enumerators serve directly as array indexes in kTable[...] below. Adding or
// removing a line renumbers every later row; inside this file that is harmless, because every
// index here is an enumerator rather than a written number.
enum WindowRowNumber { QRT_WINDOW_ROWS(QRT_ROW_NUMBER) kRowsListed };

// The second walk of the same list builds the texts, so element i is the row whose enumerator is
// i, and the size is deduced from the initializers. The order of lines in the macro is the only
// thing tying a text to its name: swapping two lines swaps their numbers and texts together, so
// each name still reaches its own text. Because the array is in the unnamed namespace, other files
// reach it only through the named references and window_rows().
const TextRow kTable[] = {QRT_WINDOW_ROWS(QRT_ROW_TEXT)};

static_assert(kRowsListed == kWindowRowCount && std::size(kTable) == kWindowRowCount,
              "kWindowRowCount must match the table");

}  // namespace

// Defines, for each row line, the reference that window_rows.h declares extern. It reopens the
// row's namespace inside qrt::text, so routing::kTitle here is the header's
// qrt::text::routing::kTitle. The reference binds to an element of a constant array with static
// storage, so it is constant-initialized. Other files can therefore read the names even during
// their own static initialization, with no order-of-initialization hazard.
#define QRT_ROW_NAME(ns, name, ...) \
    namespace ns {                  \
    const TextRow& name = kTable[ns##_##name]; \
    }
// Expands to one block per row, 77 in all. For example, namespace routing { const TextRow& kTitle
// = kTable[routing_kTitle]; } binds kTitle to kTable[0]. Each name declared in window_rows.h needs
// a line in the list, or code using that name fails to link. window_rows() below returns kTable
// itself, so window_rows()[5] and upgrade_window::kUpgradeDsp4 are the same row.
QRT_WINDOW_ROWS(QRT_ROW_NAME)

const TextRow* window_rows() { return kTable; }

}  // namespace qrt::text
