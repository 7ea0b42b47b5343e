#pragma once
// The factory password prompt in front of the factory settings page.

#include "app/PasswordPromptDialog.h"

class ResetAccountDialog : public PasswordPromptDialog {
    Q_OBJECT

public:
    explicit ResetAccountDialog(QWidget* parent = nullptr);

protected:
    bool accepts(const QString& typed) const override;
};
