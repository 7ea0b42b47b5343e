/*
 * Builds the one-password prompt and records how it was answered. exec clears the edit and both
 * flags before the dialog runs, and only the "确定" button, through confirm, changes them. Closing
 * the window keeps the cleared values, so the caller reads Iscancel as true and AccountSuccess as
 * false.
 */
#include "app/PasswordPromptDialog.h"

#include "app/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPromptDialog::PasswordPromptDialog(const QString& caption, const QString& prompt, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    m_prompt = Controls::label(this, prompt, QStringLiteral("promptLabel"));
    m_password = Controls::edit(this, QStringLiteral("spSkinPasswordEdit1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(200);
    m_ok = Controls::button(this, QStringLiteral("spSkinButton1"), QStringLiteral("确定"));
    m_ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(m_prompt);
    row->addWidget(m_password, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &PasswordPromptDialog::confirm);
}

int PasswordPromptDialog::exec()
{
    // Reset on every run, so an answer from an earlier run never carries over into a prompt closed
    // without "确定".
    m_isCancel = true;
    m_accountSuccess = false;
    m_password->clear();
    m_password->setFocus();
    return QDialog::exec();
}

void PasswordPromptDialog::confirm()
{
    m_isCancel = false;
    // The dialog is accepted even when the subclass refuses the password, so its result is
    // Accepted either way and the caller must tell the two cases apart by AccountSuccess.
    m_accountSuccess = accepts(m_password->text());
    accept();
}
