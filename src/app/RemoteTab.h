#pragma once
// The main tab "远程管理": floor choice and the LAN bus commands to one controller.

#include "app/TabContext.h"
#include "cards/FloorTable.h"

#include <QWidget>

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

private:
    TabContext m_context;
    QComboBox* m_elevatorChooser = nullptr; // spSkinComboBox9
    QListWidget* m_floorList = nullptr; // spSkinCheckListBox1
    FloorTable m_floors;
};
