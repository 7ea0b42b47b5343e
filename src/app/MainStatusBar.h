#pragma once
// The status bar of the main window: login user, progress of card transactions, the card
// issuer's port, the LAN bus address.

#include <QStatusBar>

struct Session;
struct Tiniinfo;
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
    void showSettings(const Tiniinfo& settings);

    void COMEdit2Change(); // the operator picked or typed a port
    void spSkinButton12Click(); // save the LAN bus address
    void spSkinButton51Click(); // scan the serial ports

signals:
    void lanBusAddressSaved(const QString& address);

private:
    void offerPorts(const QStringList& ports, const QString& chosen);
    bool savePort(const QString& port);

    QLabel* m_loginUser = nullptr; // loginuserp1
    QProgressBar* m_progress = nullptr; // ProgressBar1
    QComboBox* m_port = nullptr; // COMEdit2
    QLineEdit* m_lanBus = nullptr; // spSkinEdit16
    QString m_savedPort;
};
