#pragma once
// The server link: a connection to a remote server whose messages ask for floor actions,
// which are passed on to the controllers through the LAN bus link. It runs on its own thread
// and only while an address is configured.
//
// A message is what one read brings (at most 500 bytes). Byte 33 "S" asks for a floor action
// in the community typed in the settings, "A" in the community of the previous request; byte
// 34 is the floor; controller 1 is asked. Shorter messages and other requests are ignored.

#include "lanbus/LanBusAddress.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <optional>

class LanBusLink;
class QTcpSocket;
class QTimer;
class ServerLinkWorker;

// A floor action asked for by one server message.
struct ServerRequest {
    bool usePreviousCommunity = false; // "A"; "S" takes the community of the settings
    quint8 floor = 0;
};
// The request a message carries, if any.
std::optional<ServerRequest> readServerMessage(const QByteArray& message);

class ServerLink : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 12345;
    static constexpr int MessageMaximum = 500;
    // After a failed or lost connection the link tries again this much later.
    static constexpr int RetryMs = 5000;

    explicit ServerLink(LanBusLink& lanBus, QObject* parent = nullptr);
    ~ServerLink() override;

    // Connects to the server at "HOST[:PORT]" (port 12345 by default), replacing any earlier
    // connection; an empty address stops the link. Returns false (and stops) for a malformed
    // address.
    bool start(const QString& address);
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }

    // The community number typed in the settings; read when an "S" request comes. Any thread.
    void setCommunityNumber(const QString& text);
    QString communityNumber() const;

signals:
    // A floor action was sent for a request: the community and floor it went to and whether
    // the controller accepted it.
    void floorActionSent(int community, int floor, bool accepted);

private:
    LanBusLink& m_lanBus;
    mutable QMutex m_communityMutex;
    QString m_community;
    QThread m_thread;
};

// The receive loop of a ServerLink, on the link's thread.
class ServerLinkWorker : public QObject {
    Q_OBJECT

public:
    ServerLinkWorker(ServerLink& link, LanBusLink& lanBus, const NetAddress& address);

    void begin();

signals:
    void floorActionSent(int community, int floor, bool accepted);

private:
    void connectToServer();
    void messagesArrived();
    void handle(const ServerRequest& request);

    ServerLink& m_link;
    LanBusLink& m_lanBus;
    NetAddress m_address;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_retry = nullptr;
    std::optional<int> m_previousCommunity;
};
