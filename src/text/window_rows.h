// Texts private to single windows, and the link engine's own messages, grouped by user.
#pragma once

#include "text/text_row.h"

namespace qrt::text {

// Every row below in table order, for walking them in tests and tools.
inline constexpr int kWindowRowCount = 77;
const TextRow* window_rows();

namespace routing {
// Routing window
extern const TextRow& kTitle;
extern const TextRow& kHighLevelInput;
extern const TextRow& kAnalogInput;
extern const TextRow& kLowInput;
extern const TextRow& kOutputChannel;
// Labels of the two visible digital inputs; not translated.
inline constexpr const char* kAuxLeft = "AUX-L";
inline constexpr const char* kAuxRight = "AUX-R";
inline constexpr const char* kBtLeft = "BT-L";
inline constexpr const char* kBtRight = "BT-R";
inline constexpr const char* kUsbLeft = "USB-L";
inline constexpr const char* kUsbRight = "USB-R";
inline constexpr const char* kOpticalLeft = "OPT-L";
inline constexpr const char* kOpticalRight = "OPT-R";
}  // namespace routing

namespace upgrade_window {
// Firmware upgrade window
extern const TextRow& kUpgradeDsp4;
extern const TextRow& kUpgradeDsp3;
extern const TextRow& kBrowse;
extern const TextRow& kUpgrade;
extern const TextRow& kStopUpgrade;
}  // namespace upgrade_window

namespace wifi {
// WiFi settings window
extern const TextRow& kSsidEmpty;
extern const TextRow& kPasswordTooShort;
extern const TextRow& kModifiedRestart;
extern const TextRow& kReconnectRoute;
extern const TextRow& kHotSsidLabel;
extern const TextRow& kHotPasswordLabel;
extern const TextRow& kRouteSsidLabel;
extern const TextRow& kRoutePasswordLabel;
extern const TextRow& kHot;
extern const TextRow& kRoute;
extern const TextRow& kIpLabel;
extern const TextRow& kGetData;
extern const TextRow& kSetHot;
extern const TextRow& kSetRoute;
// WiFi device chooser
extern const TextRow& kClientIp;
inline constexpr const char* kChooserCaption = "WIFI-USER";
// Caption of the module's confirmations (a name, not translated).
inline constexpr const char* kConfirmationCaption = "WiFi";
}  // namespace wifi

namespace test_signal {
// Test signal window
extern const TextRow& kWhiteNoise;
extern const TextRow& kPinkNoise;
extern const TextRow& kSweep;
extern const TextRow& kStartFrequency;
extern const TextRow& kEndFrequency;
extern const TextRow& kRunTime;
}  // namespace test_signal

namespace modes {
// Modes window
extern const TextRow& kPreset;
extern const TextRow& kSaveUpload;
extern const TextRow& kInputVolume;
extern const TextRow& kUpgrade;
extern const TextRow& kConnectCloud;
extern const TextRow& kInputSet;
extern const TextRow& kNoiseGate;
extern const TextRow& kModeColumn;
extern const TextRow& kModeNameColumn;
extern const TextRow& kDeviceModesGroup;
extern const TextRow& kPcModesGroup;
extern const TextRow& kCommunicationGroup;
// Followed by the file's path and the system's reason.
extern const TextRow& kCannotCreateFile;
}  // namespace modes

namespace channel_window {
// Channel window: names of the controls without a caption (with the output's name after them)
extern const TextRow& kLevel;
extern const TextRow& kDelay;
extern const TextRow& kMute;
extern const TextRow& kPolarity;
extern const TextRow& kSpeakerPosition;
extern const TextRow& kMasterLevel;
extern const TextRow& kMasterMute;
// The delay diagram's listening point and the moves its keys and actions make
extern const TextRow& kListeningPosition;
extern const TextRow& kMoveLeft;
extern const TextRow& kMoveRight;
extern const TextRow& kMoveForward;
extern const TextRow& kMoveBack;
}  // namespace channel_window

namespace link_messages {
// Messages and progress titles of the link engine, its jobs and the update thread;
// the shared table holds the rest.
// Scene files and whole-machine transfers
extern const TextRow& kUpdateSceneDataProgress;
extern const TextRow& kReadAllScenariosProgress;
extern const TextRow& kUpdateAllScenariosProgress;
extern const TextRow& kMachineSceneSaved;
extern const TextRow& kMachineSceneSaveFailed;
extern const TextRow& kMachineSceneLoaded;
extern const TextRow& kMachineSceneLoadFailed;
// Device jobs
extern const TextRow& kRecallFailed;
extern const TextRow& kRecallProgress;        // progress title while a mode is recalled
extern const TextRow& kFactoryResetProgress;  // progress title while the device resets
// Link start, transports and the progress window
extern const TextRow& kSendThreadFailed;
extern const TextRow& kChannelBlocked;  // shown after the USB lock's name
extern const TextRow& kWelcome;
// Firmware upgrade (the package path fills %s)
extern const TextRow& kOpenFileFailed;
// Online update
extern const TextRow& kNetworkStartFailed;
extern const TextRow& kNetworkVersionWrong;
// WiFi module confirmations
extern const TextRow& kRouteSetOk;
extern const TextRow& kHotspotSetOk;
extern const TextRow& kWifiModeSetOk;
extern const TextRow& kRestoreOk;
extern const TextRow& kRestartOk;
}  // namespace link_messages

}  // namespace qrt::text
