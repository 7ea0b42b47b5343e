#pragma once
// The main tab "用户卡": the owner list with search, the owner's elevators, floors and cards,
// and the owner commands.

#include "app/TabContext.h"
#include "cards/Records.h"

#include <QWidget>

class BlacklistDialog;
class OwnerDialog;
class OwnerImportDialog;
class OwnerListModel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

class OwnerTab : public QWidget {
    Q_OBJECT

public:
    explicit OwnerTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab: no owner selected, no details shown, sorting starts ascending.
    void tabEntered();

    // Fills the list from the whole register; the proposal for a new owner's number starts
    // after the largest number listed. Run when the window opens and by "显示全部"; to be run
    // after the blacklist changes and after an owner card was read.
    void FillOwnerList();

    void search(); // "查询"
    void sortByColumn(int column);
    void selectOwner(); // a row chosen: the owner loaded and its details shown
    void showElevatorFloors(QTreeWidgetItem* item); // the floors of one of the owner's elevators
    void addOwner(); // "添加"
    void editOwner(); // "修改"
    void deleteOwner(); // "删除"
    void makeOwnerCard(); // "制卡": the selected owner's card
    // The owners "批量制卡" takes: the ticked ones; with none ticked every owner of the list shown
    // (the search result), after a question. Empty when there is none or the answer was no.
    QStringList batchOwners();
    // "批量制卡": the card queue of those owners in its dialog; the owners written are unticked.
    void batchIssue();
    // "黑名单": the blacklist dialog; the owner list is filled again once it has closed.
    void openBlacklist();
    // "导入业主" (administrators): a spreadsheet chosen, its columns mapped and checked in the
    // import dialog; the owner list is filled again once owners were imported.
    void importOwners();
    void exportOwners(); // "导出业主": the owner sheet as a workbook next to the database

    // The dialog "用户信息", for the tabs that open an owner in it.
    OwnerDialog* ownerDialog() const { return m_dialog; }
    OwnerListModel* model() const { return m_model; }

private:
    QWidget* buildListPanel();
    QWidget* buildDetailPanel();
    // The details of the current owner: elevators with room numbers, the floors of the first
    // elevator, the issued cards.
    void ShowOwnerDetail();
    void clearDetails();
    int selectedRow() const;
    void selectRow(int row);

    TabContext m_context;
    OwnerListModel* m_model = nullptr;
    OwnerDialog* m_dialog = nullptr;
    BlacklistDialog* m_blacklist = nullptr;
    OwnerImportDialog* m_import = nullptr;
    int m_numberCandidate = 1; // where the proposal for a new owner's number starts
    QComboBox* m_searchField = nullptr; // searchtj
    QLineEdit* m_searchText = nullptr; // searchcon
    QTreeView* m_owners = nullptr; // spSkinListViewYZ
    QTreeWidget* m_elevators = nullptr; // yzkzqinfo
    QListWidget* m_floors = nullptr; // lclb
    QTreeWidget* m_cards = nullptr; // spSkinListView2
};
