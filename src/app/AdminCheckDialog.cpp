/*
 * Extends the password prompt so that accepts() checks the typed text against the logged-in user's
 * account. ask() turns the prompt's result into a single true or false, with the matching message.
 */
#include "app/AdminCheckDialog.h"

#include "app/MessageBox.h"
#include "db/Accounts.h"
#include "registers/Session.h"

AdminCheckDialog::AdminCheckDialog(const Session& session, QWidget* parent)
    : PasswordPromptDialog(QStringLiteral("身份验证"), QStringLiteral("请输入当前管理员密码"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("AdminCheckDialog"));
}

bool AdminCheckDialog::accepts(const QString& typed) const
{
    // The field is cleared on each check, so an earlier read failure cannot colour a later
    // attempt.
    m_databaseError.clear();
    return Accounts::verifyPassword(m_session.loginUser, typed, &m_databaseError);
}

bool AdminCheckDialog::ask()
{
    exec();
    if (Iscancel())
        return false;
    // This check comes before AccountSuccess, because a failed read also leaves the password
    // unaccepted.
    if (!m_databaseError.isEmpty()) {
        MessageBox::databaseError(parentWidget(), m_databaseError);
        return false;
    }
    if (!AccountSuccess()) {
        MessageBox::information(
            parentWidget(), QStringLiteral("提示"), QStringLiteral("密码错误，您没有权限操作!"));
        return false;
    }
    return true;
}
