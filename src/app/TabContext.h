#pragma once
// What the main window hands to each of its tabs: the session of the logged-in user, the
// shared controls of the status bar that card commands move, the state of the check box
// "自动修改IC卡密码" that every card write follows, and the settings an owner's save reads.

#include <QString>

#include <functional>

struct Session;
class QProgressBar;

struct TabContext {
    Session& session;
    QProgressBar* progressBar = nullptr; // ProgressBar1 of the status bar
    // The state of spSkinCheckBox2 on the factory settings page; unset reads as unticked.
    std::function<bool()> changeKeys;
    // The state of "自动充值" (spSkinCheckRadioBox10); unset reads the stored setting.
    std::function<bool()> autoTopUp = {};
    // The community number as typed (小区号, spSkinEdit13); unset reads the stored setting.
    std::function<QString()> community = {};
};
