// The shared message table: every text the windows and the link share, in three languages.
#include "text/shared_rows.h"

#include <iterator>

namespace qrt::text {

namespace {

// One line per row, in row order: name, Simplified Chinese, Traditional Chinese, English.
// Some texts keep the device's own oddities (mixed scripts, a missing "!", a full-width
// stop after English); they are shown exactly as the device's users know them.
#define QRT_SHARED_ROWS(ROW)                                                                                      \
    /* Start-up */                                                                                                \
    ROW(kProgramIsRunning, "程序正在运行!", "程序正在運行!", "The Program is Running!")                           \
    /* Language */                                                                                                \
    ROW(kLanguage, "语言", "語言", "Language")                                                                    \
    /* Sound presets */                                                                                           \
    ROW(kPresetNorm, "标准", "標準", "NORM")                                                                      \
    ROW(kPresetBass, "重低音", "重低音", "BASS")                                                                  \
    ROW(kPresetClassic, "古典", "古典", "CLASSIC")                                                                \
    ROW(kPresetJazz, "爵士", "爵士", "JAZZ")                                                                      \
    ROW(kPresetPop, "流行", "流行", "POP")                                                                        \
    ROW(kPresetRock, "摇滚", "搖滾", "ROCK")                                                                      \
    /* Connection state */                                                                                        \
    ROW(kConnected, "已连接", "已連接", "connected")                                                              \
    ROW(kDisconnected, "未连接", "未連接", "disconnected")                                                        \
    ROW(kDisconnectedPaused, "未连接", "未連接", "disconnected")                                                  \
    ROW(kConnecting, "连接中", "連接中", "connecting")                                                            \
    /* Option labels */                                                                                           \
    ROW(kLanguageLabel, "语言:", "語言:", "Language:")                                                            \
    ROW(kSkinLabel, "皮肤:", "皮膚:", "Skin:")                                                                    \
    ROW(kMobilePhoneConnected, "手机已连接!", "手機已連接!", "Mobile phone connected!")                           \
    ROW(kFactoryReset, "恢复出厂设置", "恢復出廠設置", "RESET")                                                   \
    ROW(kAbout, "关于(A)", "關於(A)", "About(A)")                                                                 \
    /* Scene storage */                                                                                           \
    ROW(kMemoryLabel, "场景:", "場景:", "Memory:")                                                                \
    ROW(kProtectedMemory, "场景受保护!", "場景受保護!", "Protected Memory!")                                      \
    ROW(kNumberLabel, "序号:", "序號:", "NO.:")                                                                   \
    ROW(kNameLabel, "名称:", "名稱:", "Name:")                                                                    \
    ROW(kSaveScene, "保存场景", "保存場景", "Save the scene")                                                     \
    ROW(kNewScene, "新建场景", "新建場景", "New scene")                                                           \
    ROW(kModifyName, "修改场景名称", "修改場景名稱", "ModifyName")                                                \
    ROW(kDeleteScene, "删除场景", "刪除場景", "Delete scene")                                                     \
    ROW(kLoadScene, "加载场景", "加載場景", "Load the scene")                                                     \
    ROW(kLocal, "本地", "本地", "Local")                                                                          \
    ROW(kLocalNameLabel, "名称:", "名稱:", "Name:")                                                               \
    ROW(kSaveToPc, "保存模式至电脑", "保存模式至電腦", "save to pc")                                              \
    ROW(kDeleteFromPc, "删除电脑保存的模式", "刪除電腦保存的模式", "delete")                                      \
    ROW(kLoadToDsp, "上传模式至设备", "上傳模式至設備", "load to DSP")                                            \
    ROW(kBrowsePc, "查找电脑内模式", "查找電腦內模式", "browser")                                                 \
    ROW(kInvalidMode, "无效的模式!", "無效的模式!", "Invalid mode!")                                              \
    /* Progress formats */                                                                                        \
    ROW(kReadDeviceDataProgress, "读取设备参数:%5.0f %%", "讀取設備參數:%5.0f %%", "Read Device Data:%5.0f %%")   \
    ROW(kUpdateDisplayDataProgress, "更新界面显示内容:%5.0f %%", "更新界面顯示內容:%5.0f %%",                     \
        "Update Display Data:%5.0f %%")                                                                           \
    ROW(kUpdateDeviceDataProgress, "更新设备参数:%5.0f %%", "更新設備參數:%5.0f %%",                              \
        "Update Device Data:%5.0f %%")                                                                            \
    ROW(kSaveDeviceDataProgress, "保存设备参数:%5.0f %%", "保存設備參數:%5.0f %%", "Save Device Data:%5.0f %%")   \
    ROW(kUpgradeDeviceProgress, "升级设备:%0.0f %%", "升級設備:%0.0f %%", "Updown Device:%0.0f %%")               \
    /* Messages */                                                                                                \
    ROW(kOpen, "打开", "打開", "Open")                                                                            \
    ROW(kTip, "提示!", "提示!", "Tip!")                                                                           \
    ROW(kUpdatingWindow, "更新界面 ...", "更新界面 ...", "Update Windown ...")                                    \
    ROW(kOnlineUpdateProgress, "在线下载进度:%5.0f %%", "在線下載進度:%5.0f %%", "Onling_Update:%5.0f %%")        \
    ROW(kAskUpdateSoftware, "是否更新软件!", "是否更新軟件!", "Whether to update the software!")                  \
    ROW(kAskExitProgram, "是否退出程序!", "是否退出程序!", "Whether to exit the program!")                        \
    ROW(kAskResetEq, "是否复位EQ", "是否復位EQ", "Whether to reset EQ")                                           \
    ROW(kAskDeleteScene, "是否删除场景?", "是否刪除場景?", "Delete the scene or not?")                            \
    ROW(kDeleteSucceeded, "删除成功!", "刪除成功!", "Successfully delete!")                                       \
    ROW(kFactoryResetWarning, "该操作将引起设备重启并恢复到出厂是的状态", "該操作將引起設備重啟並恢復到出廠是的狀態", \
        "This operation will restore factory Settings")                                                           \
    ROW(kAdjustmentDisabled, "设备已关闭调节!", "設備已關閉調節!", "Equipment shut down regulation!")             \
    ROW(kInstructionError, "第%d条指令错误", "第%d條指令錯誤", "The first %d instruction error")                  \
    ROW(kSaveFailed, "保存失败!", "保存失败!", "Save Failed!")                                                    \
    ROW(kWriteDataFailed, "写数据失败!", "寫數據失败!", "Write Data Failed!")                                     \
    ROW(kReadDataFailed, "读数据失败!", "讀數據失败!", "Read Data Failed!")                                       \
    ROW(kSaveSucceeded, "保存成功!", "保存成功!", "Save successfully!")                                           \
    ROW(kAskSaveAs, "是否另存为!", "是否另存為!", "Whether to save as!")                                          \
    ROW(kNoFiles, "无文件。", "無文件。", "No files。")                                                           \
    ROW(kDataHasPassword, "数据有密码。", "數據有密碼。", "The data has a password .")                            \
    ROW(kWrongFileVersion, "文件版本不对。", "文件版本不對。", "Wrong file version。")                            \
    ROW(kEnterFileName, "请输入文件名!", "請輸入文件名!", "Please enter the file name!")                          \
    ROW(kAskOverwriteFile, "文件已存在!\n 是否覆盖!", "文件已存在!\n 是否覆蓋!",                                  \
        "File already exists!\n Whether or not covered!")                                                         \
    ROW(kDeleteFailedNoFile, "删除失败!\n无文件.", "刪除失敗!\n無文件.", "Delete failed.\n no files!")            \
    ROW(kAskDeleteFiles, "是否删除文件!", "是否刪除文件!", "Whether delete files!")                               \
    ROW(kNoDevice, "没有连接设备!", "沒有連接設備!", "No Device!")                                                \
    ROW(kWarning, "警告!", "警告", "Warning")                                                                     \
    ROW(kFileFormatError, "文件格式错误!", "文件格式錯誤!", "File format error!")                                 \
    ROW(kEncryptedModeUnreadable, "加密模式无法读取!", "加密模式無法讀取!", "Unable to read encrypted mode!")     \
    ROW(kWrongDeviceModel, "设备型号错误!", "設備型號錯誤!", "Equipment model is wrong!")                         \
    ROW(kUpgradeFailed, "升级失败!", "升級失敗!", "Upgrade failed!")                                              \
    ROW(kUpgradeSucceeded, "升级成功!", "升級成功!", "Upgrade success!")                                          \
    ROW(kUpgradeInterrupted, "中断升级!", "中斷升級!", "Interrupt to upgrade!")                                   \
    ROW(kUpgradeInProgress, "正在升级!", "正在升級!", "In The Upgrade!")                                          \
    ROW(kNotDsp1Package, "文件原不是DSP1升级包!请确认再升级", "文件原不是DSP1升級包!請確認再升級",                \
        "File not DSP1 upgrade package!Please make sure the upgrade again!")                                      \
    ROW(kNotPanelPackage, "文件原不是面板升级包!请确认再升级", "文件原不是面板升級包!請確認再升級",               \
        "File not panel upgrade package!Please make sure the upgrade again!")                                     \
    ROW(kNotCommunicationPackage, "文件原不是通信升级包!请确认再升级", "文件原不是通信升級包!請確認再升級",       \
        "The file was not communication updates!Please make sure the upgrade again!")                             \
    ROW(kNotDsp4Package, "文件原不是DSP4升级包!请确认再升级", "文件原不是DSP4升級包!請確認再升級",                \
        "File not DSP4 upgrade package!Please make sure the upgrade again!")                                      \
    ROW(kNotDsp5Package, "文件原不是DSP5升级包!请确认再升级", "文件原不是DSP5升級包!請確認再升級",                \
        "File not DSP5 upgrade package!Please make sure the upgrade again!")                                      \
    ROW(kAskInstallUpdate, "软件有更新,是否更新!", "軟件有更新,是否更新!", "Software update,Whether to update!")  \
    ROW(kUpdateNeedsAdministrator, "更新失败!\r\n请以管理员身份运行软件!", "更新失敗!\r\n請以管理員身份運行軟件!", \
        "Update failed!\r\nPlease run the software as an administrator!")                                         \
    /* Link state */                                                                                              \
    ROW(kLinkConnected, "已连接", "已連接", "connected")                                                          \
    ROW(kLinkUnconnected, "未连接", "未連接", "unconnected")                                                      \
    ROW(kLinkDisconnect, "断开", "斷開", "Disconnect")                                                            \
    ROW(kLinkReady, "就绪", "就緒", "Ready")                                                                      \
    /* Prompts */                                                                                                 \
    ROW(kNameNotSupported, "不支持输入的名称。", "不支持輸入的名稱。", "Type in the name does not support.")      \
    ROW(kChooseReferenceChannel, "选择以哪个通道为基准", "選擇以哪個通道為基準", "Choose what channel as a benchmark") \
    ROW(kCopyLeftToRightPrompt, "从左到右复制。", "從左到右複製。", "Copy from left to right.")                   \
    ROW(kCopyRightToLeftPrompt, "从右到左复制。", "從右到左複製。", "Copy from right to left.")                   \
    ROW(kReferenceCh1, "以通道1(前置左)为基准", "以通道1(前置左)為基準", "Basis CH1 front left")                  \
    ROW(kReferenceCh2, "以通道2(前置右)为基准", "以通道2(前置右)為基準", "Basis CH2 front right")                 \
    ROW(kReferenceCh3, "以通道3(后置左)为基准", "以通道3(後置左)為基準", "Basis CH3 after left")                  \
    ROW(kReferenceCh4, "以通道4(后置右)为基准", "以通道4(後置右)為基準", "Basis CH4 after right")                 \
    ROW(kReferenceCh5, "以通道5(左超低)为基准", "以通道5(左超低)為基準", "Basis CH5 after right")                 \
    ROW(kReferenceCh6, "以通道6(右超低)为基准", "以通道6(右超低)為基準", "Basis CH6 after right")                 \
    ROW(kConfirmModify, "确定修改", "確定修改", "Sure to modify")                                                 \
    ROW(kOk, "确定", "確定", "OK")                                                                                \
    ROW(kExit, "退出", "退出", "exit")                                                                            \
    /* EQ kinds and channel names */                                                                              \
    ROW(kGeq, "图示均衡", "圖示均衡", "GEQ")                                                                      \
    ROW(kPeq, "参数均衡", "參數均衡", "PEQ")                                                                      \
    ROW(kCh1, "通道1", "通道1", "CH1")                                                                            \
    ROW(kCh2, "通道2", "通道2", "CH2")                                                                            \
    ROW(kCh3, "通道3", "通道3", "CH3")                                                                            \
    ROW(kCh4, "通道4", "通道4", "CH4")                                                                            \
    ROW(kCh5, "通道5", "通道5", "CH5")                                                                            \
    ROW(kCh6, "通道6", "通道6", "CH6")                                                                            \
    /* Channel strip */                                                                                           \
    ROW(k3D, "丽音", "麗音", "3D")                                                                                \
    ROW(kDbb, "低音", "低音", "DBB")                                                                              \
    ROW(kPhase0, "正相", "正相", "0'")                                                                            \
    ROW(kPhase180, "反相", "反相", "180'")                                                                        \
    ROW(kHighPassFilter, "高通滤波器", "高通濾波器", "HPF")                                                       \
    ROW(kFrequencyLabel, "频率:", "頻率:", "Freq:")                                                               \
    ROW(kTypeLabel, "类型:", "類型:", "Type:")                                                                    \
    ROW(kSlopeLabel, "斜率:", "斜率:", "Oct:")                                                                    \
    ROW(kLowPassFilter, "低通滤波器", "低通濾波器", "LPF")                                                        \
    ROW(kLimiter, "限幅器", "限幅器", "Limiter")                                                                  \
    ROW(kLimiterLevelLabel, "限幅电平:", "限幅電平:", "DBu:")                                                     \
    ROW(kAttackTimeLabel, "响应时间:", "響應時間:", "At.Time:")                                                   \
    ROW(kReleaseTimeLabel, "释放时间:", "釋放時間:", "Re.Time:")                                                  \
    ROW(kMasterVolume, "总音量", "總音量", "Volume")                                                              \
    ROW(kInputVolume, "输入音量", "輸入音量", "InPutVOL")                                                         \
    ROW(kOpticalCoaxial, "光纤/同轴", "光纖/同軸", "OPT/COX")                                                     \
    /* Delay and position */                                                                                      \
    ROW(kLinkFront, "前声场", "前聲場", "Front")                                                                  \
    ROW(kLinkRear, "后声场", "後聲場", "Rear")                                                                    \
    ROW(kLinkAll, "整车", "整車", "All")                                                                          \
    ROW(kLinkBass, "超重", "超重", "Bass")                                                                        \
    ROW(kDelayUnit, "延时单位", "延時單位", "Delay unit")                                                         \
    ROW(kResetOutput, "输出复位", "輸出復位", "Reset Output")                                                     \
    ROW(kLinkOutput, "输出联调", "輸出聯調", "Link Output")                                                       \
    ROW(kMilliseconds, "毫秒", "毫秒", "Ms")                                                                      \
    ROW(kCentimetres, "厘米", "厘米", "Cm")                                                                       \
    ROW(kInches, "英寸", "英寸", "Inch")                                                                          \
    /* Main buttons */                                                                                            \
    ROW(kMemory, "场景", "場景", "Memory")                                                                        \
    ROW(kOption, "选项", "選項", "Option")                                                                        \
    ROW(kMixer, "混音", "混音", "Mixer")                                                                          \
    ROW(kEncrypt, "加密", "加密", "Encrypt")                                                                      \
    ROW(kAudio, "音频", "音頻", "Audio")                                                                          \
    /* EQ columns and filter families */                                                                          \
    ROW(kBandId, "标号", "標號", "ID")                                                                            \
    ROW(kBandFrequency, "频率", "頻率", "Freq")                                                                   \
    ROW(kBandQ, "Q值", "Q值", "Q")                                                                                \
    ROW(kBandGain, "增益", "增益", "Gain")                                                                        \
    ROW(kResetEq, "复位", "復位", "Reset EQ")                                                                     \
    ROW(kRestoreEq, "直通", "直通", "Restore EQ")                                                                 \
    ROW(kButterworth, "巴特沃斯", "巴特沃斯", "Butter_w")                                                         \
    ROW(kBessel, "贝塞尔", "貝塞爾", "Bessel")                                                                    \
    ROW(kLinkwitzRiley, "宁克", "甯克", "Link_R")                                                                 \
    /* Mode, menu and input */                                                                                    \
    ROW(kModeNumber, "模式%d", "模式%d", "Mode%d")                                                                \
    ROW(kMenu, "菜单", "菜單", "Menu")                                                                            \
    ROW(kInputSelect, "输入选择", "輸入選擇", "Input Select")                                                     \
    ROW(kHighLevel, "高电平", "高電平", "Hi Level")                                                               \
    ROW(kLowLevel, "低电平输入", "低電平輸入", "Low Level")                                                       \
    /* Device mode and test */                                                                                    \
    ROW(kInputRoutingUnavailable, "设备当前的输入路由功能无法使用!", "設備當前的輸入路由功能無法使用!",           \
        "The current input routing function of the device cannot be used!")                                       \
    ROW(kDirectStateLimited, "设备处于直通状态,部分功能无法调节", "設備處於直通狀態,部分功能無法調節",            \
        "The device is in a direct state and some functions cannot be adjusted")                                  \
    ROW(kTwoInSixOut, "2进6出", "2進6出", "2 input 6 output")                                                     \
    ROW(kFourInSixOut, "4进6出", "4進6出", "4 input 6 output")                                                    \
    ROW(kEnterSet, "进入设置", "進入設置", "Enter Set")                                                           \
    ROW(kTestSet, "测试设置", "測試設置", "Test Set")                                                             \
    ROW(kStartTest, "开始测试", "開始測試", "Start Test")                                                         \
    ROW(kStopTest, "结束测试", "結束測試", "Stop Test")                                                           \
    ROW(kHighLine, "高电平输入", "高電平輸入", "High line")                                                       \
    /* Delay and link groups */                                                                                   \
    ROW(kDelayLabel, "延时:", "延時:", "Delay:")                                                                  \
    ROW(kJointGroup1, "联调组1", "聯調組1", "JointGroup1")                                                        \
    ROW(kJointGroup2, "联调组2", "聯調組2", "JointGroup2")                                                        \
    ROW(kJointGroup3, "联调组3", "聯調組3", "JointGroup3")                                                        \
    ROW(kJointGroup4, "联调组4", "聯調組4", "JointGroup4")                                                        \
    ROW(kJointGroup5, "联调组5", "聯調組5", "JointGroup5")                                                        \
    ROW(kJointGroup6, "联调组6", "聯調組6", "JointGroup6")                                                        \
    /* Speaker positions */                                                                                       \
    ROW(kSpeakerNull, "空", "空", "Null")                                                                         \
    ROW(kSpeakerFront, "前置", "前置", "Front")                                                                   \
    ROW(kSpeakerRear, "后置", "後置", "Rear")                                                                     \
    ROW(kSpeakerCenter, "中置", "中置", "Center")                                                                 \
    ROW(kSpeakerSubwoofer, "超低", "超低", "Subwoofer")                                                           \
    ROW(kSpeakerLeft, "左", "左", "Left")                                                                         \
    ROW(kSpeakerRight, "右", "右", "Right")                                                                       \
    ROW(kSpeakerTweeter, "高频", "高頻", "Tweeter")                                                               \
    ROW(kSpeakerMidrange, "中频", "中頻", "Midrange")                                                             \
    ROW(kSpeakerWoofer, "低频", "低頻", "Woofer")                                                                 \
    ROW(kSpeakerMidTweeter, "中高频", "中高頻", "Midrange Tweeter")                                               \
    ROW(kSpeakerMidWoofer, "中低频", "中低頻", "Midrange Woofer")                                                 \
    ROW(kSpeakerFull, "全频", "全頻", "Full")                                                                     \
    ROW(kSpeakerLeftSubwoofer, "左超低频", "左超低頻", "L-Subwoofer")                                             \
    ROW(kSpeakerRightSubwoofer, "右超低频", "右超低頻", "R-Subwoofer")                                            \
    ROW(kSpeakerFLTweeter, "前置左高频", "前置左高頻", "FL-Tweeter")                                              \
    ROW(kSpeakerFLMidrange, "前置左中频", "前置左中頻", "FL-Midrange")                                            \
    ROW(kSpeakerFLWoofer, "前置左低频", "前置左低頻", "FL-Woofer")                                                \
    ROW(kSpeakerFLMidTweeter, "前置左中高频", "前置左中高頻", "FL-M & T")                                         \
    ROW(kSpeakerFLMidWoofer, "前置左中低频", "前置左中低頻", "FL-M & WF")                                         \
    ROW(kSpeakerFLFull, "前置左全频", "前置左全頻", "FL-Full")                                                    \
    ROW(kSpeakerFRTweeter, "前置右高频", "前置右高頻", "FR-Tweeter")                                              \
    ROW(kSpeakerFRMidrange, "前置右中频", "前置右中頻", "FR-Midrange")                                            \
    ROW(kSpeakerFRWoofer, "前置右低频", "前置右低頻", "FR-Woofer")                                                \
    ROW(kSpeakerFRMidTweeter, "前置右中高频", "前置右中高頻", "FR-M & T")                                         \
    ROW(kSpeakerFRMidWoofer, "前置右中低频", "前置右中低頻", "FR-M & WF")                                         \
    ROW(kSpeakerFRFull, "前置右全频", "前置右全頻", "FR-Full")                                                    \
    ROW(kSpeakerRLTweeter, "后置左高频", "後置左高頻", "RL-Tweeter")                                              \
    ROW(kSpeakerRLWoofer, "后置左低频", "後置左低頻", "RL-Woofer")                                                \
    ROW(kSpeakerRLFull, "后置左全频", "後置左全頻", "RL-Full")                                                    \
    ROW(kSpeakerRRTweeter, "后置右高频", "後置右高頻", "RR-Tweeter")                                              \
    ROW(kSpeakerRRWoofer, "后置右低频", "後置右低頻", "RR-Woofer")                                                \
    ROW(kSpeakerRRFull, "后置右全频", "後置右全頻", "RR-Full")                                                    \
    ROW(kSpeakerCTweeter, "中置高频", "中置高頻", "C-Tweeter")                                                    \
    ROW(kSpeakerCWoofer, "中置低频", "中置低頻", "C-Woofer")                                                      \
    ROW(kSpeakerCFull, "中置全频", "中置全頻", "C-Full")                                                          \
    /* Output lock, delay modes and others (the leading blanks align the delay modes in their list) */            \
    ROW(kLockOutput, "锁定输出", "鎖定輸出", "Lock Output")                                                       \
    ROW(kOutputLocked, "输出已锁定", "輸出已鎖定", "LockedOutput")                                                \
    ROW(kDelayAuto, "  自动", "  自動", "  Auto")                                                                 \
    ROW(kDelayHand, "  手动", "  手動", "  Hand")                                                                 \
    ROW(kDelayMemory, "   记忆", "   記憶", "   Mem")                                                             \
    ROW(kNoUsbConnection, "USB未连接!", "USB未連接!", "No USB connection!")                                       \
    ROW(kNoiseGate, "噪声门", "噪聲門", "Noise Gate")                                                             \
    /* Scene menu */                                                                                              \
    ROW(kLoadMachinePreset, "加载 机器预置场景", "加載 機器預置場景", "Load machine preset scenarios")            \
    ROW(kSaveMachinePreset, "另存为 机器预置场景", "另存為 機器預置場景", "Save as machine preset scenarios")      \
    ROW(kLoadSceneFile, "加载 电脑上场景文件", "加載 電腦上場景文件", "Load the scene file on your computer")      \
    ROW(kSaveSceneFile, "另存为 电脑上场景文件", "另存為 電腦上場景文件", "Save it as scene file on your computer") \
    ROW(kLoadMachineScene, "加载 整机场景", "加載 整機場景", "Loading machine scene")                             \
    ROW(kSaveMachineScene, "保存 整机场景", "保存 整機場景", "Save machine scene")                                \
    ROW(kReset, "重置", "重置", "Reset")                                                                          \
    /* Delay view and input volumes */                                                                            \
    ROW(kPosition, "图示", "圖示", "Position")                                                                    \
    ROW(kPrecise, "参数", "參數", "Precise")                                                                      \
    ROW(kPrecisePosition, "参数     图示", "參數     圖示", "Precise Position")                                   \
    ROW(kOpticalVolume, "光纤音量:", "光纖音量:", "OPT_VOL:")                                                     \
    ROW(kUsbVolume, "USB音量:", "USB音量:", "USB_VOL:")                                                           \
    ROW(kBtVolume, "BT音量:", "BT音量:", "BT_VOL:")                                                               \
    /* Copy direction */                                                                                          \
    ROW(kCopyLeftToRight, "从左到右复制", "從左到右複製", "Copy from left to right")                              \
    ROW(kCopyRightToLeft, "从右到左复制", "從右到左複製", "Copy from right to left")

// QRT_ROW_NUMBER keeps only a row's name and lets the variadic part swallow its three texts,
// pasting "_row" onto the name to make an enumerator followed by a comma. For example,
// ROW(kLanguage, "语言", "語言", "Language") becomes kLanguage_row. Commas inside the quoted texts,
// such as the one in the kAskInstallUpdate texts, do not split macro arguments, because the
// preprocessor treats each string literal as a single token. A row name used twice in the list
// would yield two identical enumerators and stop the build, so every row name must be unique.
#define QRT_ROW_NUMBER(name, ...) name##_row,
// QRT_ROW_TEXT needs exactly the four arguments each ROW line passes, and builds one TextRow by
// bracing its three texts in list order: Simplified Chinese, Traditional Chinese, English. That
// order follows the language indices that language.h hands out: 0 for zh_CN, 1 for zh_TW and
// zh_HK, and 2 for everything else. A ROW line with a fourth text, or with only two, would not
// match this macro and would fail to compile rather than shift columns.
#define QRT_ROW_TEXT(name, zh, tw, en) TextRow{{zh, tw, en}},

// Expanding the list with QRT_ROW_NUMBER numbers each row by its position, counting from zero:
// kProgramIsRunning_row is 0, kLanguage_row is 1 and kPresetNorm_row is 2. kRowsListed comes after
// the last row's enumerator, so its value is the number of ROW lines. The enum sits in the unnamed
// namespace, so these numbers are visible only inside this file.
enum SharedRowNumber { QRT_SHARED_ROWS(QRT_ROW_NUMBER) kRowsListed };

// The table comes from a second expansion of the same list, so the element at index name##_row is
// always the row written on that name's line, and inserting or reordering ROW lines cannot put the
// numbers and texts out of step. The trailing comma left by the last expansion is allowed in a
// braced initializer. Rows with identical texts, such as kDisconnected and kDisconnectedPaused, or
// kConnected and kLinkConnected, are still separate elements with their own indices.
const TextRow kTable[] = {QRT_SHARED_ROWS(QRT_ROW_TEXT)};

// The check ties both the enum's count and the table's length to kSharedRowCount from
// shared_rows.h. If a ROW line is added or removed without updating that constant, the build fails
// here instead of code elsewhere reading past the end of the table or missing rows. The two counts
// come from one list, so they agree with each other; the assertion exists to catch a mismatch with
// the header's constant.
static_assert(kRowsListed == kSharedRowCount && std::size(kTable) == kSharedRowCount,
              "the shared table must hold exactly its fixed number of rows");

}  // namespace

// QRT_ROW_NAME turns each row into a named reference in qrt::text, outside the unnamed namespace,
// bound to its element of kTable through the row number. For example, kLanguage refers to
// kTable[1]. A reference binds to the element itself and does not copy it, so taking the address
// of kTable[1] through kLanguage gives the same TextRow that shared_rows() exposes at that
// position.
#define QRT_ROW_NAME(name, ...) const TextRow& name = kTable[name##_row];
// This third expansion of the list defines one reference for each ROW line, in list order, so
// every row name in the list is also usable as a name outside this file's unnamed namespace. The
// macros defined above are not undefined, so they stay defined until the end of this file.
QRT_SHARED_ROWS(QRT_ROW_NAME)

const TextRow* shared_rows() { return kTable; }

}  // namespace qrt::text
