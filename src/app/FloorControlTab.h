#pragma once
// The main tab "楼层管控": the immediate and the timed floor control cards (sub-pages of
// spSkinPageControl1).

#include "app/TabContext.h"
#include "cards/FloorTable.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;
class QTimeEdit;

class FloorControlTab : public QWidget {
    Q_OBJECT

public:
    enum SubPage { ImmediatePage = 0, TimedPage = 1 };

    explicit FloorControlTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab or switching sub-pages refills the floor list of the visible sub-page.
    void tabEntered();
    void showSubPage(int page);

    // The elevator choosers: "所有电梯" and the names, refilled with the elevator list; a new
    // elevator is appended.
    void setElevatorNames(const QStringList& names);
    void addElevatorName(const QString& name);

    // The floor lists of the two sub-pages, rebuilt for their chooser's elevator.
    void fillImmediateFloors();
    void fillTimedFloors();
    // The floor table each list was last built from; a card reads the ticked floors' positions
    // from it.
    const FloorTable& immediateFloors() const { return m_immediateFloors; }
    const FloorTable& timedFloors() const { return m_timedFloors; }

    void makeImmediateControlCard(); // "制作管控卡"
    void makeTimedControlCard(); // "制作定时管控卡"
    void makeSwitchCard(); // "制作开关卡"
    void makeControlDisableCard(); // "管控卡禁止"

private:
    QWidget* buildImmediatePage();
    QWidget* buildTimedPage();
    void refillFloorList(int page);

    TabContext m_context;
    QTabWidget* m_subPages = nullptr; // spSkinPageControl1
    QComboBox* m_immediateChooser = nullptr; // spSkinComboBox8
    QComboBox* m_timedChooser = nullptr; // spSkinComboBox10
    QListWidget* m_immediateList = nullptr; // ljlc
    QListWidget* m_timedList = nullptr; // lc
    QCheckBox* m_immediatePublic = nullptr; // mainFloor
    QCheckBox* m_timedPublic = nullptr; // mainFloor
    QListWidget* m_weekdays = nullptr; // weekdays
    QTimeEdit* m_startTime = nullptr; // start
    QTimeEdit* m_endTime = nullptr; // end
    FloorTable m_immediateFloors;
    FloorTable m_timedFloors;
};
