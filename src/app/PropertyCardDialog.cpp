/*
 * Edits one property card's details and can also write the physical card. The session's current
 * property card is the shared state. editCard loads it before the dialog runs, and prepareToShow
 * fills the fields from it in edit mode or from the next free number in add mode. saveCard stores
 * the fields and then reloads the session copy from the register. makePropertyCard, which can also
 * be called without the dialog, checks that session copy, asks when confirmation is needed and
 * runs the card command. The save and card buttons close the dialog only after a save succeeded.
 */
#include "app/PropertyCardDialog.h"

#include "app/AdminCheck.h"
#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "registers/PropertyRegister.h"
#include "registers/Session.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CardRoadOutcome makePropertyCard(const TabContext& context, QWidget* parent)
{
    // A copy taken now: the builder and the recorder both work from this snapshot of the session
    // card.
    const PropertyCard card = context.session.currentPropertyCard;
    const QString problem = PropertyRegister::issueProblem(card);
    // Any non-empty problem text blocks the card; it is shown, and a default outcome is returned
    // without running the card command.
    if (!problem.isEmpty()) {
        MessageBox::information(parent, QStringLiteral("制卡提示"), problem);
        return CardRoadOutcome();
    }
    // The question is asked only when the register says so, and any answer other than Yes stops
    // before the card command.
    if (PropertyRegister::issueNeedsConfirmation(card)
        && MessageBox::question(parent, QStringLiteral("提示"), PropertyRegister::issueConfirmationText())
            != MessageBox::Yes)
        return CardRoadOutcome();
    return CardCommand::run(context, parent, PropertyRegister::propertyCardBuilder(card),
        CardCommand::Rights::Anyone, PropertyRegister::issueRecorder(card, context.session.loginUser));
}

PropertyCardDialog::PropertyCardDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PropertyCardDialog"));
    setWindowTitle(QStringLiteral("物业卡信息"));
    setModal(true);

    QGroupBox* basics = Controls::group(this, QStringLiteral("基本信息"));
    m_number = Controls::edit(basics, QStringLiteral("wyicno"));
    m_number->setMaxLength(5);
    m_number->setReadOnly(true);
    m_number->setEnabled(false);
    m_name = Controls::edit(basics, QStringLiteral("wyName"));
    m_name->setMaxLength(30);
    m_phone = Controls::edit(basics, QStringLiteral("wyTel"));
    m_phone->setMaxLength(12);
    m_department = Controls::edit(basics, QStringLiteral("wyAddress"));
    m_department->setMaxLength(14);
    auto* form = new QFormLayout(basics);
    form->addRow(QStringLiteral("物业编号"), m_number);
    form->addRow(QStringLiteral("姓名"), m_name);
    form->addRow(QStringLiteral("电话"), m_phone);
    form->addRow(QStringLiteral("所属部门"), m_department);

    m_dateGroup = Controls::group(this, QStringLiteral("截止日期"), QStringLiteral("spSkinGroupBox2"));
    // The tick of this group decides whether a validity date is stored at all; unticked, saveCard
    // stores an invalid QDate.
    m_dateGroup->setCheckable(true);
    m_dateLabel = Controls::label(m_dateGroup, QStringLiteral("有效期至："));
    m_validUntil = Controls::dateEdit(m_dateGroup, QStringLiteral("spSkinDateEdit1"));
    auto* dateLayout = new QHBoxLayout(m_dateGroup);
    dateLayout->addWidget(m_dateLabel);
    dateLayout->addWidget(m_validUntil, 1);

    QGroupBox* remarksBox = Controls::group(this, QStringLiteral("备注信息"));
    m_remarks = new QPlainTextEdit(remarksBox);
    m_remarks->setObjectName(QStringLiteral("wybzinfo"));
    auto* remarksLayout = new QVBoxLayout(remarksBox);
    remarksLayout->addWidget(m_remarks);

    const Controls::RecordButtons buttons = Controls::recordButtons(this, QStringLiteral("spSkinButton3"),
        QStringLiteral("spSkinButton2"), QStringLiteral("spSkinButton1"));
    // Enter triggers the save button, not "制卡".
    buttons.save->setDefault(true);
    CardCommand::markButton(buttons.card);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basics);
    layout->addWidget(m_dateGroup);
    layout->addWidget(remarksBox, 1);
    layout->addLayout(buttons.row);
    setMinimumWidth(380);

    connect(buttons.save, &QPushButton::clicked, this, &PropertyCardDialog::save);
    connect(buttons.card, &QPushButton::clicked, this, &PropertyCardDialog::saveAndMakeCard);
    connect(buttons.cancel, &QPushButton::clicked, this, &PropertyCardDialog::cancel);
}

bool PropertyCardDialog::editCard(int number, const std::optional<QDate>& cardValidUntil)
{
    // The card is reset and given its number before loading, so a failed load still opens the
    // dialog on that number with blank fields.
    PropertyCard& current = m_context.session.currentPropertyCard;
    current = PropertyCard();
    current.number = number;
    QString error;
    // A load error is shown only when the register gave error text; a false result with no text
    // passes silently.
    if (!PropertyRegister::LoadPropertyCard(number, current, &error) && !error.isEmpty())
        MessageBox::databaseError(this, error);
    // A date from the caller overrides the stored one in the fields only; it is stored only if the
    // operator saves.
    if (cardValidUntil)
        current.validUntil = *cardValidUntil;
    setEditMode(PropertyRegister::SaveMode::Edit);
    // exec blocks until the dialog closes, and saveCard sets m_isSaved while it runs, so the
    // return value tells whether a save succeeded.
    exec();
    return m_isSaved;
}

void PropertyCardDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void PropertyCardDialog::prepareToShow()
{
    // Reset on every showing, so a previous run's outcome never carries over.
    m_isCancel = false;
    m_isSaved = false;
    PropertyCard card;
    if (m_mode == PropertyRegister::SaveMode::Edit) {
        card = m_context.session.currentPropertyCard;
    } else {
        QString error;
        // Only a positive number is taken. Otherwise the field shows the default card's number,
        // and a read error is reported.
        const int next = PropertyRegister::NextPropertyNumber(&error);
        if (!error.isEmpty())
            MessageBox::databaseError(this, error);
        if (next > 0)
            card.number = next;
    }
    m_number->setText(numberText(card.number));
    m_name->setText(card.name);
    m_phone->setText(card.phone);
    m_department->setText(card.address);
    // Without a valid date the editor still shows today, but the group is unticked, so today is
    // stored only if the operator ticks it.
    m_validUntil->setDate(card.validUntil.isValid() ? card.validUntil : Clock::now().date());
    m_dateGroup->setChecked(card.validUntil.isValid());
    m_remarks->setPlainText(card.remarks);
    m_name->setFocus();
}

bool PropertyCardDialog::saveCard()
{
    PropertyCard card;
    // The number comes from the field's text; save and saveAndMakeCard return early when that text
    // is empty.
    card.number = PropertyRegister::optionalNumberFromText(m_number->text());
    card.name = m_name->text();
    card.phone = m_phone->text();
    card.address = m_department->text();
    card.validUntil = m_dateGroup->isChecked() ? m_validUntil->date() : QDate();
    card.remarks = m_remarks->toPlainText();
    QString error;
    // On failure the register's message is shown and false is returned, so the dialog stays open
    // with the operator's input.
    if (!PropertyRegister::SavePropertyCard(card, m_mode, &error)) {
        MessageBox::warning(this, QStringLiteral("警告"), error);
        // The number cannot be typed: when another workstation took it meanwhile, the next
        // free one is offered.
        if (m_mode == PropertyRegister::SaveMode::Add) {
            // No error pointer is passed: if the next number cannot be read, the field simply
            // keeps its value.
            const int next = PropertyRegister::NextPropertyNumber();
            if (next > 0)
                m_number->setText(QString::number(next));
        }
        return false;
    }
    m_isSaved = true;
    // After the save, the session card is reloaded from the register, so makePropertyCard checks
    // the stored values rather than the typed ones.
    PropertyCard& current = m_context.session.currentPropertyCard;
    current.number = card.number;
    if (!PropertyRegister::LoadPropertyCard(*card.number, current, &error) && !error.isEmpty())
        MessageBox::databaseError(this, error);
    MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("物业卡信息保存成功!"));
    return true;
}

void PropertyCardDialog::save()
{
    if (m_number->text().isEmpty())
        return;
    if (saveCard())
        accept();
}

void PropertyCardDialog::saveAndMakeCard()
{
    if (m_number->text().isEmpty())
        return;
    // Making property cards is for administrators, from this dialog as from the list.
    if (!requireAdmin(m_context.session, this))
        return;
    // The card is made only from saved data; a failed save stops before any card is written.
    if (!saveCard())
        return;
    // The outcome is not checked: the dialog is accepted whether or not the card was written,
    // since the save already succeeded.
    makePropertyCard(m_context, this);
    // The shared progress bar is returned to zero after the card run.
    if (m_context.progressBar)
        m_context.progressBar->setValue(0);
    accept();
}

void PropertyCardDialog::cancel()
{
    // Marks an explicit "取消"; closing the window by other means leaves m_isCancel false, as
    // prepareToShow set it.
    m_isCancel = true;
    reject();
}
