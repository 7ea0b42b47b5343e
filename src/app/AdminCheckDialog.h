#pragma once
// The administrator password prompt in front of the account management page. It checks the
// password of the user who is logged in.

#include "app/PasswordPromptDialog.h"

struct Session;

class AdminCheckDialog : public PasswordPromptDialog {
    Q_OBJECT

public:
    AdminCheckDialog(const Session& session, QWidget* parent = nullptr);

    // Asks for the password and tells the operator why it did not open the door (a database
    // that could not be read, a wrong password); a cancelled prompt says nothing. True when
    // the password was right.
    bool ask();

protected:
    bool accepts(const QString& typed) const override;

private:
    const Session& m_session;
    // Why the last password could not be checked: the accounts could not be read. Empty when
    // it was checked, so that a database in trouble is never taken for a wrong password.
    mutable QString m_databaseError;
};
