#pragma once
// The operator accounts: change the own password, create an account, list and delete
// accounts (page control spSkinPC1).

#include <QWidget>

struct Session;
class PlaceholderLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

class AccountsPage : public QWidget {
    Q_OBJECT

public:
    enum SubPage { ChangePasswordPage = 0, CreateAccountPage = 1, OtherAccountsPage = 2 };

    AccountsPage(Session& session, QWidget* parent = nullptr);

    // The login user's name on the password page and the first page selected.
    void prepareToShow();

    void changeOwnPassword(); // change the own password
    void createAccount(); // create an account
    void deleteAccount(); // delete the selected account
    void showSubPage(int index);

private:
    QWidget* buildChangePasswordPage();
    QWidget* buildCreateAccountPage();
    QWidget* buildOtherAccountsPage();
    void addAccountLine(const QString& name, const QString& rights);

    Session& m_session;
    QTabWidget* m_pages = nullptr; // spSkinPC1
    QLabel* m_loginName = nullptr; // dlyhname
    PlaceholderLineEdit* m_current = nullptr;
    PlaceholderLineEdit* m_newPassword = nullptr;
    PlaceholderLineEdit* m_confirm = nullptr;
    PlaceholderLineEdit* m_newName = nullptr;
    PlaceholderLineEdit* m_newAccountPassword = nullptr;
    QRadioButton* m_operator = nullptr; // czy
    QRadioButton* m_admin = nullptr; // gly
    QTreeWidget* m_accounts = nullptr; // zhlist
};
