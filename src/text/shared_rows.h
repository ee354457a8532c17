// The shared message table: named text rows that every window and the link use.
#pragma once

#include "text/text_row.h"

namespace qrt::text {

// The rows in table order, so code and tests can walk them: shared_rows()[0] to
// shared_rows()[kSharedRowCount - 1]. Each name below refers to one of these rows
// (the number after it is its place in the walk); code finds rows by name.
inline constexpr int kSharedRowCount = 222;
// Returns the first of kSharedRowCount contiguous rows, so usable indexes run 0 to 221 and 222 is
// one past the end. shared_rows()[i] is the same row as the name numbered i here, and
// tr(shared_rows()[i], language) reads any column, giving English for a language outside 0..2.
const TextRow* shared_rows();

// Names that are never translated; shown as written in every language.
inline constexpr const char* kDeviceModel = "QRT812-XE";
// Plain strings rather than TextRows, so they are used directly and never passed to tr(); a change
// of language index leaves them untouched.
inline constexpr const char* kInputAux = "AUX";
inline constexpr const char* kInputBt = "BT";
inline constexpr const char* kInputUsb = "USB";
inline constexpr const char* kFourToSix = "4To6";
inline constexpr const char* kTwoToSix = "2To6";
// Spelled exactly as shown in every language, so display and compare them verbatim.
inline constexpr const char* kLowPower = "LowPower";
inline constexpr const char* kHighPower = "HightPower";
// Each language's name in its own language, for the language menu (by language index).
inline constexpr const char* kLanguageNames[kLanguageCount] = {"简体中文", "繁體中文", "English"};

// Start-up
extern const TextRow& kProgramIsRunning;  // 0

// Language
extern const TextRow& kLanguage;  // 1

// Sound presets
extern const TextRow& kPresetNorm;  // 2
// By the numbers here the presets fill rows 2 to 7 in this order, so preset p counted from 0 is
// shared_rows()[2 + p]; p = 5 gives row 7, kPresetRock.
extern const TextRow& kPresetBass;  // 3
extern const TextRow& kPresetClassic;  // 4
extern const TextRow& kPresetJazz;  // 5
extern const TextRow& kPresetPop;  // 6
extern const TextRow& kPresetRock;  // 7

// Connection state
extern const TextRow& kConnected;  // 8
extern const TextRow& kDisconnected;  // 9
extern const TextRow& kDisconnectedPaused;  // 10: the status button while sending is paused
// Row 11 ends the four connection states; the link's own state texts are the separate rows 78 to
// 81.
extern const TextRow& kConnecting;  // 11

// Option labels
extern const TextRow& kLanguageLabel;  // 12
// Each group starts one past the previous group's last number, so 0 to 221 are each used exactly
// once with no gaps; the options take 12 to 16.
extern const TextRow& kSkinLabel;  // 13
extern const TextRow& kMobilePhoneConnected;  // 14
extern const TextRow& kFactoryReset;  // 15
extern const TextRow& kAbout;  // 16

// Scene storage
extern const TextRow& kMemoryLabel;  // 17
extern const TextRow& kProtectedMemory;  // 18
extern const TextRow& kNumberLabel;  // 19
extern const TextRow& kNameLabel;  // 20
extern const TextRow& kSaveScene;  // 21
extern const TextRow& kNewScene;  // 22
extern const TextRow& kModifyName;  // 23
extern const TextRow& kDeleteScene;  // 24
extern const TextRow& kLoadScene;  // 25
extern const TextRow& kLocal;  // 26
extern const TextRow& kLocalNameLabel;  // 27: name of a mode file on the PC
extern const TextRow& kSaveToPc;  // 28
extern const TextRow& kDeleteFromPc;  // 29
extern const TextRow& kLoadToDsp;  // 30
extern const TextRow& kBrowsePc;  // 31
extern const TextRow& kInvalidMode;  // 32

// Progress formats
extern const TextRow& kReadDeviceDataProgress;  // 33
// Rows 33 to 37 are formats that a caller fills in, so a translation must keep the same
// placeholders, in the same order, in all three columns, or the formatting call would read its
// arguments wrongly.
extern const TextRow& kUpdateDisplayDataProgress;  // 34
extern const TextRow& kUpdateDeviceDataProgress;  // 35
extern const TextRow& kSaveDeviceDataProgress;  // 36
extern const TextRow& kUpgradeDeviceProgress;  // 37

// Messages
extern const TextRow& kOpen;  // 38
extern const TextRow& kTip;  // 39
extern const TextRow& kUpdatingWindow;  // 40
extern const TextRow& kOnlineUpdateProgress;  // 41
extern const TextRow& kAskUpdateSoftware;  // 42
extern const TextRow& kAskExitProgram;  // 43
extern const TextRow& kAskResetEq;  // 44
extern const TextRow& kAskDeleteScene;  // 45
extern const TextRow& kDeleteSucceeded;  // 46
extern const TextRow& kFactoryResetWarning;  // 47
extern const TextRow& kAdjustmentDisabled;  // 48
extern const TextRow& kInstructionError;  // 49
extern const TextRow& kSaveFailed;  // 50
extern const TextRow& kWriteDataFailed;  // 51
extern const TextRow& kReadDataFailed;  // 52
extern const TextRow& kSaveSucceeded;  // 53
extern const TextRow& kAskSaveAs;  // 54
extern const TextRow& kNoFiles;  // 55
extern const TextRow& kDataHasPassword;  // 56
extern const TextRow& kWrongFileVersion;  // 57
extern const TextRow& kEnterFileName;  // 58
extern const TextRow& kAskOverwriteFile;  // 59
extern const TextRow& kDeleteFailedNoFile;  // 60
extern const TextRow& kAskDeleteFiles;  // 61
extern const TextRow& kNoDevice;  // 62
extern const TextRow& kWarning;  // 63
extern const TextRow& kFileFormatError;  // 64
extern const TextRow& kEncryptedModeUnreadable;  // 65
extern const TextRow& kWrongDeviceModel;  // 66
extern const TextRow& kUpgradeFailed;  // 67
extern const TextRow& kUpgradeSucceeded;  // 68
extern const TextRow& kUpgradeInterrupted;  // 69
extern const TextRow& kUpgradeInProgress;  // 70
extern const TextRow& kNotDsp1Package;  // 71
extern const TextRow& kNotPanelPackage;  // 72
extern const TextRow& kNotCommunicationPackage;  // 73
extern const TextRow& kNotDsp4Package;  // 74
extern const TextRow& kNotDsp5Package;  // 75
extern const TextRow& kAskInstallUpdate;  // 76
// Row 77 closes the messages, the largest group at 40 rows, 38 to 77.
extern const TextRow& kUpdateNeedsAdministrator;  // 77

// Link state
extern const TextRow& kLinkConnected;  // 78
extern const TextRow& kLinkUnconnected;  // 79
extern const TextRow& kLinkDisconnect;  // 80
extern const TextRow& kLinkReady;  // 81

// Prompts
extern const TextRow& kNameNotSupported;  // 82
extern const TextRow& kChooseReferenceChannel;  // 83
extern const TextRow& kCopyLeftToRightPrompt;  // 84
extern const TextRow& kCopyRightToLeftPrompt;  // 85
// Reference channels fill rows 86 to 91, so channel n counted from 1 is row 85 + n: channel 4
// gives 89, kReferenceCh4.
extern const TextRow& kReferenceCh1;  // 86
extern const TextRow& kReferenceCh2;  // 87
extern const TextRow& kReferenceCh3;  // 88
extern const TextRow& kReferenceCh4;  // 89
extern const TextRow& kReferenceCh5;  // 90
extern const TextRow& kReferenceCh6;  // 91
extern const TextRow& kConfirmModify;  // 92
extern const TextRow& kOk;  // 93
extern const TextRow& kExit;  // 94

// EQ kinds and channel names
extern const TextRow& kGeq;  // 95
extern const TextRow& kPeq;  // 96
// Channel names fill rows 97 to 102, so channel n from 1 is row 96 + n: channel 6 gives 102.
extern const TextRow& kCh1;  // 97
extern const TextRow& kCh2;  // 98
extern const TextRow& kCh3;  // 99
extern const TextRow& kCh4;  // 100
extern const TextRow& kCh5;  // 101
extern const TextRow& kCh6;  // 102

// Channel strip
extern const TextRow& k3D;  // 103
extern const TextRow& kDbb;  // 104
// The two phase rows are adjacent, 105 then 106, with 0 degrees first.
extern const TextRow& kPhase0;  // 105
extern const TextRow& kPhase180;  // 106
extern const TextRow& kHighPassFilter;  // 107
extern const TextRow& kFrequencyLabel;  // 108
extern const TextRow& kTypeLabel;  // 109
extern const TextRow& kSlopeLabel;  // 110
extern const TextRow& kLowPassFilter;  // 111
extern const TextRow& kLimiter;  // 112
extern const TextRow& kLimiterLevelLabel;  // 113
extern const TextRow& kAttackTimeLabel;  // 114
extern const TextRow& kReleaseTimeLabel;  // 115
extern const TextRow& kMasterVolume;  // 116
extern const TextRow& kInputVolume;  // 117
extern const TextRow& kOpticalCoaxial;  // 118

// Delay and position
extern const TextRow& kLinkFront;  // 119
extern const TextRow& kLinkRear;  // 120
extern const TextRow& kLinkAll;  // 121
extern const TextRow& kLinkBass;  // 122
extern const TextRow& kDelayUnit;  // 123
extern const TextRow& kResetOutput;  // 124
extern const TextRow& kLinkOutput;  // 125
// Counting from milliseconds, the unit rows are 126 to 128, so unit u from 0 is row 126 + u: u = 2
// gives 128, kInches.
extern const TextRow& kMilliseconds;  // 126
extern const TextRow& kCentimetres;  // 127
extern const TextRow& kInches;  // 128

// Main buttons
extern const TextRow& kMemory;  // 129
extern const TextRow& kOption;  // 130
extern const TextRow& kMixer;  // 131
extern const TextRow& kEncrypt;  // 132
extern const TextRow& kAudio;  // 133

// EQ columns and filter families
extern const TextRow& kBandId;  // 134
extern const TextRow& kBandFrequency;  // 135
extern const TextRow& kBandQ;  // 136
extern const TextRow& kBandGain;  // 137
extern const TextRow& kResetEq;  // 138
extern const TextRow& kRestoreEq;  // 139
// The three filter family rows run 140 to 142 in this order.
extern const TextRow& kButterworth;  // 140
extern const TextRow& kBessel;  // 141
extern const TextRow& kLinkwitzRiley;  // 142

// Mode, menu and input
extern const TextRow& kModeNumber;  // 143
extern const TextRow& kMenu;  // 144
extern const TextRow& kInputSelect;  // 145
extern const TextRow& kHighLevel;  // 146
extern const TextRow& kLowLevel;  // 147

// Device mode and test
extern const TextRow& kInputRoutingUnavailable;  // 148
extern const TextRow& kDirectStateLimited;  // 149
extern const TextRow& kTwoInSixOut;  // 150
extern const TextRow& kFourInSixOut;  // 151
extern const TextRow& kEnterSet;  // 152
extern const TextRow& kTestSet;  // 153
extern const TextRow& kStartTest;  // 154
extern const TextRow& kStopTest;  // 155
extern const TextRow& kHighLine;  // 156

// Delay and link groups
extern const TextRow& kDelayLabel;  // 157
// Joint groups fill rows 158 to 163, so group n from 1 is row 157 + n: group 3 gives 160.
extern const TextRow& kJointGroup1;  // 158
extern const TextRow& kJointGroup2;  // 159
extern const TextRow& kJointGroup3;  // 160
extern const TextRow& kJointGroup4;  // 161
extern const TextRow& kJointGroup5;  // 162
extern const TextRow& kJointGroup6;  // 163

// Speaker positions
extern const TextRow& kSpeakerNull;  // 164
// Speaker positions take 36 rows, 164 to 199, starting with kSpeakerNull at 164.
extern const TextRow& kSpeakerFront;  // 165
extern const TextRow& kSpeakerRear;  // 166
extern const TextRow& kSpeakerCenter;  // 167
extern const TextRow& kSpeakerSubwoofer;  // 168
extern const TextRow& kSpeakerLeft;  // 169
extern const TextRow& kSpeakerRight;  // 170
extern const TextRow& kSpeakerTweeter;  // 171
extern const TextRow& kSpeakerMidrange;  // 172
extern const TextRow& kSpeakerWoofer;  // 173
extern const TextRow& kSpeakerMidTweeter;  // 174
extern const TextRow& kSpeakerMidWoofer;  // 175
extern const TextRow& kSpeakerFull;  // 176
extern const TextRow& kSpeakerLeftSubwoofer;  // 177
extern const TextRow& kSpeakerRightSubwoofer;  // 178
// The front-left set runs 179 to 184 in the order tweeter, midrange, woofer, mid-tweeter,
// mid-woofer, full.
extern const TextRow& kSpeakerFLTweeter;  // 179
extern const TextRow& kSpeakerFLMidrange;  // 180
extern const TextRow& kSpeakerFLWoofer;  // 181
extern const TextRow& kSpeakerFLMidTweeter;  // 182
extern const TextRow& kSpeakerFLMidWoofer;  // 183
extern const TextRow& kSpeakerFLFull;  // 184
// Front-right repeats that six-part order at 185 to 190, so each front-right row is its front-left
// row plus 6: FL woofer 181 pairs with FR woofer 187.
extern const TextRow& kSpeakerFRTweeter;  // 185
extern const TextRow& kSpeakerFRMidrange;  // 186
extern const TextRow& kSpeakerFRWoofer;  // 187
extern const TextRow& kSpeakerFRMidTweeter;  // 188
extern const TextRow& kSpeakerFRMidWoofer;  // 189
extern const TextRow& kSpeakerFRFull;  // 190
// The rear-left, rear-right and centre sets have only tweeter, woofer and full, three rows each:
// 191 to 193, 194 to 196 and 197 to 199.
extern const TextRow& kSpeakerRLTweeter;  // 191
extern const TextRow& kSpeakerRLWoofer;  // 192
extern const TextRow& kSpeakerRLFull;  // 193
extern const TextRow& kSpeakerRRTweeter;  // 194
extern const TextRow& kSpeakerRRWoofer;  // 195
extern const TextRow& kSpeakerRRFull;  // 196
extern const TextRow& kSpeakerCTweeter;  // 197
extern const TextRow& kSpeakerCWoofer;  // 198
extern const TextRow& kSpeakerCFull;  // 199

// Output lock, delay modes and others
extern const TextRow& kLockOutput;  // 200
extern const TextRow& kOutputLocked;  // 201
// The three delay modes sit at 202 to 204 in the order auto, hand, memory.
extern const TextRow& kDelayAuto;  // 202
extern const TextRow& kDelayHand;  // 203
extern const TextRow& kDelayMemory;  // 204
extern const TextRow& kNoUsbConnection;  // 205
extern const TextRow& kNoiseGate;  // 206

// Scene menu
extern const TextRow& kLoadMachinePreset;  // 207
// The scene menu takes rows 207 to 213, ending with kReset.
extern const TextRow& kSaveMachinePreset;  // 208
extern const TextRow& kLoadSceneFile;  // 209
extern const TextRow& kSaveSceneFile;  // 210
extern const TextRow& kLoadMachineScene;  // 211
extern const TextRow& kSaveMachineScene;  // 212
extern const TextRow& kReset;  // 213

// Delay view and input volumes
extern const TextRow& kPosition;  // 214
extern const TextRow& kPrecise;  // 215
extern const TextRow& kPrecisePosition;  // 216
// The per-source input volumes are 217 to 219; the general input volume and master volume rows are
// 117 and 116.
extern const TextRow& kOpticalVolume;  // 217
extern const TextRow& kUsbVolume;  // 218
extern const TextRow& kBtVolume;  // 219

// Copy direction
extern const TextRow& kCopyLeftToRight;  // 220
// Row 221 is the last, one less than kSharedRowCount. A row added after it becomes 222 and needs
// kSharedRowCount raised to 223 so walks reach it, while a row inserted earlier shifts every later
// number by one.
extern const TextRow& kCopyRightToLeft;  // 221

}  // namespace qrt::text
