#pragma once
// The server link's address on the local settings: an edit and its save button. An empty
// address turns the server link off.

#include <QWidget>

struct LocalSettings;
class QLineEdit;

class ServerAddressPanel : public QWidget {
    Q_OBJECT

public:
    explicit ServerAddressPanel(QWidget* parent = nullptr);

    void showSettings(const LocalSettings& settings);
    void saveAddress();

signals:
    void serverAddressSaved(const QString& address);

private:
    QLineEdit* m_address = nullptr; // serverAddressEdit
};
