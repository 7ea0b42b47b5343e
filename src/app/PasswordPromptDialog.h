#pragma once
// A small modal prompt for one password, answered with "确定" or by closing the window.
// Subclasses decide which password opens the door.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class PasswordPromptDialog : public QDialog {
    Q_OBJECT

public:
    // Cancelled: the window was closed without "确定".
    bool Iscancel() const { return m_isCancel; }
    bool AccountSuccess() const { return m_accountSuccess; }

    int exec() override;

protected:
    PasswordPromptDialog(const QString& caption, const QString& prompt, QWidget* parent);
    virtual bool accepts(const QString& typed) const = 0;

private:
    void confirm();

    QLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_isCancel = true;
    bool m_accountSuccess = false;
};
