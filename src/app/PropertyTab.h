#pragma once
// The main tab "物业卡": the property card list with search and sorting, adding, editing and
// deleting cards, their cards, the cancel card and the call-elevator passwords.

#include "app/TabContext.h"
#include "registers/PropertyRegister.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeView;
class CallPasswordDialog;
class PropertyCancelDialog;
class PropertyCardDialog;
class PropertyListModel;

class PropertyTab : public QWidget {
    Q_OBJECT

public:
    explicit PropertyTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab: the list sorted by number, ascending, without a selection.
    void tabEntered();
    // Fills the list from the whole register.
    void FillPropertyList();
    // The dialog "物业卡信息", for windows that open it for a card of their own.
    PropertyCardDialog* cardDialog() const { return m_cardDialog; }
    // After a property card was read back into the session's current card: the dialog in edit
    // mode showing that record, then the list refilled.
    void editCurrentCard();

    void selectCard(); // a click on a row: the row's card becomes the current one
    void sortByColumn(int column);
    void search(); // "查询"
    void showAll(); // "显示全部"
    void addCard(); // "添加"
    void modifyCard(); // "修改"
    void deleteCard(); // "删除"
    void makeCard(); // "制卡"
    void cancelAndRestore(); // "注销和恢复"
    void managePasswords(); // "密码管理"

private:
    QWidget* buildButtons(QWidget* parent);
    int selectedRow() const;
    void selectRow(int row);
    // Shows every card in that order.
    void showCards(PropertyRegister::ListOrder order);
    void reportDatabaseError(const QString& error);

    TabContext m_context;
    QTreeView* m_cards = nullptr; // wuyelv
    PropertyListModel* m_model = nullptr;
    bool m_showsAll = false; // every card, not a search result
    bool m_inNumberOrder = false; // every card, read in number order and in that order still
    QComboBox* m_searchField = nullptr; // wysearchtj
    QLineEdit* m_searchText = nullptr; // wysearchcon
    PropertyCardDialog* m_cardDialog = nullptr;
    PropertyCancelDialog* m_cancelDialog = nullptr;
    CallPasswordDialog* m_passwordDialog = nullptr;
};
