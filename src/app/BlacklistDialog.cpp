/*
 * Shows three lists: elevators, the chosen elevator's active owners and its blacklisted owners.
 * Selecting an elevator loads both owner lists through Blacklist::ownersOf, keyed by the
 * elevator's name. Owner rows carry a check box and keep the owner number in column 0's UserRole.
 * Adding and removing first change the lists on screen and then write the card through
 * CardCommand; the settle callback either keeps that change or restores the lists captured
 * beforehand. Both commands accept the dialog afterwards, whatever the card's outcome, and
 * m_listed mirrors the elevator rows so that a row index picks an Elevator.
 */
#include "app/BlacklistDialog.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kChooseElevator = QStringLiteral("请选选择一部电梯!");

// Wraps one widget in a titled group box with a vertical layout, parented to the given widget.
QGroupBox* panel(QWidget* parent, const QString& title, QWidget* content)
{
    QGroupBox* box = Controls::group(parent, title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

BlacklistDialog::BlacklistDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("BlacklistDialog"));
    setWindowTitle(QStringLiteral("黑名单"));
    setModal(true);

    const QStringList ownerHeads { QStringLiteral("编号"), QStringLiteral("姓名") };
    m_elevators = Controls::reportList(
        this, QStringLiteral("KZQList"), { QStringLiteral("电梯编号"), QStringLiteral("电梯名称") });
    m_users = Controls::reportList(this, QStringLiteral("KZQBMDlist"), ownerHeads);
    m_blacklist = Controls::reportList(this, QStringLiteral("KZQHMDlist"), ownerHeads);

    auto* lists = new QHBoxLayout;
    lists->addWidget(panel(this, QStringLiteral("电梯列表"), m_elevators));
    lists->addWidget(panel(this, QStringLiteral("用户列表"), m_users));
    lists->addWidget(panel(this, QStringLiteral("黑名单"), m_blacklist));

    // The first search field is preselected, and its index is what searchActive receives.
    m_searchField = Controls::chooser(this, QStringLiteral("HMDSearchtj"), Blacklist::searchFields(), 0);
    m_searchText = Controls::edit(this, QStringLiteral("HMDSearchCon"));
    QPushButton* searchButton
        = Controls::button(this, QStringLiteral("spSkinButton17"), QStringLiteral("查询"));
    QPushButton* refreshButton
        = Controls::button(this, QStringLiteral("refreshhmdKZQ"), QStringLiteral("刷新"));
    QPushButton* add = Controls::button(this, QStringLiteral("spSkinButton40"), QStringLiteral("加入黑名单"));
    QPushButton* remove
        = Controls::button(this, QStringLiteral("spSkinButton41"), QStringLiteral("移出黑名单"));
    CardCommand::markButton(add);
    CardCommand::markButton(remove);

    auto* bar = new QHBoxLayout;
    bar->addWidget(Controls::label(this, QStringLiteral("查询条件")));
    bar->addWidget(m_searchField);
    bar->addWidget(m_searchText, 1);
    bar->addWidget(searchButton);
    bar->addWidget(refreshButton);
    bar->addStretch(1);
    bar->addWidget(add);
    bar->addWidget(remove);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bar);
    resize(860, 480);

    // Chosen by mouse or keyboard alike, so that the owner lists always belong to the selection.
    connect(m_elevators, &QTreeWidget::itemSelectionChanged, this, &BlacklistDialog::selectElevator);
    connect(refreshButton, &QPushButton::clicked, this, &BlacklistDialog::refresh);
    connect(searchButton, &QPushButton::clicked, this, &BlacklistDialog::search);
    connect(add, &QPushButton::clicked, this, &BlacklistDialog::addToBlacklist);
    connect(remove, &QPushButton::clicked, this, &BlacklistDialog::removeFromBlacklist);
    // A header click sorts that owner list; sortOwners treats column 0 as numeric.
    connect(m_users->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortOwners(m_users, column); });
    connect(m_blacklist->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortOwners(m_blacklist, column); });
}

void BlacklistDialog::showEvent(QShowEvent* event)
{
    prepareToShow();
    QDialog::showEvent(event);
}

void BlacklistDialog::prepareToShow()
{
    m_elevators->clear();
    m_users->clear();
    m_blacklist->clear();
    QString error;
    const auto rows = ElevatorRegister::allRows(&error);
    // A read failure is detected by a non-empty error, not by an empty result; on failure all
    // three lists stay empty.
    if (!error.isEmpty()) {
        MessageBox::databaseError(this, error);
        return;
    }
    // m_listed is rebuilt in the same order as the rows, so that chosenElevator can index it by
    // row.
    m_listed.clear();
    for (const auto& row : rows) {
        new QTreeWidgetItem(m_elevators, { numberText(row.elevator.number), row.elevator.name });
        m_listed.append(row.elevator);
    }
}

QTreeWidgetItem* BlacklistDialog::selectedElevator() const
{
    // The row the operator selected: Qt's current item stays set when the selection is cleared.
    const QList<QTreeWidgetItem*> selected = m_elevators->selectedItems();
    // Lists with more than one selected row give their first one.
    return selected.isEmpty() ? nullptr : selected.first();
}

bool BlacklistDialog::chosenElevator(Elevator* elevator)
{
    QTreeWidgetItem* item = selectedElevator();
    const int row = item ? m_elevators->indexOfTopLevelItem(item) : -1;
    // The bounds check keeps the row index inside m_listed before it is used.
    if (row < 0 || row >= m_listed.size()) {
        MessageBox::information(this, kNotice, kChooseElevator);
        return false;
    }
    *elevator = m_listed.at(row);
    return true;
}

namespace {

// The owner a row of the owner lists shows; the number is kept beside its caption.
Blacklist::Entry entryOf(const QTreeWidgetItem* item)
{
    // The number comes from UserRole rather than the shown text, so it stays an int; the name
    // comes from column 1.
    return { item->data(0, Qt::UserRole).toInt(), item->text(1) };
}

} // namespace

QTreeWidgetItem* BlacklistDialog::appendOwner(QTreeWidget* list, const Blacklist::Entry& entry)
{
    auto* item = new QTreeWidgetItem(list, { QString::number(entry.number), entry.name });
    item->setData(0, Qt::UserRole, entry.number);
    // Setting a check state makes the box appear, and entries() with tickedOnly reads it back.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void BlacklistDialog::fillOwners(QTreeWidget* list, const QVector<Blacklist::Entry>& entries)
{
    list->clear();
    for (const Blacklist::Entry& e : entries)
        appendOwner(list, e);
}

QVector<Blacklist::Entry> BlacklistDialog::entries(QTreeWidget* list, bool tickedOnly) const
{
    QVector<Blacklist::Entry> out;
    // Items are walked in their on-screen order, so after a header sort the entries follow the
    // sort.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (!tickedOnly || item->checkState(0) == Qt::Checked)
            out.append(entryOf(item));
    }
    return out;
}

void BlacklistDialog::selectElevator()
{
    QTreeWidgetItem* item = selectedElevator();
    if (!item)
        return;
    Blacklist::Lists lists;
    QString error;
    // Column 1 of the elevator list holds the name, which is the key that ownersOf uses.
    if (!Blacklist::ownersOf(item->text(1), lists, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    fillOwners(m_users, lists.active);
    fillOwners(m_blacklist, lists.blacklisted);
}

void BlacklistDialog::refresh()
{
    Elevator elevator;
    if (!chosenElevator(&elevator))
        return;
    Blacklist::Lists lists;
    QString error;
    if (!Blacklist::ownersOf(elevator.name, lists, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    // Only the user list is reloaded; the blacklist list keeps what it shows.
    fillOwners(m_users, lists.active);
}

void BlacklistDialog::search()
{
    // The chosen field's caption is put into the prompt, so the operator is told which value is
    // missing.
    if (m_searchText->text().isEmpty()) {
        MessageBox::information(
            this, kNotice, QStringLiteral("请选输入%1!").arg(m_searchField->currentText()));
        return;
    }
    Elevator elevator;
    if (!chosenElevator(&elevator))
        return;
    QVector<Blacklist::Entry> found;
    QString error;
    if (!Blacklist::searchActive(
            elevator.name, m_searchField->currentIndex(), m_searchText->text(), found, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    fillOwners(m_users, found);
}

void BlacklistDialog::addToBlacklist()
{
    // An empty user list means no elevator's owners are shown, hence the request to choose an
    // elevator.
    if (m_users->topLevelItemCount() == 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一部电梯!"));
        return;
    }
    Elevator elevator;
    if (!chosenElevator(&elevator))
        return;
    const QVector<Blacklist::Entry> ticked = entries(m_users, true);
    const QVector<Blacklist::Entry> current = entries(m_blacklist, false);
    // The decision rests on two counts, the newly ticked owners and those already blacklisted, and
    // exceedsCapacity decides.
    if (Blacklist::exceedsCapacity(ticked.size(), current.size())) {
        MessageBox::information(this, kNotice, QStringLiteral("黑名单数量超出上限!"));
        return;
    }
    // The merged list is shown before the card is written, and current is kept so that a failed
    // write can put it back.
    const QVector<Blacklist::Entry> after = Blacklist::withAdded(current, ticked);
    fillOwners(m_blacklist, after);

    // After a successful write, the ticked owners leave the user list because they are now
    // blacklisted. After a failure, the blacklist returns to current and every tick in the user
    // list is cleared.
    writeCard(Blacklist::addJob(elevator, after), [&](bool written) {
        if (written) {
            // The walk runs backwards so that removals do not shift rows still to be visited: with
            // ticked rows 1 and 3 of 4, row 3 goes first and row 1 stays at index 1.
            for (int i = m_users->topLevelItemCount() - 1; i >= 0; --i)
                if (m_users->topLevelItem(i)->checkState(0) == Qt::Checked)
                    delete m_users->takeTopLevelItem(i);
            return;
        }
        fillOwners(m_blacklist, current);
        for (int i = 0; i < m_users->topLevelItemCount(); ++i)
            m_users->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    });
    // The dialog closes whether or not the card was written.
    accept();
}

void BlacklistDialog::removeFromBlacklist()
{
    if (m_blacklist->topLevelItemCount() == 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一部电梯!"));
        return;
    }
    Elevator elevator;
    if (!chosenElevator(&elevator))
        return;
    // These snapshots are taken before any row moves, and they are what a failed write restores.
    const QVector<Blacklist::Entry> before = entries(m_blacklist, false);
    const QVector<Blacklist::Entry> users = entries(m_users, false);
    QVector<Blacklist::Entry> released;
    // Each ticked blacklisted owner is appended unticked to the end of the user list. The walk is
    // backwards, so released holds the owners in reverse of their on-screen order.
    for (int i = m_blacklist->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_blacklist->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        released.append(entryOf(item));
        appendOwner(m_users, released.last());
        delete m_blacklist->takeTopLevelItem(i);
    }
    // The job receives the blacklist as left after the removals, together with the owners just
    // released.
    writeCard(Blacklist::removeJob(elevator, entries(m_blacklist, false), released), [&](bool written) {
        if (written)
            return;
        fillOwners(m_blacklist, before);
        fillOwners(m_users, users);
    });
    accept();
}

void BlacklistDialog::writeCard(
    const Blacklist::CardJob& job, const std::function<void(bool written)>& settle)
{
    CardCommand::run(m_context, this, [&](bool changeKeys, const CardProgress& progress) {
        // The job's bookkeeping flags are copied and stamped with the name of the logged-in
        // operator.
        CardBookkeeping flags = job.after;
        flags.operatorName = m_context.session.loginUser;
        const CardRoadOutcome outcome = makeCard(job.build, changeKeys, progress, flags);
        // Settled before the result is shown: after a failed write the lists show again what
        // the controllers know.
        settle(outcome.written());
        return outcome;
    });
}

void BlacklistDialog::sortOwners(QTreeWidget* list, int column)
{
    // Column 0 sorts numerically and the others as text; the direction comes from the session's
    // sortAscending.
    ListSort::sortByColumn(list, column, column == 0, m_context.session.sortAscending);
}
