#include "app/CallPasswordDialog.h"

#include "app/AdminCheck.h"
#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/PropertyCards.h"
#include "registers/NumberText.h"
#include "registers/PropertyRegister.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kShown = 8; // passwords 9 and 10 are kept but not shown
} // namespace

CallPasswordDialog::CallPasswordDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("CallPasswordDialog"));
    setWindowTitle(QStringLiteral("物业密码设置"));
    setModal(true);

    auto* grid = new QGridLayout;
    for (int i = 0; i < int(m_passwords.size()); ++i) {
        QLabel* label = Controls::label(this, QStringLiteral("呼梯密码%1").arg(i + 1));
        QLineEdit* edit = Controls::edit(this, QStringLiteral("spSkinPasswordEdit%1").arg(i + 1));
        edit->setEchoMode(QLineEdit::Password);
        // Digits only, typed or pasted.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        label->setVisible(i < kShown);
        edit->setVisible(i < kShown);
        m_passwords[size_t(i)] = edit;
    }
    QPushButton* card = Controls::button(this, QStringLiteral("spSkinButton1"), QStringLiteral("制卡"));
    CardCommand::markButton(card);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(Controls::rightAligned({ card }));

    connect(card, &QPushButton::clicked, this, &CallPasswordDialog::makePasswordCard);
}

void CallPasswordDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void CallPasswordDialog::prepareToShow()
{
    PropertyRegister::CallPasswords passwords;
    QString error;
    if (!PropertyRegister::loadCallPasswords(passwords, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    for (size_t i = 0; i < m_passwords.size(); ++i)
        m_passwords[i]->setText(numberText(passwords[i]));
}

void CallPasswordDialog::makePasswordCard()
{
    if (!requireAdmin(m_context.session, this))
        return;
    if (m_context.progressBar)
        m_context.progressBar->setValue(0);
    PropertyRegister::CallPasswords passwords;
    for (size_t i = 0; i < m_passwords.size(); ++i)
        passwords[i] = optionalLongNumberFromText(m_passwords[i]->text());
    QString error;
    if (!PropertyRegister::saveCallPasswords(passwords, &error)) {
        MessageBox::warning(this, QStringLiteral("警告"), error);
        return;
    }
    CardCommand::run(m_context, this, BuildPropertyPasswordImage, CardCommand::Rights::Anyone,
        cardOfKind(QStringLiteral("物业密码卡")));
}
