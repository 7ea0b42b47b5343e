#pragma once
// The dialog "用户信息": adds an owner or edits one, with the owner's limits and elevators.
//
// Opening it:
//   addOwner(candidate)     add mode; proposes a number from the owner list's candidate.
//   editOwner(number)       edit mode for the owner of that number, loaded into the session's
//                           current owner first (the read-card tab opens an owner card so).
//   editCurrentOwner()      edit mode for the session's current owner as it stands.
// Each returns true when the owner was saved; the session's current owner is then the saved
// owner as the register holds it. The lower-level setEditMode() + exec() + isSaved() does the
// same for callers that need it.

#include "app/TabContext.h"
#include "registers/OwnerRegister.h"

#include <QDialog>

class AddElevatorDialog;
class FloorsDialog;
class LanBusLink;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

class OwnerDialog : public QDialog {
    Q_OBJECT

public:
    explicit OwnerDialog(const TabContext& context, QWidget* parent = nullptr);

    bool addOwner(int& numberCandidate);
    bool editOwner(int number);
    bool editCurrentOwner();

    // The candidate an add proposes its number from; none: the largest stored number + 1.
    void setNumberCandidate(int* candidate) { m_candidate = candidate; }
    bool isSaved() const { return m_isSaved; }
    bool isCancelled() const { return m_isCancel; } // set whenever the dialog closes
    // The elevator slots being edited.
    const OwnerElevators& elevators() const { return m_slots; }
    // The link the top-up push uses; the process's shared link unless a test gives another.
    void setLink(LanBusLink* link) { m_link = link; }

    void prepareToShow();
    void addElevator(); // "添加电梯"
    void changeFloors(); // "修改楼层"
    void removeElevator(); // "删除电梯"
    void save(); // "保存"
    void saveAndMakeCard(); // "制卡": saved, then the owner's card
    // Saves the owner as the controls show it and reloads it as the session's current owner;
    // false, with the reason shown and the dialog left open, when it was not saved. "制卡"
    // saves through this too before it makes the card.
    bool saveOwner();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPersonal();
    QWidget* buildLimits();
    QWidget* buildElevators();
    void showOwner(const Owner& owner);
    Owner ownerFromControls() const;
    void refillElevatorList();
    int chosenSlot() const;
    int proposeNumber();
    // The refusals of a save that does not write: shown, false.
    bool refused(OwnerRegister::SaveResult result, const QString& error, int number);
    bool autoTopUp() const;
    QString community() const;
    // The session's current owner as the register holds the owner of that number now (a copy
    // of the number: it may be the current owner's own).
    void reloadCurrentOwner(int number);

    TabContext m_context;
    AddElevatorDialog* m_chooser = nullptr;
    FloorsDialog* m_floorsEditor = nullptr;
    OwnerRegister::SaveMode m_mode = OwnerRegister::SaveMode::Add;
    bool m_isSaved = false;
    bool m_isCancel = false;
    int* m_candidate = nullptr;
    LanBusLink* m_link = nullptr;
    Owner m_edited; // the owner as opened; fields the dialog does not show ride along
    OwnerElevators m_slots;

    QLineEdit* m_number = nullptr; // Yzicno
    QLineEdit* m_name = nullptr; // YzName
    QLineEdit* m_phone = nullptr; // YzTel
    QLineEdit* m_address = nullptr; // YzAddress
    QPlainTextEdit* m_remarks = nullptr; // Yzbzinfo
    QGroupBox* m_countLimit = nullptr; // csxz
    QLineEdit* m_count = nullptr; // yxcount
    QGroupBox* m_dateLimit = nullptr; // yxqxz
    QDateEdit* m_date = nullptr; // yxdate
    QGroupBox* m_window = nullptr; // weekGB
    QLineEdit* m_start = nullptr; // start
    QLineEdit* m_end = nullptr; // end
    QListWidget* m_weekdays = nullptr; // weekdays
    QGroupBox* m_passwordRide = nullptr; // devpassctr
    QLineEdit* m_password = nullptr; // spSkinEditpass
    QListWidget* m_elevatorList = nullptr; // kzqListView
};
