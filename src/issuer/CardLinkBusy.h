#pragma once
// One card transaction at a time. While a transaction runs the window keeps painting, so a
// second command could be started from it; every card-issuer command holds this guard for
// its whole run, and a command that cannot take it fails at once without touching the port.
//
//     CardLinkBusy busy;
//     if (!busy.acquired())
//         return ...;   // another card command is running
//
// Windows disable their card and LAN bus buttons while CardLinkBusy::isBusy(), following
// CardLinkBusy::notifier()'s busyChanged signal.

#include <QObject>

class CardLinkBusyNotifier : public QObject {
    Q_OBJECT
signals:
    void busyChanged(bool busy);
};

class CardLinkBusy {
public:
    CardLinkBusy(); // takes the flag when it is free
    ~CardLinkBusy(); // gives it back when this guard took it
    CardLinkBusy(const CardLinkBusy&) = delete;
    CardLinkBusy& operator=(const CardLinkBusy&) = delete;

    bool acquired() const { return m_acquired; }
    static bool isBusy();
    // Emits busyChanged(true) when a guard takes the flag and busyChanged(false) when it is
    // given back; lives for the whole process.
    static CardLinkBusyNotifier* notifier();

private:
    bool m_acquired = false;
};
