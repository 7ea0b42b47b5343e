#pragma once
// The main tab "电梯编号": the elevator list with search, add, edit, delete and the elevator
// setting cards (elevator number card, time card, number lock card).

#include "app/TabContext.h"
#include "registers/ElevatorRegister.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TModifdevForm;
class Ttishiform;

class ElevatorTab : public QWidget {
    Q_OBJECT

public:
    explicit ElevatorTab(const TabContext& context, QWidget* parent = nullptr);

    // Fills the list from the whole register (the caller empties it first) and announces the
    // names for the elevator choosers.
    void FillDeviceList();

    void devinfolistClick();
    void devinfolistColumnClick(int column);
    void spSkinButton14Click(); // search
    void spSkinButton15Click(); // refresh
    void spSkinButton22Click(); // "添加"
    void spSkinButton23Click(); // "修改"
    void spSkinButton24Click(); // "删除"
    void spSkinButton25Click(); // "制卡": elevator number card
    void spSkinButton31Click(); // "时间校准": time card
    void BlockdevClick(); // "编号锁定": number lock card
    void spSkinButton56Click(); // "设备巡检"

signals:
    // The elevator names in table order, after the list was filled.
    void deviceListFilled(const QStringList& names);
    // A new elevator was added through the dialog.
    void deviceAdded(const QString& name);
    // "设备巡检": the main window starts its controller round again.
    void patrolRequested();

private:
    QWidget* buildSearchBar();
    QWidget* buildButtons();
    QTreeWidgetItem* addRow(const ElevatorRegister::Row& row);
    // A new row for CurDevice, selected, and its name for the choosers.
    void appendCurrentDevice();
    // Copies CurDevice into the selected row.
    void UpdateDeviceItem();
    QTreeWidgetItem* selectedRow() const;
    // The dialog "电梯信息" in the given mode; true when it saved.
    bool editDevice(int isChange);

    TabContext m_context;
    QTreeWidget* m_list = nullptr; // devinfolist
    QComboBox* m_searchKind = nullptr; // devseacbb
    QLineEdit* m_searchText = nullptr; // devseacon
    Ttishiform* m_numberCard = nullptr;
    TModifdevForm* m_editForm = nullptr;
};
