#pragma once
// The dialog "黑名单": for one elevator, its active owners and its blacklisted owners side by
// side. Adding or removing ticked owners writes the elevator's blacklist card; the owners'
// flags follow only once the card was written. The dialog closes after either button.

#include "app/TabContext.h"
#include "registers/Blacklist.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class BlacklistDialog : public QDialog {
    Q_OBJECT

public:
    explicit BlacklistDialog(const TabContext& context, QWidget* parent = nullptr);

    // Empties the three lists and fills the elevator list.
    void prepareToShow();
    void selectElevator(); // KZQList: both owner lists of the selected elevator
    void refresh(); // refreshhmdKZQ: the user list again
    void search(); // spSkinButton17
    void addToBlacklist(); // spSkinButton40 "加入黑名单"
    void removeFromBlacklist(); // spSkinButton41 "移出黑名单"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The elevator row the operator selected; nullptr when none is.
    QTreeWidgetItem* selectedElevator() const;
    // The selected elevator; false with "请选选择一部电梯!" shown when none is.
    bool chosenElevator(Elevator* elevator);
    // Writes the blacklist card; settle(written) puts the lists right before the result is shown.
    void writeCard(const Blacklist::CardJob& job, const std::function<void(bool written)>& settle);
    void fillOwners(QTreeWidget* list, const QVector<Blacklist::Entry>& entries);
    QTreeWidgetItem* appendOwner(QTreeWidget* list, const Blacklist::Entry& entry);
    QVector<Blacklist::Entry> entries(QTreeWidget* list, bool tickedOnly) const;
    void sortOwners(QTreeWidget* list, int column);

    TabContext m_context;
    QTreeWidget* m_elevators = nullptr; // KZQList
    QVector<Elevator> m_listed; // the elevators of m_elevators, in its order
    QTreeWidget* m_users = nullptr; // KZQBMDlist
    QTreeWidget* m_blacklist = nullptr; // KZQHMDlist
    QComboBox* m_searchField = nullptr; // HMDSearchtj
    QLineEdit* m_searchText = nullptr; // HMDSearchCon
};
