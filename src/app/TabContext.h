#pragma once
// What the main window hands to each of its tabs: the session of the logged-in user and the
// shared controls of the status bar that card commands move.

struct Session;
class QProgressBar;

struct TabContext {
    Session& session;
    QProgressBar* progressBar = nullptr; // ProgressBar1 of the status bar
};
