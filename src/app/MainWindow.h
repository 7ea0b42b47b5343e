#pragma once
// The main window: nine tabs (the last, help, hidden) and the status bar. Each tab is its own
// widget class that owns its controls and their handlers.

#include <QHash>
#include <QMainWindow>

struct Session;
class ElevatorTab;
class FloorControlTab;
class HelpTab;
class IssueRecordTab;
class LocalSettingsTab;
class MainStatusBar;
class OwnerTab;
class PropertyTab;
class RegisterChanges;
class RideHistoryTab;
class QProgressBar;
class QTabWidget;
class ReadCardTab;
class RemoteTab;
class ServerLink;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum MainTab {
        ReadCardIndex = 0,
        LocalSettingsIndex = 1,
        ElevatorIndex = 2,
        OwnerIndex = 3,
        PropertyIndex = 4,
        FloorControlIndex = 5,
        RemoteIndex = 6,
        IssueRecordIndex = 7,
        RideHistoryIndex = 8,
        HelpIndex = 9,
    };

    static constexpr quint16 kLanBusPort = 1039;

    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString caption();

    // Checks the database against the schema and mends what is missing; shows what was mended
    // and what could not be. Runs at the program's start and when the window is created.
    // Returns false for a damaged file, which the program must not go on with.
    static bool checkDatabase(QWidget* parent);

    // Runs once, when the window is first shown.
    void prepareToShow();
    // Fills the local-settings controls and the status bar from the config row.
    void ShowSettings();
    void tabChanged(int index);
    // Reads the list of the tab again (F5, the tab shown, another workstation's change).
    void refreshList(int index);

    int LastPage() const;
    QString lanBusHost() const { return m_lanBusHost; }
    ServerLink* serverLink() const { return m_serverLink; }
    QProgressBar* progressBar() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createTabs();
    void watchIntegrity();
    // The automatic backup of the first start of a day, beside the running window.
    void startDailyBackup();
    // After a restore: the settings and every list read again from the new file.
    void reloadDatabase();
    void buildTabs();
    // The LAN bus link takes its address from here when it is wired to the window.
    void setLanBusAddress(const QString& host);
    // The register lists (issue records, elevators, owners, property cards) are filled here
    // once their registers are wired to the window, and again after a restore.
    void fillRegisterLists();
    // The elevator choosers of the other tabs follow the elevator list.
    void showElevatorNames(const QStringList& names);
    void addElevatorName(const QString& name);
    // An owner or property card read on the read-card tab opens in its edit dialog.
    void connectReadCard();
    void cardLinkBusyChanged(bool busy);
    bool autoChangeKeys() const;
    bool autoTopUp() const; // "自动充值" on the factory settings page
    // The community number as typed on the factory settings page (小区号).
    QString communityText() const;
    // The server link follows the stored address and the typed community number.
    void startServerLink(const QString& address);

    Session& m_session;
    QTabWidget* m_tabs = nullptr; // mpc
    MainStatusBar* m_statusBar = nullptr;
    ReadCardTab* m_readCard = nullptr;
    LocalSettingsTab* m_localSettings = nullptr;
    ElevatorTab* m_elevators = nullptr;
    OwnerTab* m_owners = nullptr;
    PropertyTab* m_properties = nullptr;
    FloorControlTab* m_floorControl = nullptr;
    RemoteTab* m_remote = nullptr;
    IssueRecordTab* m_issueRecords = nullptr;
    RideHistoryTab* m_rideHistory = nullptr;
    HelpTab* m_help = nullptr;
    bool m_shown = false;
    QString m_lanBusHost;
    ServerLink* m_serverLink = nullptr;
    // Another workstation's change to a register: its list is read again, once for a burst.
    void registerChanged(int tabIndex);
    RegisterChanges* m_changes = nullptr;
    QList<int> m_changedTabs;
    bool m_refreshOnTabShown = false; // from the first showing on
    // The register's change stamp each list was last read under; a list shown again is read
    // only when the stamp has moved on.
    QHash<int, QString> m_listStamps;
    bool listIsCurrent(int index) const;
    QString m_serverAddress; // the address the server link was last started with
};
