#include "app/TResetAccountForm.h"

namespace {
// Fixed for every installation: the factory settings are opened by the installer.
const QString kFactoryPassword = QStringLiteral("kavel3904");
} // namespace

TResetAccountForm::TResetAccountForm(QWidget* parent)
    : PasswordPromptDialog(QStringLiteral("请输入密码"), QStringLiteral("密码"), parent)
{
    setObjectName(QStringLiteral("TResetAccountForm"));
}

bool TResetAccountForm::accepts(const QString& typed) const
{
    return typed == kFactoryPassword;
}
