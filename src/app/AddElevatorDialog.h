#pragma once
// The dialog "选择电梯及设置楼层": chooses one more elevator for the owner being edited, with
// its floors and room number, and puts it in the first free slot. Nothing reaches the
// database here; the owner dialog saves the slots.

#include "cards/FloorTable.h"
#include "cards/Records.h"

#include <QDialog>
#include <QVector>

struct OwnerElevators;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTreeWidget;

class AddElevatorDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddElevatorDialog(QWidget* parent = nullptr);

    // The elevators on offer (in this order) and the slots that "添加" fills; set before exec().
    void offer(const QVector<Elevator>& elevators, OwnerElevators* target);

    void prepareToShow(); // the first elevator chosen and its floors listed
    void showChosenElevator(); // the floors of the chosen elevator, none checked
    void add(); // "添加"

protected:
    void showEvent(QShowEvent* event) override;

private:
    OwnerElevators* m_slots = nullptr;
    QVector<Elevator> m_offered;
    FloorTable m_table; // of the chosen elevator
    QTreeWidget* m_elevators = nullptr; // devinfolist
    QListWidget* m_floors = nullptr; // lc
    QCheckBox* m_selectAll = nullptr; // spSkinCheckBox1
    QLineEdit* m_room = nullptr; // spSkinEdit1
};
