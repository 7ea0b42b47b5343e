#pragma once
// The main tab "本地配置": three guarded sub-pages (spSkinPageControl2). "账户管理" opens
// for an administrator after his password, "出厂设置" after the factory password; an
// operator stays on "功能设置".

#include "app/TabContext.h"

#include <QWidget>

struct LocalSettings;
class AccountsPage;
class BackupPanel;
class CardChangePanel;
class FactorySettingsPage;
class FunctionSettingsPage;
class QTabWidget;
class ResetAccountDialog;
class ServerAddressPanel;
class AdminCheckDialog;

class LocalSettingsTab : public QWidget {
    Q_OBJECT

public:
    enum SubPage { AccountPage = 0, FunctionPage = 1, FactoryPage = 2 };

    explicit LocalSettingsTab(const TabContext& context, QWidget* parent = nullptr);
    ~LocalSettingsTab() override;

    void showSettings(const LocalSettings& settings);
    // When the main window is shown: the login name, the first account page and the
    // sub-page "账户管理" (its panel stays hidden until the guard lets the user in).
    void prepareToShow();
    // Selects a sub-page without passing its guard (entering the tab, going back).
    void selectSubPage(int page);

    // What the factory settings page shows now, saved or not: the community number (小区号)
    // and the switches "自动修改IC卡密码" and "自动充值".
    QString communityText() const;
    bool autoChangeKeys() const;
    bool autoTopUp() const;

    int LastPage() const { return m_lastPage; }
    ServerAddressPanel* serverAddressPanel() const { return m_serverAddress; }
    BackupPanel* backupPanel() const { return m_backup; }
    int currentSubPage() const;

    void leaveSubPage(int leaving);
    void enterSubPage(int page);

signals:
    // The community number as typed, at each change.
    void communityNumberChanged(const QString& number);

private:
    void subPageChanged(int page);
    void hideGuardedPanels();
    bool passFactoryGuard();
    bool passAccountGuard();

    TabContext m_context;
    QTabWidget* m_subPages = nullptr; // spSkinPageControl2
    QWidget* m_accountPanel = nullptr; // spSkinPanel27
    QWidget* m_factoryPanel = nullptr; // spSkinPanel8
    AccountsPage* m_accounts = nullptr;
    CardChangePanel* m_cardChange = nullptr;
    FunctionSettingsPage* m_function = nullptr;
    BackupPanel* m_backup = nullptr;
    FactorySettingsPage* m_factory = nullptr;
    ServerAddressPanel* m_serverAddress = nullptr;
    AdminCheckDialog* m_authentForm = nullptr;
    ResetAccountDialog* m_resetAccountForm = nullptr;
    int m_lastPage = FunctionPage;
    int m_currentPage = AccountPage;
    bool m_selecting = false;
};
