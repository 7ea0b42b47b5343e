#include "app/ResetAccountDialog.h"

namespace {
// Fixed for every installation: the factory settings are opened by the installer.
const QString kFactoryPassword = QStringLiteral("kavel3904");
} // namespace

ResetAccountDialog::ResetAccountDialog(QWidget* parent)
    : PasswordPromptDialog(QStringLiteral("请输入密码"), QStringLiteral("密码"), parent)
{
    setObjectName(QStringLiteral("ResetAccountDialog"));
}

bool ResetAccountDialog::accepts(const QString& typed) const
{
    return typed == kFactoryPassword;
}
