#include "app/CardChangePanel.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "cards/Records.h"
#include "registers/NumberText.h"
#include "registers/SettingCards.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The encryption words are decimal bytes: digits only.
void acceptDigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void showDate(QDateEdit* edit, const QDate& date)
{
    if (date.isValid())
        edit->setDate(date);
}

} // namespace

CardChangePanel::CardChangePanel(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("CardChangePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildOwnerGroup());
    layout->addWidget(buildPropertyGroup());
    layout->addWidget(buildRecordGroup());
    layout->addStretch(1);
}

QWidget* CardChangePanel::buildOwnerGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("用户卡加密设置"));
    m_oldWord = Controls::edit(box, QStringLiteral("spSkinEdit14"));
    m_newWord = Controls::edit(box, QStringLiteral("spSkinEdit17"));
    acceptDigitsOnly(m_oldWord);
    acceptDigitsOnly(m_newWord);
    m_effectDate = Controls::dateEdit(box, QStringLiteral("spSkinDateEdit1"));
    m_lessThanDate = Controls::dateEdit(box, QStringLiteral("spSkinDateEdit2"));
    m_ownerUnlimited = Controls::checkBox(
        box, QStringLiteral("spSkinCheckRadioBox2"), QStringLiteral("过渡后允许不限制日期"));
    QPushButton* make = CardCommand::button(
        box, { "spSkinButton59", "用户卡变更", [this] { makeOwnerCardChangeCard(); }, true });

    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("旧加密字"), m_oldWord);
    form->addRow(QStringLiteral("新加密字"), m_newWord);
    form->addRow(QStringLiteral("过渡日期"), m_effectDate);
    form->addRow(QStringLiteral("日期上限"), m_lessThanDate);
    form->addRow(m_ownerUnlimited);
    form->addRow(make);
    return box;
}

QWidget* CardChangePanel::buildPropertyGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("物业卡加密设置"));
    m_adminWord = Controls::edit(box, QStringLiteral("spSkinEdit18"));
    m_adminUnlimited = Controls::checkBox(
        box, QStringLiteral("spSkinCheckRadioBox8"), QStringLiteral("允许物业不限制日期"));
    QPushButton* make = CardCommand::button(
        box, { "spSkinButton61", "物业卡变更", [this] { makePropertyCardChangeCard(); }, true });

    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("加密字节"), m_adminWord);
    form->addRow(m_adminUnlimited);
    form->addRow(make);
    return box;
}

QWidget* CardChangePanel::buildRecordGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("使用记录卡"));
    m_transferNumber = Controls::edit(box, QStringLiteral("spSkinEdit19"));

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_transferNumber);
    auto* buttons = new QHBoxLayout;
    CardCommand::addButtons(buttons, box,
        { { "spSkinButton60", "制作使用记录转存卡", [this] { makeRecordTransferCard(); }, true },
            { "spSkinButton64", "清除简化使用记录卡", [this] { makeRecordClearCard(); }, true } });
    layout->addLayout(buttons);
    return box;
}

void CardChangePanel::showSettings(const LocalSettings& settings)
{
    m_oldWord->setText(QString::number(settings.oldOwnerCheckWord));
    m_newWord->setText(QString::number(settings.ownerCheckWord));
    m_ownerUnlimited->setChecked(settings.ownerUnlimitedAllowed);
    m_adminWord->setText(QString::number(settings.propertyCheckByte));
    m_adminUnlimited->setChecked(settings.propertyUnlimitedAllowed);
    showDate(m_effectDate, settings.ownerTransitionDate);
    showDate(m_lessThanDate, settings.ownerDateLimit);
}

void CardChangePanel::makeOwnerCardChangeCard()
{
    OwnerCardChangeInput input;
    input.oldCheckWord = optionalNumberFromText(m_oldWord->text());
    input.newCheckWord = optionalNumberFromText(m_newWord->text());
    input.transitionDate = m_effectDate->date();
    input.dateLimit = m_lessThanDate->date();
    input.unlimitedAfterTransition = m_ownerUnlimited->isChecked();
    CardCommand::run(m_context, this, SettingCards::ownerCardChange(input));
}

void CardChangePanel::makePropertyCardChangeCard()
{
    CardCommand::run(m_context, this,
        SettingCards::propertyCardChange(
            optionalNumberFromText(m_adminWord->text()), m_adminUnlimited->isChecked()));
}

void CardChangePanel::makeRecordTransferCard()
{
    CardCommand::run(
        m_context, this, SettingCards::recordTransfer(optionalNumberFromText(m_transferNumber->text())));
}

void CardChangePanel::makeRecordClearCard()
{
    CardCommand::run(m_context, this, SettingCards::recordClear());
}
