#pragma once
// The status bar of the main window: login user, progress of card transactions, the card
// issuer's port, the LAN bus address.

#include <QStatusBar>

struct Session;
struct LocalSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

class MainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    QProgressBar* progressBar() const { return m_progress; }
    QString lanBusAddress() const;

    void showLoginUser(const QString& name);
    // Where the database is: its file, or the server and the database on it.
    void showDatabase(const QString& location);
    void showSettings(const LocalSettings& settings);
    // While a LAN bus exchange waits for its reply: the progress bar runs without an end and
    // the text stands in the free panel; endWaiting() puts both back.
    void showWaiting(const QString& text);
    void endWaiting();

    void portChosen(); // the operator picked or typed a port
    void saveLanBusAddress(); // save the LAN bus address
    void scanPorts(); // scan the serial ports

signals:
    void lanBusAddressSaved(const QString& address);

private:
    void offerPorts(const QStringList& ports, const QString& chosen);
    bool savePort(const QString& port);

    QLabel* m_loginUser = nullptr; // loginuserp1
    QLabel* m_freePanel = nullptr; // StatusPanel2
    QLabel* m_database = nullptr;
    QProgressBar* m_progress = nullptr; // ProgressBar1
    QComboBox* m_port = nullptr; // COMEdit2
    QLineEdit* m_lanBus = nullptr; // spSkinEdit16
    QString m_savedPort;
};
