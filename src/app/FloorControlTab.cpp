#include "app/FloorControlTab.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ElevatorChoice.h"
#include "app/FloorChecks.h"
#include "registers/SettingCards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QTimeEdit* timeEdit(QWidget* parent, const QString& name, const QTime& time)
{
    auto* t = new QTimeEdit(time, parent);
    t->setObjectName(name);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

} // namespace

FloorControlTab::FloorControlTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("FloorControlTab"));
    m_subPages = new QTabWidget(this);
    m_subPages->setObjectName(QStringLiteral("spSkinPageControl1"));
    m_subPages->addTab(buildImmediatePage(), QStringLiteral("立即管控卡"));
    m_subPages->addTab(buildTimedPage(), QStringLiteral("定时管控卡"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subPages);

    connect(m_subPages, &QTabWidget::currentChanged, this, &FloorControlTab::showSubPage);
    connect(m_immediateChooser, &QComboBox::currentIndexChanged, this, &FloorControlTab::fillImmediateFloors);
    connect(m_timedChooser, &QComboBox::currentIndexChanged, this, &FloorControlTab::fillTimedFloors);
}

QWidget* FloorControlTab::buildImmediatePage()
{
    auto* page = new QWidget;
    auto* top = new QHBoxLayout;
    top->addWidget(Controls::label(page, QStringLiteral("电梯")));
    m_immediateChooser
        = Controls::chooser(page, QStringLiteral("spSkinComboBox8"), { ElevatorChoice::allElevators() }, 0);
    top->addWidget(m_immediateChooser, 1);
    QCheckBox* selectAll
        = Controls::checkBox(page, QStringLiteral("spSkinCheckRadioBox1"), QStringLiteral("全选"));
    top->addWidget(selectAll);
    m_immediatePublic = Controls::checkBox(page, QStringLiteral("mainfloor"), QStringLiteral("公共层"));
    top->addWidget(m_immediatePublic);

    QLabel* hint = Controls::label(page,
        QStringLiteral("注：勾选的楼层为开放楼层，用户无需刷卡即可使用，"
                       "未勾选的楼层为受控楼层，用户刷卡才能使用该楼层"));
    hint->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CardCommand::addButtons(buttons, page,
        { { "spSkinButton27", "制作管控卡", [this] { makeImmediateControlCard(); }, true },
            { "spSkinButton33", "制作开关卡", [this] { makeSwitchCard(); }, true },
            { "spSkinButton7", "管控卡禁止", [this] { makeControlDisableCard(); }, true } });

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    const Controls::FloorGroup floors = Controls::floorGroup(page, QStringLiteral("ljlc"));
    m_immediateList = floors.list;
    FloorChecks::connectSelectAll(selectAll, m_immediateList);
    layout->addWidget(floors.box, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    return page;
}

QWidget* FloorControlTab::buildTimedPage()
{
    auto* page = new QWidget;
    auto* top = new QHBoxLayout;
    top->addWidget(Controls::label(page, QStringLiteral("电梯")));
    m_timedChooser
        = Controls::chooser(page, QStringLiteral("spSkinComboBox10"), { ElevatorChoice::allElevators() }, 0);
    top->addWidget(m_timedChooser, 1);
    QCheckBox* selectAll = Controls::checkBox(page, QStringLiteral("allselect"), QStringLiteral("全选"));
    top->addWidget(selectAll);
    m_timedPublic = Controls::checkBox(page, QStringLiteral("Tmainfloor"), QStringLiteral("公共层"));
    top->addWidget(m_timedPublic);

    QGroupBox* weekBox = Controls::group(page, QStringLiteral("星期"));
    m_weekdays = Controls::checkList(weekBox, QStringLiteral("Yzweek"));
    for (const QString& day : { QStringLiteral("星期日"), QStringLiteral("星期六"), QStringLiteral("星期五"),
             QStringLiteral("星期四"), QStringLiteral("星期三"), QStringLiteral("星期二"),
             QStringLiteral("星期一") }) {
        auto* item = new QListWidgetItem(day, m_weekdays);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* times = new QGridLayout;
    times->addWidget(Controls::label(weekBox, QStringLiteral("起始时间：")), 0, 0);
    m_startTime = timeEdit(weekBox, QStringLiteral("Yzstime"), QTime(0, 0, 0));
    times->addWidget(m_startTime, 0, 1);
    times->addWidget(Controls::label(weekBox, QStringLiteral("截止时间：")), 1, 0);
    m_endTime = timeEdit(weekBox, QStringLiteral("Yzetime"), QTime(23, 59, 59));
    times->addWidget(m_endTime, 1, 1);
    auto* weekLayout = new QVBoxLayout(weekBox);
    weekLayout->addWidget(m_weekdays, 1);
    weekLayout->addLayout(times);

    auto* middle = new QHBoxLayout;
    const Controls::FloorGroup floors = Controls::floorGroup(page, QStringLiteral("lc"));
    m_timedList = floors.list;
    FloorChecks::connectSelectAll(selectAll, m_timedList);
    middle->addWidget(floors.box, 3);
    middle->addWidget(weekBox, 1);
    QHBoxLayout* buttons = Controls::rightAligned({ CardCommand::button(
        page, { "spSkinButton39", "制作定时管控卡", [this] { makeTimedControlCard(); }, true }) });

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    return page;
}

void FloorControlTab::tabEntered()
{
    refillFloorList(m_subPages->currentIndex());
}

void FloorControlTab::showSubPage(int page)
{
    refillFloorList(page);
}

void FloorControlTab::setElevatorNames(const QStringList& names)
{
    ElevatorChoice::fillChooser(m_immediateChooser, names, true);
    ElevatorChoice::fillChooser(m_timedChooser, names, true);
    refillFloorList(m_subPages->currentIndex());
}

void FloorControlTab::addElevatorName(const QString& name)
{
    m_immediateChooser->addItem(name);
    m_timedChooser->addItem(name);
}

void FloorControlTab::refillFloorList(int page)
{
    if (page == TimedPage)
        fillTimedFloors();
    else
        fillImmediateFloors();
}

void FloorControlTab::fillImmediateFloors()
{
    m_immediateFloors = ElevatorChoice::refillFloorList(m_immediateList, m_immediateChooser->currentText());
}

void FloorControlTab::fillTimedFloors()
{
    m_timedFloors = ElevatorChoice::refillFloorList(m_timedList, m_timedChooser->currentText());
}

void FloorControlTab::makeImmediateControlCard()
{
    const QString floorBits = ControlFloorBits(m_immediateFloors, FloorChecks::checked(m_immediateList));
    CardCommand::run(
        m_context, this, SettingCards::immediateControl(m_immediatePublic->isChecked(), floorBits));
}

void FloorControlTab::makeTimedControlCard()
{
    TimedControlInput input;
    for (int i = 0; i < int(input.weekdays.size()) && i < m_weekdays->count(); ++i)
        input.weekdays[size_t(i)] = m_weekdays->item(i)->checkState() == Qt::Checked;
    input.start = m_startTime->time();
    input.end = m_endTime->time();
    input.mainFloor = m_timedPublic->isChecked();
    input.floorBits = ControlFloorBits(m_timedFloors, FloorChecks::checked(m_timedList));
    CardCommand::run(m_context, this, SettingCards::timedControl(input));
}

void FloorControlTab::makeSwitchCard()
{
    CardCommand::run(m_context, this, SettingCards::switchCard());
}

void FloorControlTab::makeControlDisableCard()
{
    CardCommand::run(m_context, this, SettingCards::controlDisable());
}
