/*
 * The elevator tab keeps a list with one item per register row, and the session's current
 * elevator, which every selection reloads from the register by the row's number. Adding and
 * editing go through the shared ElevatorDialog. After a save, the current elevator is reloaded and
 * either a new row is appended or the selected row is updated. The card buttons act on the current
 * elevator through CardCommand and the number card dialog. Filling the list also announces the
 * names, so other tabs can refill their elevator choosers.
 */
#include "app/ElevatorTab.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ElevatorDialog.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "app/NumberCardDialog.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");

// These are the column positions of the list. Columns 2 to 9 hold the status and the timing and
// floor values, in the order showElevator writes them.
enum Column {
    NameColumn = 0,
    NumberColumn = 1,
    OrderColumn = 10, // the custom floor order, kept but not shown
    RecordNumColumn = 11, // RecordNum, kept but not shown
    ColumnCount = 12,
};

void showElevator(QTreeWidgetItem* item, const Elevator& d)
{
    // Eleven cells fill columns 0 to 10, with OrderColumn last; addRow writes RecordNumColumn
    // separately.
    const QStringList cells { d.name, numberText(d.number), QStringLiteral("..."),
        QString::number(d.openTime), QString::number(d.autoFloorTime), QString::number(d.publicTime),
        QString::number(d.visitorLinkTime), QString::number(d.basements), QString::number(d.topFloor),
        QString::number(d.publicFloor), d.floorOrder };
    for (int c = 0; c < int(cells.size()); ++c)
        item->setText(c, cells.at(c));
}

} // namespace

ElevatorTab::ElevatorTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ElevatorTab"));
    m_list = Controls::reportList(this, QStringLiteral("devinfolist"),
        { QStringLiteral("设备名称"), QStringLiteral("编号"), QStringLiteral("状态"),
            QStringLiteral("楼层开放时间"), QStringLiteral("自动选层时间"), QStringLiteral("公共开放时间"),
            QStringLiteral("访客联动时间"), QStringLiteral("地下楼层"), QStringLiteral("顶层楼层"),
            QStringLiteral("公共楼层"), QString(), QString() });
    // Hidden columns keep their cell text; only the first ten columns are shown.
    m_list->setColumnHidden(OrderColumn, true);
    m_list->setColumnHidden(RecordNumColumn, true);
    m_list->setColumnWidth(NameColumn, 160);
    m_list->header()->setMinimumSectionSize(60);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSearchBar());
    layout->addWidget(m_list, 1);
    layout->addWidget(buildButtons());

    // The number card dialog is created first, because the edit dialog opens it from its "制卡"
    // button.
    m_numberCard = new NumberCardDialog(context, this);
    m_editForm = new ElevatorDialog(context.session, m_numberCard, this);

    // Every selection change reloads the current elevator, including the one that setCurrentItem
    // makes for a new row.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ElevatorTab::selectElevator);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &ElevatorTab::sortByColumn);
}

QWidget* ElevatorTab::buildSearchBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_searchKind = Controls::chooser(
        bar, QStringLiteral("devseacbb"), { QStringLiteral("设备编号"), QStringLiteral("设备名称") }, 0);
    m_searchText = Controls::edit(bar, QStringLiteral("devseacon"));
    QPushButton* search = Controls::button(bar, QStringLiteral("spSkinButton14"), QStringLiteral("查询"));
    QPushButton* refresh = Controls::button(bar, QStringLiteral("spSkinButton15"), QStringLiteral("刷新"));
    layout->addWidget(m_searchKind);
    layout->addWidget(m_searchText, 1);
    layout->addWidget(search);
    layout->addWidget(refresh);
    connect(search, &QPushButton::clicked, this, &ElevatorTab::search);
    connect(refresh, &QPushButton::clicked, this, &ElevatorTab::refresh);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ElevatorTab::search);
    return bar;
}

QWidget* ElevatorTab::buildButtons()
{
    return CardCommand::buttonRow(this,
        {
            { "spSkinButton22", "添加", [this] { addElevator(); }, false },
            { "spSkinButton23", "修改", [this] { modifyElevator(); }, false },
            { "spSkinButton24", "删除", [this] { deleteElevator(); }, false },
            { "spSkinButton25", "制卡", [this] { makeNumberCard(); }, true },
            { "Blockdev", "编号锁定", [this] { makeNumberLockCard(); }, true },
            { "spSkinButton31", "时间校准", [this] { makeTimeCard(); }, true },
            { "spSkinButton56", "设备巡检", [this] { inspectElevators(); }, false },
        });
}

void ElevatorTab::fillElevatorList()
{
    QString error;
    const QVector<ElevatorRegister::Row> rows = ElevatorRegister::allRows(&error);
    // The error is shown, but the rows returned are still added and their names still announced.
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    QStringList names;
    for (const ElevatorRegister::Row& row : rows) {
        addRow(row);
        names << row.elevator.name;
    }
    // This is emitted even when no rows came back, so listeners refill their choosers on every
    // fill.
    emit elevatorListFilled(names);
}

QTreeWidgetItem* ElevatorTab::addRow(const ElevatorRegister::Row& row)
{
    auto* item = new QTreeWidgetItem(m_list);
    showElevator(item, row.elevator);
    item->setText(RecordNumColumn, row.recordNum);
    return item;
}

QTreeWidgetItem* ElevatorTab::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Single selection means there is at most one item, so the first one is the only one.
    return selected.isEmpty() ? nullptr : selected.first();
}

void ElevatorTab::updateElevatorItem()
{
    if (QTreeWidgetItem* item = selectedRow())
        showElevator(item, m_context.session.currentElevator);
}

void ElevatorTab::selectElevator()
{
    QTreeWidgetItem* item = selectedRow();
    if (!item)
        return;
    Elevator& current = m_context.session.currentElevator;
    QString error;
    // An elevator deleted meanwhile by another workstation, or unreadable, leaves nothing of
    // the elevator chosen before in reach of the card buttons.
    if (!ElevatorRegister::LoadElevator(
            ElevatorRegister::numberFromText(item->text(NumberColumn)), current, &error)) {
        // Resetting to a default Elevator clears its number, which the modify and card actions
        // check before acting.
        current = Elevator();
        if (!error.isEmpty())
            MessageBox::databaseError(this, error);
    }
}

void ElevatorTab::sortByColumn(int column)
{
    ListSort::sortByColumn(m_list, column, column == NumberColumn, m_context.session.sortAscending);
}

void ElevatorTab::search()
{
    const int kind = m_searchKind->currentIndex();
    const QString text = m_searchText->text();
    // Kind 0 searches by number and kind 1 by name, matching the chooser items. An empty text, or
    // no chosen kind, stops before the list is cleared.
    if (kind < 0 || text.isEmpty()) {
        MessageBox::information(this, kNotice, QStringLiteral("请先输入内容!"));
        return;
    }
    m_list->clear();
    QString error;
    const QVector<ElevatorRegister::Row> found = ElevatorRegister::search(kind, text, &error);
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    // Each row is taken by copy, so its record count can be cleared without touching found.
    for (ElevatorRegister::Row row : found) {
        row.recordNum.clear(); // a search row has no record count
        addRow(row);
    }
}

void ElevatorTab::refresh()
{
    // fillElevatorList expects an empty list, so this clear must come first, or every row would
    // appear twice.
    m_list->clear();
    fillElevatorList();
}

bool ElevatorTab::editElevator(SaveMode mode)
{
    m_editForm->setEditMode(mode);
    // exec blocks until the dialog closes. isSaved is reset when the dialog is shown, so it
    // reflects only this run.
    m_editForm->exec();
    if (!m_editForm->isSaved())
        return false;
    Elevator& current = m_context.session.currentElevator;
    QString error;
    // The dialog leaves only the saved number in the session, and loading by that number brings
    // back every other field. With no number, nothing is reloaded, yet the save still counts as
    // done.
    if (current.number && !ElevatorRegister::LoadElevator(*current.number, current, &error)
        && !error.isEmpty())
        MessageBox::databaseError(this, error);
    return true;
}

// The row carries the elevator before it is selected: selecting a row loads the elevator of
// its number.
void ElevatorTab::appendCurrentElevator()
{
    m_list->setCurrentItem(addRow({ m_context.session.currentElevator, QString() }));
    emit elevatorAdded(m_context.session.currentElevator.name);
}

void ElevatorTab::addElevator()
{
    if (!editElevator(SaveMode::Add))
        return;
    appendCurrentElevator();
}

void ElevatorTab::modifyElevator()
{
    QTreeWidgetItem* item = selectedRow();
    if (!item) {
        MessageBox::information(this, kNotice, QStringLiteral("请选择一部电梯"));
        return;
    }
    // The elevator is reloaded first, because the row may be stale. A failed load clears the
    // number, so the check below stops.
    selectElevator(); // the dialog shows the selected elevator as the register holds it
    // The number is remembered so that, after the save, the tab can tell whether it changed.
    const std::optional<int> editedNumber = m_context.session.currentElevator.number;
    if (!editedNumber) {
        MessageBox::information(this, kNotice, QStringLiteral("请选择一部电梯"));
        return;
    }
    if (!editElevator(SaveMode::Edit))
        return;
    // A new number was saved as a new elevator next to the old one: the list shows both.
    if (m_context.session.currentElevator.number != editedNumber)
        appendCurrentElevator();
    else
        updateElevatorItem();
}

void ElevatorTab::deleteElevator()
{
    QTreeWidgetItem* item = selectedRow();
    if (!item) {
        MessageBox::information(this, kNotice, QStringLiteral("请选择一部电梯"));
        return;
    }
    // Any answer other than No goes on to delete.
    if (MessageBox::question(this, kNotice, QStringLiteral("确认要删除选中的电梯吗?")) == MessageBox::No)
        return;
    QString error;
    // The row is removed only when the register reports exactly one record deleted. Any other
    // count leaves the row in place, and shows an error only if one was given.
    if (ElevatorRegister::DeleteElevator(ElevatorRegister::numberFromText(item->text(NumberColumn)), &error)
        == 1)
        delete item;
    else if (!error.isEmpty())
        MessageBox::databaseError(this, error);
}

void ElevatorTab::makeNumberCard()
{
    if (!selectedRow()) {
        MessageBox::information(this, QStringLiteral("制卡提示"), QStringLiteral("请选中一部电梯！"));
        return;
    }
    // A selected row whose elevator failed to load has no number, so no card is made for it.
    if (m_context.session.currentElevator.number)
        m_numberCard->exec();
    // The progress bar is reset afterwards, whether or not a card was made.
    if (m_context.progressBar)
        m_context.progressBar->setValue(0);
}

void ElevatorTab::makeTimeCard()
{
    CardCommand::run(m_context, this, SettingCards::timeCard());
}

void ElevatorTab::makeNumberLockCard()
{
    CardCommand::run(m_context, this, SettingCards::numberLock());
}

// What a patrol of the elevators should do is not decided yet: the button is there and does
// nothing.
void ElevatorTab::inspectElevators() { }
