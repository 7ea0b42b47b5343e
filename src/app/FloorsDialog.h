#pragma once
// The dialog "修改楼层": changes the floors and the room number of one elevator slot of the
// owner being edited. Nothing reaches the database here; the owner dialog saves the slots.

#include "cards/Records.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;

class FloorsDialog : public QDialog {
    Q_OBJECT

public:
    explicit FloorsDialog(QWidget* parent = nullptr);

    // The slot that the next exec() shows and, on "设置", changes.
    void setSlot(OwnerElevator* slot) { m_slot = slot; }

    void prepareToShow(); // the slot's floors checked, its room number
    void apply(); // "设置"

protected:
    void showEvent(QShowEvent* event) override;

private:
    OwnerElevator* m_slot = nullptr;
    QListWidget* m_floors = nullptr; // lc
    QCheckBox* m_selectAll = nullptr; // spSkinCheckBox1
    QLineEdit* m_room = nullptr; // spSkinEdit1
};
