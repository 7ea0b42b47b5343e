#pragma once
// The dialog "电梯信息": adds an elevator or edits the current one. The elevator tab sets the
// mode before showing it and asks afterwards whether it saved.

#include "cards/Records.h"
#include "registers/SaveMode.h"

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

    // The register keeps an elevator under the number it had when the dialog opened; a new one
    // has none.
    void setEditMode(SaveMode mode) { m_mode = mode; }
    bool isSaved() const { return m_isSaved; }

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
    void showElevator(const Elevator& elevator, bool customOrder);
    Elevator elevatorFromControls() const;
    // Stores the elevator; false (with the reason shown, the dialog left open) when it
    // cannot be saved.
    bool saveElevator();

    Session& m_session;
    NumberCardDialog* m_numberCard = nullptr;
    SaveMode m_mode = SaveMode::Add;
    bool m_isSaved = false;
    std::optional<int> m_editedNumber; // the number of the elevator being edited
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
