/*
 * Shows a notice and refuses guarded commands unless the session is an administrator's, and
 * supplies the shared refusal text.
 */
#include "app/AdminCheck.h"

#include "app/MessageBox.h"
#include "registers/Session.h"

QString noRightsText()
{
    return QStringLiteral("您没有权限操作，请使用管理员账户登录!");
}

bool requireAdmin(const Session& session, QWidget* parent)
{
    if (session.isAdmin())
        return true;
    MessageBox::information(parent, QStringLiteral("提示"), noRightsText());
    return false;
}
