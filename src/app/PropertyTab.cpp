/*
 * Builds the property card tab: a search bar, the card list backed by PropertyListModel, and a row
 * of command buttons, with the card, cancel and password dialogs made once and reused. Selecting a
 * row loads that card into the session's current property card, which the card dialog and
 * makePropertyCard then work on. m_showsAll and m_inNumberOrder track whether the list holds the
 * whole register and whether it is still in number order, so tabEntered only rereads or sorts when
 * needed. Every database error goes through reportDatabaseError, which ignores empty text.
 */
#include "app/PropertyTab.h"

#include "app/AdminCheck.h"
#include "app/CallPasswordDialog.h"
#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "app/PropertyCancelDialog.h"
#include "app/PropertyCardDialog.h"
#include "app/PropertyListModel.h"
#include "registers/PropertyRegister.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示");
} // namespace

PropertyTab::PropertyTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PropertyTab"));
    QGroupBox* box = Controls::group(this, QStringLiteral("物业卡列表"));
    auto* searchBar = new QHBoxLayout;
    m_searchField = Controls::chooser(box, QStringLiteral("wysearchtj"), PropertyRegister::searchFields(), 0);
    m_searchText = Controls::edit(box, QStringLiteral("wysearchcon"));
    QPushButton* searchButton
        = Controls::button(box, QStringLiteral("spSkinButton8"), QStringLiteral("查询"));
    QPushButton* all = Controls::button(box, QStringLiteral("spSkinButton36"), QStringLiteral("显示全部"));
    searchBar->addWidget(m_searchField);
    searchBar->addWidget(m_searchText, 1);
    searchBar->addWidget(searchButton);
    searchBar->addWidget(all);

    m_cards = Controls::reportView(box, QStringLiteral("wuyelv"), PropertyRegister::listHeads());
    // The view is switched to the new model before its first model is deleted, so it never points
    // at a deleted model.
    QAbstractItemModel* placeholder = m_cards->model();
    m_model = new PropertyListModel(m_cards);
    m_cards->setModel(m_model);
    delete placeholder;
    // Cards are read while the list paints; a failure is shown after the painting.
    connect(
        m_model, &PropertyListModel::readFailed, this,
        [this](const QString& error) { reportDatabaseError(error); }, Qt::QueuedConnection);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(searchBar);
    boxLayout->addWidget(m_cards, 1);
    boxLayout->addWidget(buildButtons(box));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);

    // The dialogs are parented to the tab and reused for every command instead of being built per
    // click.
    m_cardDialog = new PropertyCardDialog(context, this);
    m_cancelDialog = new PropertyCancelDialog(context, this);
    m_passwordDialog = new CallPasswordDialog(context, this);

    connect(searchButton, &QPushButton::clicked, this, &PropertyTab::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &PropertyTab::search);
    connect(all, &QPushButton::clicked, this, &PropertyTab::showAll);
    connect(
        m_cards->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PropertyTab::selectCard);
    connect(m_cards->header(), &QHeaderView::sectionClicked, this, &PropertyTab::sortByColumn);
}

QWidget* PropertyTab::buildButtons(QWidget* parent)
{
    return CardCommand::buttonRow(parent,
        {
            { "spSkinButtonAddwy", "添加", [this] { addCard(); }, false },
            { "spSkinButtonReEditwy", "修改", [this] { modifyCard(); }, false },
            { "spSkinButtonDELwy", "删除", [this] { deleteCard(); }, false },
            { "spSkinButton44", "制卡", [this] { makeCard(); }, true },
            { "spSkinButtonMakeWY", "注销和恢复", [this] { cancelAndRestore(); }, false },
            { "spSkinButton28", "密码管理", [this] { managePasswords(); }, false },
        });
}

void PropertyTab::reportDatabaseError(const QString& error)
{
    // Callers pass their error string whether or not a call failed; an empty one shows nothing.
    if (!error.isEmpty())
        MessageBox::databaseError(this, error);
}

void PropertyTab::tabEntered()
{
    // The whole list is read again in number order, which the number index gives without a
    // card being read; a search result is sorted.
    bool ascending = true;
    // Three cases: a search result is sorted in place by number; the whole list, if it has been
    // reordered since it was read, is reread in number order; the whole list still in number order
    // is left as it is. The local ascending flag only feeds this sort.
    if (!m_showsAll)
        m_model->sortRows(0, ascending);
    else if (!m_inNumberOrder)
        showCards(PropertyRegister::ListOrder::Number);
    ListSort::showSortIndicator(m_cards, 0, true);
    m_cards->clearSelection();
    // Reset so the next header click sorts ascending, matching the indicator just shown.
    m_context.session.sortAscending = true;
}

void PropertyTab::FillPropertyList()
{
    // Table order, so afterwards m_inNumberOrder is false and the next tabEntered rereads in
    // number order.
    showCards(PropertyRegister::ListOrder::Table);
}

void PropertyTab::showCards(PropertyRegister::ListOrder order)
{
    QVector<qint64> keys;
    QString error;
    // Any error is shown, and the model is still reset with whatever keys came back.
    PropertyRegister::allKeys(order, keys, &error);
    reportDatabaseError(error);
    m_model->setKeys(keys);
    m_showsAll = true;
    m_inNumberOrder = order == PropertyRegister::ListOrder::Number;
}

void PropertyTab::editCurrentCard()
{
    m_cardDialog->setEditMode(PropertyRegister::SaveMode::Edit);
    m_cardDialog->exec();
    // The list is refilled whether or not the dialog saved.
    FillPropertyList();
}

int PropertyTab::selectedRow() const
{
    const QModelIndexList rows = m_cards->selectionModel()->selectedRows();
    // Only the first selected row counts; -1 means none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PropertyTab::selectRow(int row)
{
    // Setting the current index and selecting the whole row keep keyboard focus and highlight on
    // the same card.
    m_cards->setCurrentIndex(m_model->index(row, 0));
    m_cards->selectionModel()->select(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PropertyTab::selectCard()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The session's card is filled in place, so the dialogs and makePropertyCard see it without
    // being passed it.
    PropertyCard& current = m_context.session.currentPropertyCard;
    QString error;
    // A card deleted meanwhile by another workstation, or unreadable, leaves nothing of the
    // card chosen before in reach of the card buttons.
    const std::optional<int> number = m_model->card(row).number;
    if (!number || !PropertyRegister::LoadPropertyCard(*number, current, &error))
        current = PropertyCard();
    reportDatabaseError(error);
}

void PropertyTab::sortByColumn(int column)
{
    // The direction is read before sortRows flips the session flag, so the indicator shows the
    // sort just done: with the flag true, rows sort ascending, the indicator shows ascending, and
    // the next click sorts descending.
    const bool up = m_context.session.sortAscending;
    m_model->sortRows(column, m_context.session.sortAscending);
    m_inNumberOrder = false;
    ListSort::showSortIndicator(m_cards, column, up);
}

void PropertyTab::search()
{
    const QString text = m_searchText->text();
    if (text.isEmpty()) {
        MessageBox::information(
            this, kNotice, QStringLiteral("请选输入") + m_searchField->currentText() + QStringLiteral("!"));
        return;
    }
    QVector<qint64> keys;
    QString error;
    PropertyRegister::searchKeys(
        PropertyRegister::SearchField(m_searchField->currentIndex()), text, keys, &error);
    reportDatabaseError(error);
    m_model->setKeys(keys);
    m_showsAll = false;
    m_inNumberOrder = false;
}

void PropertyTab::showAll()
{
    FillPropertyList();
}

void PropertyTab::addCard()
{
    QString error;
    // A zero number means either no free number or a database error; an empty error tells the
    // first case apart.
    if (PropertyRegister::NextPropertyNumber(&error) == 0) {
        if (error.isEmpty())
            MessageBox::information(this, kNotice, PropertyRegister::noFreeNumberText());
        reportDatabaseError(error);
        return;
    }
    m_cardDialog->setEditMode(PropertyRegister::SaveMode::Add);
    m_cardDialog->exec();
    if (!m_cardDialog->isSaved())
        return;
    const PropertyCard& added = m_context.session.currentPropertyCard;
    error.clear();
    // The key is looked up after the save, as the new card has no key before it is stored.
    const qint64 key = PropertyRegister::keyOf(*added.number, &error); // a saved card has its number
    reportDatabaseError(error);
    // The card is appended at the end instead of rereading the list, which is why number order is
    // no longer assumed.
    selectRow(m_model->append(key, added));
    m_inNumberOrder = false;
}

void PropertyTab::modifyCard()
{
    const int row = selectedRow();
    if (row < 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一条用户信息!"));
        return;
    }
    m_cardDialog->setEditMode(PropertyRegister::SaveMode::Edit);
    m_cardDialog->exec();
    if (m_cardDialog->isSaved()) {
        // The row is updated from the session's card, which the dialog left holding the saved
        // values.
        m_model->replace(row, m_context.session.currentPropertyCard);
        m_inNumberOrder = false; // the number may have changed
    }
}

void PropertyTab::deleteCard()
{
    // The admin check comes before the selection check, as it does for every guarded command here.
    if (!requireAdmin(m_context.session, this))
        return;
    const int row = selectedRow();
    if (row < 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一条记录!"));
        return;
    }
    if (MessageBox::question(this, kNotice, QStringLiteral("确认要删除选中的物业卡信息吗?"))
        != MessageBox::Yes)
        return;
    QString error;
    const std::optional<int> number = m_model->card(row).number;
    // The row leaves the list only when DeletePropertyCard reports exactly one deleted card;
    // otherwise the list is unchanged.
    if (number && PropertyRegister::DeletePropertyCard(*number, &error) == 1)
        m_model->remove(row);
    reportDatabaseError(error);
}

void PropertyTab::makeCard()
{
    if (!requireAdmin(m_context.session, this))
        return;
    if (selectedRow() < 0) {
        MessageBox::information(this, kNotice, QStringLiteral("请选中一条记录!"));
        return;
    }
    // makePropertyCard works on the session's current card, which selectCard set when the row was
    // chosen; its outcome is not used here, and the progress bar is reset afterwards.
    makePropertyCard(m_context, this);
    if (m_context.progressBar)
        m_context.progressBar->setValue(0);
}

void PropertyTab::cancelAndRestore()
{
    if (!requireAdmin(m_context.session, this))
        return;
    m_cancelDialog->exec();
    // The list is refilled from the whole register after the dialog closes, however it was closed.
    FillPropertyList();
}

void PropertyTab::managePasswords()
{
    if (!requireAdmin(m_context.session, this))
        return;
    m_passwordDialog->exec();
}
