#pragma once
// The administrator password prompt in front of the account management page. It checks the
// password of the user who is logged in.

#include "app/PasswordPromptDialog.h"

struct Session;

class AdminCheckDialog : public PasswordPromptDialog {
    Q_OBJECT

public:
    AdminCheckDialog(const Session& session, QWidget* parent = nullptr);

protected:
    bool accepts(const QString& typed) const override;

private:
    const Session& m_session;
};
