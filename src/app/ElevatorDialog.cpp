/*
 * A modal dialog that edits one elevator record. The constructor builds three groups of controls
 * and the save/card/cancel row. Every show reloads the controls, either from a new elevator or
 * from the session's current one, and saving reads the controls back into an Elevator for the
 * register. The edit mode must be set before the dialog is shown, because prepareToShow reads it
 * at that point. After a successful save, the saved number goes into the session so the caller can
 * reload the record.
 */
#include "app/ElevatorDialog.h"

#include "app/Controls.h"
#include "app/MessageBox.h"
#include "app/NumberCardDialog.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kWarning = QStringLiteral("警告");

// The range is what the register accepts for the timing.
QSpinBox* secondsEdit(QWidget* parent, const QString& name, ElevatorRegister::Range range)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The spin box cannot leave the register's range, so a value outside it cannot be typed.
    s->setRange(range.low, range.high);
    s->setSuffix(QStringLiteral(" 秒"));
    return s;
}

// Only the characters a key filter lets through; pasted text included.
void acceptOnly(QLineEdit* edit, const QString& pattern)
{
    // The validator is a child of the edit and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

} // namespace

ElevatorDialog::ElevatorDialog(Session& session, NumberCardDialog* numberCard, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_numberCard(numberCard)
{
    setObjectName(QStringLiteral("ElevatorDialog"));
    setWindowTitle(QStringLiteral("电梯信息"));
    setModal(true);

    auto* left = new QVBoxLayout;
    left->addWidget(buildIdentity());
    left->addWidget(buildTimes());
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(buildFloors());

    const Controls::RecordButtons buttons = Controls::recordButtons(this, QStringLiteral("spSkinButton2"),
        QStringLiteral("spSkinButton1"), QStringLiteral("spSkinButton3"));
    buttons.save->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons.row);
    setMinimumWidth(640);

    connect(buttons.save, &QPushButton::clicked, this, &ElevatorDialog::save);
    connect(buttons.card, &QPushButton::clicked, this, &ElevatorDialog::saveAndMakeCard);
    connect(buttons.cancel, &QPushButton::clicked, this, &ElevatorDialog::cancel);
}

QWidget* ElevatorDialog::buildIdentity()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("基本信息"));
    m_number = Controls::edit(box, QStringLiteral("devNo"));
    m_number->setMaxLength(20);
    // Only digits are accepted, at most 20 of them; an empty number still passes this filter.
    acceptOnly(m_number, QStringLiteral("[0-9]*"));
    m_name = Controls::edit(box, QStringLiteral("devname"));
    m_name->setMaxLength(40);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("电梯编号"), m_number);
    form->addRow(QStringLiteral("电梯名称"), m_name);
    return box;
}

QWidget* ElevatorDialog::buildTimes()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("响应时间"));
    m_openTime = secondsEdit(box, QStringLiteral("sxtime"), ElevatorRegister::OpenTimeRange);
    m_selectTime = secondsEdit(box, QStringLiteral("dxtime"), ElevatorRegister::FloorSelectTimeRange);
    m_visitorTime = secondsEdit(box, QStringLiteral("fkldtime"), ElevatorRegister::VisitorLinkTimeRange);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("楼层开放时间"), m_openTime);
    form->addRow(QStringLiteral("自动选层时间"), m_selectTime);
    form->addRow(QStringLiteral("访客联动时间"), m_visitorTime);
    return box;
}

QWidget* ElevatorDialog::buildFloors()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("楼层设置"));
    m_basements = Controls::edit(box, QStringLiteral("spSkinEdit1"));
    m_topFloor = Controls::edit(box, QStringLiteral("spSkinEdit2"));
    m_publicFloor = Controls::edit(box, QStringLiteral("spSkinEdit3"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("地下楼层"), m_basements);
    form->addRow(QStringLiteral("顶层楼层"), m_topFloor);
    form->addRow(QStringLiteral("公共楼层"), m_publicFloor);

    m_customOrder = Controls::group(box, QStringLiteral("自定义楼层顺序"), QStringLiteral("spSkinGroupBox3"));
    // Unticking the checkable group disables its children, and the order text is then ignored on
    // save.
    m_customOrder->setCheckable(true);
    m_floorOrder = Controls::edit(m_customOrder, QStringLiteral("spSkinEdit8"));
    // Digits, commas and minus signs are accepted, so negative floor names such as -2 can be
    // typed.
    acceptOnly(m_floorOrder, QStringLiteral("[0-9,\\-]*"));
    m_floorOrder->setPlaceholderText(QStringLiteral("例如：-2,-1,1,2,3"));
    auto* orderLayout = new QVBoxLayout(m_customOrder);
    orderLayout->addWidget(m_floorOrder);

    QLabel* hint
        = Controls::label(box, QStringLiteral("按楼层位置依次填写楼层名，用逗号分隔，0表示该位置无楼层"));
    hint->setWordWrap(true);
    orderLayout->addWidget(hint);

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addWidget(m_customOrder);
    layout->addStretch(1);
    return box;
}

void ElevatorDialog::showEvent(QShowEvent* event)
{
    // This runs on every show, so a dialog reused for adding after an edit starts from fresh
    // values rather than the last ones.
    prepareToShow();
    QDialog::showEvent(event);
}

void ElevatorDialog::prepareToShow()
{
    m_isSaved = false;
    const bool modify = m_mode == SaveMode::Edit;
    QString error;
    const Elevator elevator = modify ? m_session.currentElevator : ElevatorRegister::newElevator(&error);
    // The register keeps the record under this number; in add mode it is nullopt, because there is
    // no record yet.
    m_editedNumber = modify ? elevator.number : std::nullopt;
    // The custom order group starts ticked only when the elevator already has an order text.
    showElevator(elevator, !elevator.floorOrder.isEmpty());
    m_number->setFocus();
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
}

void ElevatorDialog::showElevator(const Elevator& elevator, bool customOrder)
{
    m_number->setText(numberText(elevator.number));
    m_name->setText(elevator.name);
    m_openTime->setValue(elevator.openTime);
    m_selectTime->setValue(elevator.autoFloorTime);
    m_visitorTime->setValue(elevator.visitorLinkTime);
    m_basements->setText(QString::number(elevator.basements));
    m_topFloor->setText(QString::number(elevator.topFloor));
    m_publicFloor->setText(QString::number(elevator.publicFloor));
    m_customOrder->setChecked(customOrder);
    m_floorOrder->setText(customOrder ? elevator.floorOrder : QString());
}

Elevator ElevatorDialog::elevatorFromControls() const
{
    Elevator d;
    d.number = ElevatorRegister::optionalNumberFromText(m_number->text());
    d.name = m_name->text();
    d.openTime = m_openTime->value();
    d.autoFloorTime = m_selectTime->value();
    // The dialog has no control for the public opening time, so it is set equal to the floor
    // opening time.
    d.publicTime = d.openTime;
    d.visitorLinkTime = m_visitorTime->value();
    d.basements = ElevatorRegister::numberFromText(m_basements->text());
    d.topFloor = ElevatorRegister::numberFromText(m_topFloor->text());
    d.publicFloor = ElevatorRegister::numberFromText(m_publicFloor->text());
    // An unticked group saves an empty order, which prepareToShow later reads as having no custom
    // order.
    d.floorOrder = m_customOrder->isChecked() ? m_floorOrder->text() : QString();
    return d;
}

bool ElevatorDialog::saveElevator()
{
    const Elevator elevator = elevatorFromControls();
    QString error;
    if (!ElevatorRegister::SaveElevator(elevator, m_editedNumber, &error)) {
        MessageBox::warning(this, kWarning, error);
        return false;
    }
    m_isSaved = true;
    // Only the number is copied back; the tab reloads the rest of the record from the register by
    // this number.
    m_session.currentElevator.number = elevator.number;
    MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("设备信息保存成功!"));
    return true;
}

void ElevatorDialog::save()
{
    if (saveElevator())
        accept();
}

void ElevatorDialog::saveAndMakeCard()
{
    if (!saveElevator())
        return;
    if (m_numberCard)
        m_numberCard->exec();
    accept();
}

void ElevatorDialog::cancel()
{
    reject();
}
