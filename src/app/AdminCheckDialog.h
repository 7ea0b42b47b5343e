#pragma once
// The administrator password prompt in front of the account management page. It checks the
// password of the user who is logged in.

#include "app/PasswordPromptDialog.h"

struct Session;

class AdminCheckDialog : public PasswordPromptDialog {
    Q_OBJECT

public:
    AdminCheckDialog(const Session& session, QWidget* parent = nullptr);

    // Why the last password could not be checked: the accounts could not be read. Empty when
    // it was checked, so that a database in trouble is never taken for a wrong password.
    QString databaseError() const { return m_databaseError; }

protected:
    bool accepts(const QString& typed) const override;

private:
    const Session& m_session;
    mutable QString m_databaseError;
};
