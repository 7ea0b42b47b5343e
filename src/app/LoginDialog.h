#pragma once
// The login window. On the very first start, when no account exists yet, it asks for the
// first administrator account instead.

#include <QDialog>

struct Session;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class LoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit LoginDialog(Session& session, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // 0 at start, 1 after a successful login, -1 after a wrong password.
    int loginState() const { return m_loginState; }
    bool isFirstStart() const;

    // 0 empty name, -2 empty password, -1 wrong password or unknown name, -3 the accounts
    // could not be read, 1 success (the session then holds the user and his rights).
    int checkPassword();

    // Fills the window from the remembered login, or switches to the first-administrator page.
    void prepareToShow();

    static QString backupReminderText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLoginPage(QWidget* page);
    void buildFirstAdminPage(QWidget* page);
    void login();
    void cancel();
    void createFirstAdmin();
    void nameEdited();
    void passwordEdited();
    bool rememberedLoginApplies() const;
    void finishLogin(const QString& name, const QString& rights);
    void storeRememberedLogin(const QString& name);

    Session& m_session;
    int m_loginState = 0;
    bool m_shown = false;
    // The password edit shows a stand-in for a remembered login; the password itself is never
    // stored.
    bool m_passwordIsStandIn = false;
    QString m_rememberedName;
    QString m_databaseError; // why the accounts could not be read, after checkPassword() gave -3

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr; // spSkinEdit1
    QLineEdit* m_password = nullptr; // spSkinPasswordEdit1
    QCheckBox* m_remember = nullptr; // namecrb
    QLabel* m_error = nullptr; // errorl
    QPushButton* m_login = nullptr; // spSkinButton1
    QPushButton* m_cancel = nullptr; // spSkinButton2
    QLineEdit* m_adminName = nullptr;
    QLineEdit* m_adminPassword = nullptr;
    QLineEdit* m_adminConfirm = nullptr;
    QPushButton* m_createAdmin = nullptr;
};
