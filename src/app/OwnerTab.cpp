/*
 * Shows a searchable, sortable list of owners backed by OwnerListModel, with the selected owner's
 * elevators, floors and issued cards beside it. Selecting a row loads that owner into the
 * session's current owner, which the detail panel, editing and card making read from. Adding and
 * editing go through one kept OwnerDialog and patch the list in place with appendRow or setRow;
 * import and the blacklist reload the whole list through FillOwnerList. m_numberCandidate is set
 * by FillOwnerList and moved on after each add.
 */
#include "app/OwnerTab.h"

#include "app/AdminCheck.h"
#include "app/BlacklistDialog.h"
#include "app/CardCommand.h"
#include "app/CardQueueDialog.h"
#include "app/Controls.h"
#include "app/FileDialog.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "app/OwnerCardCommand.h"
#include "app/OwnerDialog.h"
#include "app/OwnerImportDialog.h"
#include "app/OwnerListModel.h"
#include "registers/CardQueue.h"
#include "registers/OwnerImport.h"
#include "registers/OwnerRegister.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The elevator and floor lists keep a fixed height, so the issued-card list takes the rest of the
// panel.
constexpr int kDetailListHeight = 152;
const QString kNotice = QStringLiteral("提示");
const QString kChooseOwner = QStringLiteral("请选中一条用户信息!");
} // namespace

OwnerTab::OwnerTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("OwnerTab"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildListPanel(), 3);
    layout->addWidget(buildDetailPanel(), 1);
    // One dialog is made here and reused for every add and edit.
    m_dialog = new OwnerDialog(context, this);
}

QWidget* OwnerTab::buildListPanel()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("用户卡列表"));
    auto* searchBar = new QHBoxLayout;
    m_searchField = Controls::chooser(box, QStringLiteral("searchtj"), OwnerRegister::searchFields(), 0);
    m_searchText = Controls::edit(box, QStringLiteral("searchcon"));
    QPushButton* search = Controls::button(box, QStringLiteral("spSkinButton1"), QStringLiteral("查询"));
    QPushButton* showAll = Controls::button(box, QStringLiteral("spSkinButton2"), QStringLiteral("显示全部"));
    searchBar->addWidget(m_searchField);
    searchBar->addWidget(m_searchText, 1);
    searchBar->addWidget(search);
    searchBar->addWidget(showAll);
    connect(search, &QPushButton::clicked, this, &OwnerTab::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &OwnerTab::search);
    // "显示全部" reloads every owner, which also sets the number candidate again.
    connect(showAll, &QPushButton::clicked, this, &OwnerTab::FillOwnerList);

    m_owners = Controls::reportView(box, QStringLiteral("spSkinListViewYZ"), OwnerRegister::listHeaders());
    // reportView comes with a model of its own; it is replaced by the owner model and deleted only
    // after setModel, once the view no longer uses it.
    QAbstractItemModel* placeholder = m_owners->model();
    m_model = new OwnerListModel(m_owners);
    m_owners->setModel(m_model);
    delete placeholder;
    // The selection model is taken after setModel, since setting a model gives the view a new
    // selection model.
    connect(m_owners->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OwnerTab::selectOwner);
    connect(m_owners->header(), &QHeaderView::sectionClicked, this, &OwnerTab::sortByColumn);
    // Rows are read while the list paints; a failure is shown after the painting.
    connect(
        m_model, &OwnerListModel::readFailed, this,
        [this](const QString& error) { MessageBox::databaseError(this, error); }, Qt::QueuedConnection);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CardCommand::addButtons(buttons, box,
        { { "spSkinButtonAddyz", "添加", [this] { addOwner(); }, false },
            { "spSkinButtonReEdityz", "修改", [this] { editOwner(); }, false },
            { "spSkinButtonDELyz", "删除", [this] { deleteOwner(); }, false },
            { "spSkinButtonMakeyz", "制卡", [this] { makeOwnerCard(); }, true },
            { "batchIssueButton", "批量制卡", [this] { batchIssue(); }, true },
            { "spSkinButton54", "黑名单", [this] { openBlacklist(); }, false },
            { "ownerImportButton", "导入业主", [this] { importOwners(); }, false },
            { "ownerExportButton", "导出业主", [this] { exportOwners(); }, false } });

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(searchBar);
    layout->addWidget(m_owners, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* OwnerTab::buildDetailPanel()
{
    auto* panel = new QWidget(this);
    m_elevators = Controls::reportList(
        panel, QStringLiteral("yzkzqinfo"), { QStringLiteral("电梯"), QStringLiteral("门牌号") });
    m_elevators->setFixedHeight(kDetailListHeight);
    m_floors = new QListWidget(panel);
    m_floors->setObjectName(QStringLiteral("lclb"));
    m_floors->setFixedHeight(kDetailListHeight);
    m_cards = Controls::reportList(panel, QStringLiteral("spSkinListView2"),
        { QStringLiteral("类型"), QStringLiteral("ID"), QStringLiteral("备注") });
    connect(m_elevators, &QTreeWidget::itemClicked, this, &OwnerTab::showElevatorFloors);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Controls::label(panel, QStringLiteral("电梯")));
    layout->addWidget(m_elevators);
    layout->addWidget(Controls::label(panel, QStringLiteral("可用楼层")));
    layout->addWidget(m_floors);
    layout->addWidget(Controls::label(panel, QStringLiteral("已发卡")));
    layout->addWidget(m_cards, 1);
    return panel;
}

void OwnerTab::tabEntered()
{
    m_owners->clearSelection();
    m_elevators->clear();
    m_floors->clear();
    // Entering the tab resets the direction, so the first header click sorts ascending.
    m_context.session.sortAscending = true;
}

void OwnerTab::FillOwnerList()
{
    QString error;
    // Stays 1 when the register cannot be counted.
    m_numberCandidate = 1;
    if (m_model->showAll(&error))
        m_numberCandidate = OwnerRegister::numberCandidate(&error);
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    // The model was reset, so no row is selected and the old details are cleared.
    clearDetails();
}

void OwnerTab::search()
{
    const QString text = m_searchText->text();
    if (text.isEmpty()) {
        MessageBox::information(
            this, kNotice, QStringLiteral("请先输入") + m_searchField->currentText() + QStringLiteral("!"));
        return;
    }
    QString error;
    // qMax keeps the index at 0 when the chooser reports none chosen (-1).
    const auto field = OwnerRegister::SearchField(qMax(0, m_searchField->currentIndex()));
    // The list is replaced by the keys returned even when the search reports an error.
    m_model->setKeys(OwnerRegister::searchKeys(field, text, &error));
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    clearDetails();
}

void OwnerTab::sortByColumn(int column)
{
    bool& ascending = m_context.session.sortAscending;
    // The direction used now; the flag flips only after a sort that worked, so a failed sort is
    // tried again in the same direction.
    const bool up = ascending;
    QString error;
    if (!m_model->sortRows(column, up, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    ascending = !ascending;
    ListSort::showSortIndicator(m_owners, column, up);
    // The selection stays on its owner through the sort, so the view scrolls to wherever that row
    // landed.
    const int row = selectedRow();
    if (row >= 0)
        m_owners->scrollTo(m_model->index(row, 0));
}

int OwnerTab::selectedRow() const
{
    const QModelIndexList rows = m_owners->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void OwnerTab::selectRow(int row)
{
    // Selecting the row emits selectionChanged, which loads the owner through selectOwner.
    m_owners->setCurrentIndex(m_model->index(row, 0));
    m_owners->selectionModel()->select(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_owners->scrollTo(m_model->index(row, 0));
}

void OwnerTab::selectOwner()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QString error;
    // The owner is loaded again from the register by the number in the list, not taken from the
    // cells shown.
    if (!OwnerRegister::LoadOwner(
            OwnerRegister::numberFromText(m_model->number(row)), m_context.session.currentOwner, &error)) {
        // Deleted meanwhile by another workstation, or unreadable: the owner chosen before must
        // not stay in reach of 修改 and 制卡.
        m_context.session.currentOwner = Owner();
        if (!error.isEmpty())
            MessageBox::databaseError(this, error);
    }
    ShowOwnerDetail();
}

void OwnerTab::clearDetails()
{
    m_elevators->clear();
    m_floors->clear();
    m_cards->clear();
}

void OwnerTab::ShowOwnerDetail()
{
    clearDetails();
    const Owner& owner = m_context.session.currentOwner;
    // Bounded by both cardCount and the size of cards; a card with an empty uid is not listed.
    for (int i = 0; i < owner.cardCount && i < owner.cards.size(); ++i) {
        if (!owner.cards.at(i).uid.isEmpty())
            new QTreeWidgetItem(
                m_cards, { QStringLiteral("卡"), owner.cards.at(i).uid, owner.cards.at(i).remarks });
    }
    // Slots 0 to 7 are checked; a slot whose number is 0 is empty, and each listed elevator keeps
    // its slot index so showElevatorFloors can find it.
    for (int s = 0; s < 8; ++s) {
        const OwnerElevator& e = owner.elevators.at(size_t(s));
        if (!e.number)
            continue;
        auto* item = new QTreeWidgetItem(m_elevators, { e.name, e.roomNumber });
        item->setData(0, Qt::UserRole, s);
    }
    // The floors of the first elevator are shown by default.
    if (m_elevators->topLevelItemCount() > 0)
        showElevatorFloors(m_elevators->topLevelItem(0));
}

void OwnerTab::showElevatorFloors(QTreeWidgetItem* item)
{
    m_floors->clear();
    if (!item)
        return;
    const int slot = item->data(0, Qt::UserRole).toInt();
    m_floors->addItems(
        OwnerRegister::floorDisplay(m_context.session.currentOwner.elevators.at(size_t(slot))));
}

void OwnerTab::addOwner()
{
    QString error;
    // A copy is checked, so finding out whether any number is free does not move the candidate; 0
    // means none, and the error tells a database failure from a full range.
    int probe = m_numberCandidate;
    if (OwnerRegister::NextOwnerNumber(probe, &error) == 0) {
        if (error.isEmpty())
            MessageBox::information(this, kNotice, OwnerRegister::noFreeNumberText());
        else
            MessageBox::databaseError(this, error);
        return;
    }
    // The candidate is passed by reference and the dialog proposes the number from it.
    if (!m_dialog->addOwner(m_numberCandidate))
        return;
    const Owner& owner = m_context.session.currentOwner;
    // The candidate moves on from the number actually saved, which may differ from the one
    // proposed.
    OwnerRegister::advanceCandidate(m_numberCandidate, QString::number(owner.number));
    // The error is shown but the row is appended with whatever key was returned.
    const qint64 key = OwnerRegister::keyOf(owner.number, &error);
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
    // appendRow returns the new row's index; selecting it loads the saved owner through
    // selectOwner.
    selectRow(m_model->appendRow(key, OwnerRegister::listRow(owner)));
    ShowOwnerDetail();
}

void OwnerTab::editOwner()
{
    const int row = selectedRow();
    if (row < 0) {
        MessageBox::information(this, kNotice, kChooseOwner);
        return;
    }
    selectOwner(); // the dialog shows the selected owner as the register holds it
    // Guards against an owner that could not be loaded, for example one deleted elsewhere.
    if (m_context.session.currentOwner.number <= 0) {
        MessageBox::information(this, kNotice, kChooseOwner);
        return;
    }
    if (!m_dialog->editCurrentOwner())
        return;
    // Only the edited row is redrawn; the list is not read again, so its order and scrolling stay.
    m_model->setRow(row, OwnerRegister::listRow(m_context.session.currentOwner));
    ShowOwnerDetail();
}

void OwnerTab::openBlacklist()
{
    if (!m_blacklist)
        m_blacklist = new BlacklistDialog(m_context, this);
    m_blacklist->exec();
    // The blacklist may change owners, so the whole list is read again.
    FillOwnerList();
}

void OwnerTab::importOwners()
{
    if (!requireAdmin(m_context.session, this))
        return;
    const QString path = FileDialog::openFileName(
        this, QStringLiteral("导入业主"), QString(), QStringLiteral("表格 (*.xlsx *.xls *.csv *.tsv *.txt)"));
    if (path.isEmpty())
        return;
    if (!m_import)
        m_import = new OwnerImportDialog(this);
    // The list is reloaded only when owners were actually imported.
    if (m_import->importFile(path))
        FillOwnerList();
}

void OwnerTab::exportOwners()
{
    QString message, error;
    if (OwnerImport::exportOwners(false, QString(), &message, &error))
        MessageBox::information(this, kNotice, message);
    else
        MessageBox::warning(this, kNotice, error);
}

void OwnerTab::deleteOwner()
{
    if (!requireAdmin(m_context.session, this))
        return;
    const int row = selectedRow();
    if (row < 0) {
        MessageBox::information(this, kNotice, kChooseOwner);
        return;
    }
    selectOwner();
    // An owner whose limits are not active is treated as blacklisted and gets a stronger question.
    const bool blacklisted = !m_context.session.currentOwner.limits.active;
    const QString question = blacklisted ? QStringLiteral("此用户已加入黑名单，确认删除此用户信息吗？")
                                         : QStringLiteral("确认删除此用户信息吗？");
    if (MessageBox::question(this, kNotice, question) != MessageBox::Yes)
        return;
    QString error;
    // Anything but exactly one deleted owner leaves the list as it is; without an error, no
    // message is shown.
    if (OwnerRegister::DeleteOwner(OwnerRegister::numberFromText(m_model->number(row)), &error) != 1) {
        if (!error.isEmpty())
            MessageBox::databaseError(this, error);
        return;
    }
    // The selection is cleared first, so nothing stays selected or shown for the owner being
    // removed.
    m_owners->clearSelection();
    m_model->removeOwnerRow(row);
    clearDetails();
}

void OwnerTab::makeOwnerCard()
{
    if (selectedRow() < 0) {
        MessageBox::information(this, kNotice, kChooseOwner);
        return;
    }
    // The card is made for the owner loaded when the row was selected; the owner is loaded again
    // only when a card was written.
    if (OwnerCardCommand::run(m_context, this, m_context.session.currentOwner).written())
        selectOwner(); // the card joins the owner's issued cards
}

QStringList OwnerTab::batchOwners()
{
    // Ticked owners take precedence; the whole list is offered only when none is ticked, after the
    // question below.
    QStringList numbers = m_model->tickedNumbers();
    if (!numbers.isEmpty())
        return numbers;
    QString error;
    if (!m_model->numbers(numbers, &error)) {
        MessageBox::databaseError(this, error);
        return {};
    }
    if (numbers.isEmpty()) {
        MessageBox::information(this, kNotice, QStringLiteral("请先勾选用户，或查询出要制卡的用户!"));
        return {};
    }
    const QString question
        = QStringLiteral("没有勾选用户，是否为列表中的 %1 位用户批量制卡?").arg(numbers.size());
    if (MessageBox::question(this, kNotice, question) != MessageBox::Yes)
        return {};
    return numbers;
}

void OwnerTab::batchIssue()
{
    const QStringList listed = batchOwners();
    if (listed.isEmpty())
        return;
    QVector<int> numbers;
    for (const QString& number : listed)
        numbers << OwnerRegister::numberFromText(number);
    CardQueueDialog dialog(m_context, numbers, this);
    dialog.run();
    // Only owners whose card was written lose their tick, so owners that were not finished stay
    // ticked for another run.
    for (const CardQueueItem& item : dialog.queue().items())
        if (item.result == CardQueueItem::Result::Written)
            m_model->setTicked(QString::number(item.number), false);
    if (selectedRow() >= 0)
        selectOwner(); // the cards written join the selected owner's issued cards
}
