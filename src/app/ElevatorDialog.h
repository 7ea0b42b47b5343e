#pragma once
// The dialog "电梯信息": adds an elevator (editMode 0) or edits the current one (editMode -1).
// The main window sets editMode before showing it and reads savedState afterwards.

#include "cards/Records.h"

#include <QDialog>

struct Session;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class NumberCardDialog;

class ElevatorDialog : public QDialog {
    Q_OBJECT

public:
    // numberCard is the dialog "制作电梯编号卡" that "制卡" opens after saving.
    ElevatorDialog(Session& session, NumberCardDialog* numberCard, QWidget* parent = nullptr);

    int editMode() const { return m_isChange; }
    void setEditMode(int isChange) { m_isChange = isChange; } // 0 add, -1 modify
    int savedState() const { return m_isSaved; } // -1 once the elevator was saved

    // Add mode: the values of a new elevator and a proposed number; modify mode: the current
    // elevator.
    void prepareToShow();
    void saveAndMakeCard(); // "制卡": save, then make the elevator number card
    void save(); // "保存"
    void cancel(); // "取消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildIdentity();
    QWidget* buildTimes();
    QWidget* buildFloors();
    void showElevator(const Elevator& device, bool customOrder);
    Elevator deviceFromControls() const;
    // Stores the elevator; false (with the reason shown, the dialog left open) when it
    // cannot be saved.
    bool saveDevice();

    Session& m_session;
    NumberCardDialog* m_numberCard = nullptr;
    int m_isChange = 0;
    int m_isSaved = 0;
    QString m_editedNumber; // the number of the elevator being edited
    QLineEdit* m_number = nullptr; // devNo
    QLineEdit* m_name = nullptr; // devname
    QSpinBox* m_openTime = nullptr; // sxtime
    QSpinBox* m_selectTime = nullptr; // dxtime
    QSpinBox* m_visitorTime = nullptr; // fkldtime
    QLineEdit* m_basements = nullptr; // spSkinEdit1
    QLineEdit* m_topFloor = nullptr; // spSkinEdit2
    QLineEdit* m_publicFloor = nullptr; // spSkinEdit3
    QGroupBox* m_customOrder = nullptr; // spSkinGroupBox3
    QLineEdit* m_floorOrder = nullptr; // spSkinEdit8
};
