#pragma once
// What the main window hands to each of its tabs: the session of the logged-in user, the
// shared controls of the status bar that card commands move, and the state of the check box
// "自动修改IC卡密码" that every card write follows.

#include <functional>

struct Session;
class QProgressBar;

struct TabContext {
    Session& session;
    QProgressBar* progressBar = nullptr; // ProgressBar1 of the status bar
    // The state of spSkinCheckBox2 on the factory settings page; unset reads as unticked.
    std::function<bool()> changeKeys;
};
