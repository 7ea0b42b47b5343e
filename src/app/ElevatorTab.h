#pragma once
// The main tab "电梯编号": the elevator list with search, add, edit, delete and the elevator
// setting cards (elevator number card, time card, number lock card).

#include "app/ElevatorDialog.h"
#include "app/TabContext.h"
#include "registers/ElevatorRegister.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class NumberCardDialog;

class ElevatorTab : public QWidget {
    Q_OBJECT

public:
    explicit ElevatorTab(const TabContext& context, QWidget* parent = nullptr);

    // Fills the list from the whole register (the caller empties it first) and announces the
    // names for the elevator choosers.
    void fillElevatorList();

    void selectElevator();
    void sortByColumn(int column);
    void search(); // search
    void refresh(); // refresh
    void addElevator(); // "添加"
    void modifyElevator(); // "修改"
    void deleteElevator(); // "删除"
    void makeNumberCard(); // "制卡": elevator number card
    void makeTimeCard(); // "时间校准": time card
    void makeNumberLockCard(); // "编号锁定": number lock card
    void inspectElevators(); // "设备巡检"

signals:
    // The elevator names in table order, after the list was filled.
    void elevatorListFilled(const QStringList& names);
    // A new elevator was added through the dialog.
    void elevatorAdded(const QString& name);

private:
    QWidget* buildSearchBar();
    QWidget* buildButtons();
    QTreeWidgetItem* addRow(const ElevatorRegister::Row& row);
    // A new row for the current elevator, selected, and its name for the choosers.
    void appendCurrentElevator();
    // Copies the current elevator into the selected row.
    void updateElevatorItem();
    QTreeWidgetItem* selectedRow() const;
    // The dialog "电梯信息" in the given mode; true when it saved.
    bool editElevator(SaveMode mode);

    TabContext m_context;
    QTreeWidget* m_list = nullptr; // devinfolist
    QComboBox* m_searchKind = nullptr; // devseacbb
    QLineEdit* m_searchText = nullptr; // devseacon
    NumberCardDialog* m_numberCard = nullptr;
    ElevatorDialog* m_editForm = nullptr;
};
