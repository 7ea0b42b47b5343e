#pragma once
// The database's backup on the local settings: "备份数据库" and "恢复数据库" for administrators
// after their password, how many daily automatic backups are kept, and "关于" with the
// program's version and the database's location.

#include "app/TabContext.h"

#include <QWidget>

struct LocalSettings;
class AdminCheckDialog;
class QSpinBox;

class BackupPanel : public QWidget {
    Q_OBJECT

public:
    explicit BackupPanel(const TabContext& context, QWidget* parent = nullptr);

    void showSettings();
    void backupDatabase();
    void restoreDatabase();
    void saveBackupsKept();
    void showAbout();

    // The version and the database's location, as "关于" shows them.
    static QString aboutText();

signals:
    // The database was replaced: every list and setting shown is to be read again.
    void databaseRestored();

private:
    bool passAdminPrompt();

    TabContext m_context;
    AdminCheckDialog* m_prompt = nullptr;
    QSpinBox* m_backupsKept = nullptr; // backupsKeptEdit
};
