#pragma once
// The dialog "电梯信息": adds an elevator (IsChange 0) or edits the current one (IsChange -1).
// The main window sets IsChange before showing it and reads IsSaved afterwards.

#include "cards/Records.h"

#include <QDialog>

struct Session;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class Ttishiform;

class TModifdevForm : public QDialog {
    Q_OBJECT

public:
    // numberCard is the dialog "制作电梯编号卡" that "制卡" opens after saving.
    TModifdevForm(Session& session, Ttishiform* numberCard, QWidget* parent = nullptr);

    int IsChange() const { return m_isChange; }
    void setIsChange(int isChange) { m_isChange = isChange; } // 0 add, -1 modify
    int IsSaved() const { return m_isSaved; } // -1 once the elevator was saved

    // Add mode: the values of a new elevator and a proposed number; modify mode: the current
    // elevator.
    void FormShow();
    void spSkinButton1Click(); // "制卡": save, then make the elevator number card
    void spSkinButton2Click(); // "保存"
    void spSkinButton3Click(); // "取消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildIdentity();
    QWidget* buildTimes();
    QWidget* buildFloors();
    void showDevice(const DeviceType& device, bool customOrder);
    DeviceType deviceFromControls() const;
    // Stores the elevator; false (with the reason shown, the dialog left open) when it
    // cannot be saved.
    bool saveDevice();
    bool numberTakenByAnother(const QString& number);

    Session& m_session;
    Ttishiform* m_numberCard = nullptr;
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
