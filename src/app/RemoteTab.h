#pragma once
// The main tab "远程管理": floor choice and the LAN bus commands to one controller.

#include "app/TabContext.h"
#include "cards/FloorTable.h"
#include "registers/RemoteControl.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;

class RemoteTab : public QWidget {
    Q_OBJECT

public:
    explicit RemoteTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab refills the floor list of the chosen elevator.
    void tabEntered();

    // The elevator chooser: the names, refilled with the elevator list; a new elevator is
    // appended.
    void setElevatorNames(const QStringList& names);
    void addElevatorName(const QString& name);

    // The floor list, rebuilt for the chosen elevator.
    void fillRemoteFloors();
    // The floor table the list was last built from; a command reads the ticked floors'
    // positions from it.
    const FloorTable& floors() const { return m_floors; }

    // Where the commands read the community number: the 小区号 field of the settings.
    void setCommunitySource(std::function<QString()> community) { m_community = std::move(community); }
    // The link the commands use; the process's shared link unless a test gives another.
    void setLink(LanBusLink* link) { m_link = link; }

    void floorAction(); // "楼层动作"
    void floorOpen(); // "楼层开放"
    void controlState(); // "管控状态"
    void setTime(); // "校准时间"
    void clearRecharge(); // "清空充值"

signals:
    // An exchange with a controller starts, with the text to show while it waits for the
    // reply (up to the reply bound), and ends.
    void waitStarted(const QString& text);
    void waitEnded();

private:
    QList<int> tickedPositions() const;
    QString community() const;
    LanBusLink& link() const;
    // Runs a command on the chosen elevator and shows its message; with no elevator chosen
    // nothing happens.
    void runOnChosen(const std::function<RemoteControl::Outcome(const Elevator&)>& command);

    TabContext m_context;
    QComboBox* m_elevatorChooser = nullptr; // spSkinComboBox9
    QListWidget* m_floorList = nullptr; // spSkinCheckListBox1
    QCheckBox* m_tickAll = nullptr; // spSkinCheckRadioBox7
    QCheckBox* m_publicFloor = nullptr; // spSkinCheckBox1
    FloorTable m_floors;
    std::function<QString()> m_community;
    LanBusLink* m_link = nullptr;
};
