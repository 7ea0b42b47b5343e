/*
 * A modal dialog that adds or edits one owner in three columns: personal details, ride limits, and
 * up to eight elevator slots. addOwner, editOwner and editCurrentOwner set the mode and run exec.
 * showEvent then fills the controls from a blank owner with a proposed number, or from the
 * session's current owner. ownerFromControls builds the owner to save on top of the owner last
 * shown, so fields without a control carry over. Saving goes through OwnerTopUp when automatic
 * top-up is on, otherwise through OwnerRegister. A successful save reloads the session's current
 * owner from the register.
 */
#include "app/OwnerDialog.h"

#include "app/AddElevatorDialog.h"
#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/FloorsDialog.h"
#include "app/MessageBox.h"
#include "app/OwnerCardCommand.h"
#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Settings.h"
#include "lanbus/LanBusLink.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerTopUp.h"
#include "registers/Session.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");
const QTime kDefaultStart(0, 0);
const QTime kDefaultEnd(23, 59, 59);

QLineEdit* limitedEdit(QWidget* parent, const char* name, int maxLength)
{
    // maxLength caps how many characters can be typed.
    QLineEdit* e = Controls::edit(parent, QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit* timeEdit(QWidget* parent, const char* name)
{
    QLineEdit* e = Controls::edit(parent, QString::fromLatin1(name));
    // The first hour digit is required and the other digits optional; blanks show as spaces.
    // ParseTimeText reads the text back.
    e->setInputMask(QStringLiteral("90:00:00; "));
    return e;
}

QGroupBox* checkGroup(QWidget* parent, const char* name, const QString& title)
{
    QGroupBox* g = Controls::group(parent, title, QString::fromLatin1(name));
    // Starts unticked, which keeps the group's controls disabled until it is ticked.
    g->setCheckable(true);
    g->setChecked(false);
    return g;
}

} // namespace

OwnerDialog::OwnerDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("OwnerDialog"));
    setWindowTitle(QStringLiteral("用户信息"));
    setModal(true);
    // Both sub-dialogs are made once, parented to this dialog, and reused for every exec.
    m_chooser = new AddElevatorDialog(this);
    m_floorsEditor = new FloorsDialog(this);

    auto* columns = new QHBoxLayout;
    columns->addWidget(buildPersonal());
    columns->addWidget(buildLimits());
    columns->addWidget(buildElevators());

    const Controls::RecordButtons buttons = Controls::recordButtons(this, QStringLiteral("spSkinButton1"),
        QStringLiteral("spSkinButton3"), QStringLiteral("spSkinButton2"));
    CardCommand::markButton(buttons.card);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons.row);

    connect(buttons.save, &QPushButton::clicked, this, &OwnerDialog::save);
    connect(buttons.card, &QPushButton::clicked, this, &OwnerDialog::saveAndMakeCard);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* OwnerDialog::buildPersonal()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("用户资料"));
    m_number = limitedEdit(box, "Yzicno", 20);
    // Never typed: the number comes from proposeNumber or the loaded owner, and refused() writes a
    // new proposal when the number is taken.
    m_number->setReadOnly(true);
    m_name = limitedEdit(box, "YzName", 30);
    m_phone = limitedEdit(box, "YzTel", 18);
    m_address = limitedEdit(box, "YzAddress", 14);
    m_remarks = new QPlainTextEdit(box);
    m_remarks->setObjectName(QStringLiteral("Yzbzinfo"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("编号"), m_number);
    form->addRow(QStringLiteral("姓名"), m_name);
    form->addRow(QStringLiteral("电话"), m_phone);
    form->addRow(QStringLiteral("地址"), m_address);
    form->addRow(QStringLiteral("备注信息"), m_remarks);
    return box;
}

QWidget* OwnerDialog::buildLimits()
{
    auto* panel = new QWidget(this);
    m_countLimit = checkGroup(panel, "csxz", QStringLiteral("次数限制"));
    m_count = limitedEdit(m_countLimit, "yxcount", 4);
    auto* count = new QHBoxLayout(m_countLimit);
    count->addWidget(m_count);
    count->addWidget(Controls::label(m_countLimit, QStringLiteral("次")));

    m_dateLimit = checkGroup(panel, "yxqxz", QStringLiteral("截止日期"));
    m_date = Controls::dateEdit(m_dateLimit, QStringLiteral("yxdate"));
    auto* date = new QHBoxLayout(m_dateLimit);
    date->addWidget(m_date);

    m_window = checkGroup(panel, "weekGB", QStringLiteral("星期和时段设置"));
    m_start = timeEdit(m_window, "Yzstime");
    m_end = timeEdit(m_window, "Yzetime");
    m_weekdays = Controls::checkList(m_window, QStringLiteral("Yzweek"));
    // Exactly seven items, Monday first; showOwner and ownerFromControls map item i to weekdays[i]
    // and rely on that count and order.
    for (const char* day : { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" }) {
        auto* item = new QListWidgetItem(QString::fromUtf8(day), m_weekdays);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* window = new QFormLayout(m_window);
    window->addRow(QStringLiteral("起始时间"), m_start);
    window->addRow(QStringLiteral("截止时间"), m_end);
    window->addRow(m_weekdays);

    m_passwordRide = checkGroup(panel, "devpassctr", QStringLiteral("密码乘梯"));
    m_password = limitedEdit(m_passwordRide, "spSkinEditpass", 10);
    // Digits only, at most 10 of them.
    m_password->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_password));
    auto* password = new QHBoxLayout(m_passwordRide);
    password->addWidget(m_password);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_countLimit);
    layout->addWidget(m_dateLimit);
    layout->addWidget(m_window, 1);
    layout->addWidget(m_passwordRide);
    return panel;
}

QWidget* OwnerDialog::buildElevators()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("可用电梯列表"));
    m_elevatorList = Controls::checkList(box, QStringLiteral("kzqListView"));
    const struct {
        const char* name;
        const char* caption;
        void (OwnerDialog::*handler)();
    } commands[] = {
        { "spSkinButton7", "添加电梯", &OwnerDialog::addElevator },
        { "spSkinButton8", "修改楼层", &OwnerDialog::changeFloors },
        { "ClearFloor", "删除电梯", &OwnerDialog::removeElevator },
    };
    auto* buttons = new QHBoxLayout;
    for (const auto& c : commands) {
        QPushButton* b = Controls::button(box, QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, c.handler);
    }
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_elevatorList, 1);
    layout->addLayout(buttons);
    // Clicking an elevator opens its floors, the same as 修改楼层.
    connect(m_elevatorList, &QListWidget::itemClicked, this, &OwnerDialog::changeFloors);
    return box;
}

bool OwnerDialog::addOwner(int& numberCandidate)
{
    m_mode = OwnerRegister::SaveMode::Add;
    // Points at the caller's candidate only for the length of exec, so proposeNumber and refused
    // can advance it; cleared afterwards so no pointer to the caller's variable is kept.
    m_candidate = &numberCandidate;
    exec();
    m_candidate = nullptr;
    return m_isSaved;
}

bool OwnerDialog::editOwner(int number)
{
    QString error;
    // Loads into the session's current owner. When the owner is not found (false with an empty
    // error), a box says so and the dialog is not shown.
    if (!OwnerRegister::LoadOwner(number, m_context.session.currentOwner, &error)) {
        if (error.isEmpty())
            MessageBox::information(this, kNotice, QStringLiteral("没有卡号为%1的用户!").arg(number));
        else
            MessageBox::databaseError(this, error);
        return false;
    }
    return editCurrentOwner();
}

bool OwnerDialog::editCurrentOwner()
{
    m_mode = OwnerRegister::SaveMode::Edit;
    exec();
    return m_isSaved;
}

void OwnerDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void OwnerDialog::done(int result)
{
    m_isCancel = true;
    QDialog::done(result);
}

int OwnerDialog::proposeNumber()
{
    QString error;
    int fallback = 0;
    // With a caller's candidate, NextOwnerNumber works on it directly and can advance it; without
    // one, a local starting value from numberCandidate is used and then discarded.
    int& candidate = m_candidate ? *m_candidate : fallback;
    if (!m_candidate)
        fallback = OwnerRegister::numberCandidate(&error);
    const int number = OwnerRegister::NextOwnerNumber(candidate, &error);
    // Errors from either call end up in the same string, so at most one database box is shown.
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    return number;
}

void OwnerDialog::prepareToShow()
{
    m_isCancel = false;
    m_isSaved = false;
    if (m_mode == OwnerRegister::SaveMode::Add) {
        // Add mode shows a blank owner that carries only the proposed number.
        Owner fresh;
        fresh.number = proposeNumber();
        showOwner(fresh);
    } else {
        showOwner(m_context.session.currentOwner);
    }
    // Focus goes to the name because the number field is read-only.
    m_name->setFocus();
}

void OwnerDialog::showOwner(const Owner& owner)
{
    // Kept so that ownerFromControls starts from this owner.
    m_edited = owner;
    const OwnerLimits& l = owner.limits;
    m_number->setText(owner.number > 0 ? QString::number(owner.number) : QString());
    m_name->setText(owner.name);
    m_phone->setText(owner.phone);
    m_address->setText(owner.address);
    m_remarks->setPlainText(owner.remarks);
    m_countLimit->setChecked(l.useCount.has_value());
    // Shows 0 when there is no count limit.
    m_count->setText(QString::number(l.useCount.value_or(0)));
    m_dateLimit->setChecked(l.validUntil.isValid());
    // Without a date limit the edit shows today, so ticking the box starts from today.
    m_date->setDate(l.validUntil.isValid() ? l.validUntil : Clock::now().date());
    const bool window = l.timeWindow.enabled;
    m_window->setChecked(window);
    // With the window off, the edits show 00:00:00 to 23:59:59 and every weekday unticked,
    // whatever the owner holds.
    m_start->setText(TimeText(window ? l.timeWindow.start : kDefaultStart));
    m_end->setText(TimeText(window ? l.timeWindow.end : kDefaultEnd));
    for (int i = 0; i < 7; ++i)
        m_weekdays->item(i)->setCheckState(window && l.weekdays[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    m_passwordRide->setChecked(owner.password.has_value());
    m_password->setText(owner.password ? QString::number(*owner.password) : QString());
    m_slots = OwnerElevators();
    // Slots without an elevator number are cleared, so isTaken is false for them and they stay out
    // of the list.
    m_slots.elevators = owner.elevators;
    for (int s = 0; s < 8; ++s)
        if (!m_slots.elevators.at(s).number)
            m_slots.clear(s);
    refillElevatorList();
}

Owner OwnerDialog::ownerFromControls() const
{
    Owner o = m_edited;
    o.number = OwnerRegister::numberFromText(m_number->text());
    o.name = m_name->text();
    o.phone = m_phone->text();
    o.address = m_address->text();
    o.remarks = m_remarks->toPlainText();
    OwnerLimits& l = o.limits;
    l.useCount = m_countLimit->isChecked()
        ? std::optional<int>(OwnerRegister::numberFromText(m_count->text()))
        : std::nullopt;
    l.validUntil = m_dateLimit->isChecked() ? m_date->date() : QDate();
    // The times are parsed even when the window is unticked; they are saved with enabled set to
    // false.
    l.timeWindow.enabled = m_window->isChecked();
    l.timeWindow.start = ParseTimeText(m_start->text());
    l.timeWindow.end = ParseTimeText(m_end->text());
    for (int i = 0; i < 7; ++i)
        l.weekdays[size_t(i)] = m_weekdays->item(i)->checkState() == Qt::Checked;
    // The password is read only when ticked; otherwise it is cleared.
    o.password = m_passwordRide->isChecked() ? OwnerRegister::optionalLongNumberFromText(m_password->text())
                                             : std::nullopt;
    o.elevators = m_slots.elevators;
    return o;
}

// One entry per taken slot, in slot order; each entry knows its slot.
void OwnerDialog::refillElevatorList()
{
    m_elevatorList->clear();
    for (int s = 0; s < 8; ++s) {
        if (!m_slots.isTaken(s))
            continue;
        auto* item = new QListWidgetItem(m_slots.elevators.at(s).name, m_elevatorList);
        item->setData(Qt::UserRole, s);
    }
}

int OwnerDialog::chosenSlot() const
{
    const QList<QListWidgetItem*> chosen = m_elevatorList->selectedItems();
    // The slot is read from the item's data, not its row, because free slots are skipped. For
    // example, with slots 0 and 3 taken, rows 0 and 1 carry slots 0 and 3. The result is -1 when
    // nothing is selected.
    return chosen.isEmpty() ? -1 : chosen.first()->data(Qt::UserRole).toInt();
}

void OwnerDialog::addElevator()
{
    // The list holds one item per taken slot, so 8 items means every slot is taken.
    if (m_elevatorList->count() >= 8) {
        MessageBox::warning(this, kWarning, QStringLiteral("不能再添加电梯,数量已达到上限值!"));
        return;
    }
    QStringList listed;
    for (int i = 0; i < m_elevatorList->count(); ++i)
        listed << m_elevatorList->item(i)->text();
    QString error;
    QVector<Elevator> offered;
    // Elevators already listed are left out by name. On a read error the box is shown, and the
    // chooser still opens with whatever was offered.
    for (const ElevatorRegister::Row& row : ElevatorRegister::allRows(&error))
        if (!listed.contains(row.elevator.name))
            offered << row.elevator;
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    // The chooser fills m_slots through the pointer; the list is rebuilt after exec whatever the
    // answer.
    m_chooser->offer(offered, &m_slots);
    m_chooser->exec();
    refillElevatorList();
}

void OwnerDialog::changeFloors()
{
    const int slot = chosenSlot();
    if (slot < 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一部电梯!"));
        return;
    }
    // The editor works on the slot inside m_slots while it runs; the pointer is cleared afterwards
    // so the editor keeps none.
    m_floorsEditor->setSlot(&m_slots.elevators.at(size_t(slot)));
    m_floorsEditor->exec();
    m_floorsEditor->setSlot(nullptr);
}

void OwnerDialog::removeElevator()
{
    const int slot = chosenSlot();
    if (slot < 0)
        return;
    if (MessageBox::question(this, kNotice, QStringLiteral("确认要删除选中的电梯吗?")) != MessageBox::Yes)
        return;
    m_slots.clear(slot);
    refillElevatorList();
}

void OwnerDialog::save()
{
    if (saveOwner())
        accept();
}

void OwnerDialog::saveAndMakeCard()
{
    // The owner is saved first; the card is made from the session's current owner that saveOwner
    // has just reloaded.
    if (!saveOwner())
        return;
    Owner& owner = m_context.session.currentOwner;
    // The card written joins the owner's issued cards, which the owner list shows afterwards.
    if (OwnerCardCommand::run(m_context, this, owner).written())
        reloadCurrentOwner(owner.number);
    // The dialog closes whether the card was written or not, because the owner is already saved.
    accept();
}

bool OwnerDialog::refused(OwnerRegister::SaveResult result, const QString& error, int number)
{
    // Returns true when the owner was not saved. On a taken number the candidate moves past it and
    // a new number is proposed; the operator then saves again.
    switch (result) {
    case OwnerRegister::SaveResult::Saved:
        return false;
    case OwnerRegister::SaveResult::NumberTaken:
        MessageBox::warning(this, kWarning, error);
        // The number cannot be typed: the next free one is proposed instead.
        if (m_candidate)
            OwnerRegister::advanceCandidate(*m_candidate, QString::number(number));
        m_number->setText(QString::number(proposeNumber()));
        return true;
    case OwnerRegister::SaveResult::Refused:
        MessageBox::warning(this, kWarning, error);
        return true;
    case OwnerRegister::SaveResult::DatabaseError:
        MessageBox::databaseError(this, error);
        return true;
    }
    return true;
}

bool OwnerDialog::autoTopUp() const
{
    // A value supplied by the context takes precedence over the stored setting; the community
    // number below follows the same rule.
    if (m_context.autoTopUp)
        return m_context.autoTopUp();
    return Settings::autoTopUp();
}

QString OwnerDialog::community() const
{
    if (m_context.community)
        return m_context.community();
    return numberText(Settings::communityNumber());
}

bool OwnerDialog::saveOwner()
{
    // An owner must have at least one elevator before saving.
    if (m_elevatorList->count() == 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请为此用户添加可用电梯!"));
        return false;
    }
    Owner owner = ownerFromControls();
    QString error;
    if (autoTopUp()) {
        const OwnerTopUp::TopUpSave saved
            = OwnerTopUp::saveWithTopUp(owner, m_mode, community(), m_link ? *m_link : LanBusLink::shared());
        // Each elevator's top-up message is shown before the save result is judged, even when the
        // save is then refused.
        for (const OwnerTopUp::ElevatorResult& elevator : saved.elevators)
            MessageBox::information(this, kNotice, elevator.message);
        if (refused(saved.result, saved.error, owner.number))
            return false;
    } else if (refused(OwnerRegister::SaveOwner(owner, m_mode, &error), error, owner.number)) {
        return false;
    }
    // This flag is what addOwner and editCurrentOwner return.
    m_isSaved = true;
    MessageBox::information(this, kNotice, OwnerRegister::savedText());
    reloadCurrentOwner(owner.number);
    return true;
}

void OwnerDialog::reloadCurrentOwner(int number)
{
    QString error;
    // An owner that is not found (false with an empty error) is passed over silently; only a
    // database error is shown.
    if (!OwnerRegister::LoadOwner(number, m_context.session.currentOwner, &error) && !error.isEmpty())
        MessageBox::databaseError(this, error);
}
