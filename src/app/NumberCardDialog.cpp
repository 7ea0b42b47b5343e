/*
 * A modal dialog that makes the number card of the session's current elevator. It has a checkable
 * clock group with date and time edits, a red hint, and OK and Cancel buttons. Each showing resets
 * the clock edits to the computer's clock. Confirming reloads the current elevator from the
 * register into the session, sets or clears its clock, and runs the card command with the elevator
 * number card.
 */
#include "app/NumberCardDialog.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/Clock.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

NumberCardDialog::NumberCardDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("NumberCardDialog"));
    setWindowTitle(QStringLiteral("制作电梯编号卡"));
    setModal(true);

    // A checkable group box disables its date and time edits while it is unticked.
    m_setClock = Controls::group(this, QStringLiteral("校准时钟"), QStringLiteral("spSkinGroupBox1"));
    m_setClock->setCheckable(true);
    m_setClock->setChecked(false);
    m_date = Controls::dateEdit(m_setClock, QStringLiteral("spSkinDateEdit1"));
    m_time = new QTimeEdit(m_setClock);
    m_time->setObjectName(QStringLiteral("spSkinTimeEdit1"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* clock = new QFormLayout(m_setClock);
    clock->addRow(QStringLiteral("系统日期"), m_date);
    clock->addRow(QStringLiteral("系统时间"), m_time);

    QLabel* hint = Controls::label(
        this, QStringLiteral("若需要校准时间，请勾选校准时钟"), QStringLiteral("hintLabel"));
    hint->setStyleSheet(QStringLiteral("color: red;"));

    m_ok = Controls::button(this, QStringLiteral("spSkinButton1"), QStringLiteral("确定"));
    m_ok->setDefault(true);
    CardCommand::markButton(m_ok);
    QPushButton* cancel = Controls::button(this, QStringLiteral("spSkinButton2"), QStringLiteral("取消"));
    QHBoxLayout* buttons = Controls::rightAligned({ m_ok, cancel });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_setClock);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_ok, &QPushButton::clicked, this, &NumberCardDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &NumberCardDialog::cancel);
}

void NumberCardDialog::showEvent(QShowEvent* event)
{
    // Runs before the base class's showEvent, so every showing, not only the first, starts
    // unticked with the current time.
    prepareToShow();
    QDialog::showEvent(event);
}

void NumberCardDialog::prepareToShow()
{
    const QDateTime now = Clock::now();
    m_setClock->setChecked(false);
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

void NumberCardDialog::confirm()
{
    // A reference: LoadElevator below overwrites the session's current elevator in place, even
    // when no card is made afterwards.
    Elevator& elevator = m_context.session.currentElevator;
    // With no elevator number, nothing happens and the dialog stays open.
    if (!elevator.number)
        return;
    // The card carries what the register holds, not what a list row may still show.
    QString error;
    if (!ElevatorRegister::LoadElevator(*elevator.number, elevator, &error)) {
        // A false result with an empty error means the elevator was not found, as opposed to a
        // database failure.
        if (error.isEmpty()) // deleted meanwhile by another workstation
            MessageBox::information(this, QStringLiteral("制卡提示"), QStringLiteral("请选中一部电梯！"));
        else
            MessageBox::databaseError(this, error);
        return;
    }
    const bool setClock = m_setClock->isChecked();
    // When unticked, the elevator's clock is a null QDateTime rather than the edits' values.
    elevator.clock = setClock ? QDateTime(m_date->date(), m_time->time()) : QDateTime();

    const CardRoadOutcome outcome
        = CardCommand::run(m_context, this, SettingCards::elevatorNumberCard(elevator));
    // A card that could not be built leaves the dialog open for another try; a write's
    // result closes it, written or not.
    if (outcome.result != -1)
        accept();
}

void NumberCardDialog::cancel()
{
    // Closes the dialog without making a card.
    reject();
}
