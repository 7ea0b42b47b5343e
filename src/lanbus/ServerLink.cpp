/*
 * Connects to a remote server over TCP and turns its messages into floor-action frames sent over
 * the LAN bus. ServerLink owns a thread; start creates a ServerLinkWorker, moves it onto that
 * thread and runs begin there, so the socket, retry timer and previous community are used only on
 * that thread. The typed community number is the one value shared with the caller's thread,
 * guarded by a mutex. Results come back through the worker's floorActionSent, forwarded to the
 * link's signal.
 */
#include "lanbus/ServerLink.h"

#include "lanbus/LanBusLink.h"
#include "lanbus/LanFrames.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kRequestByte = 33;
constexpr int kFloorByte = 34;
constexpr quint8 kController = 1;

std::optional<int> communityOf(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are dropped: " 42 " gives 42, while "70000" or "abc" gives none.
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 0xFFFF)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<ServerRequest> readServerMessage(const QByteArray& message)
{
    // A message needs at least 35 bytes for byte 34 to exist.
    if (message.size() <= kFloorByte)
        return std::nullopt;
    const char kind = message.at(kRequestByte);
    if (kind != 'S' && kind != 'A')
        return std::nullopt;
    return ServerRequest { kind == 'A', static_cast<quint8>(message.at(kFloorByte)) };
}

ServerLink::ServerLink(LanBusLink& lanBus, QObject* parent)
    : QObject(parent)
    , m_lanBus(lanBus)
{
    m_thread.setObjectName(QStringLiteral("ServerLink"));
}

ServerLink::~ServerLink()
{
    stop();
}

bool ServerLink::start(const QString& address)
{
    // Joins any running thread first, since QThread::start does nothing on a thread still running.
    stop();
    NetAddress parsed;
    if (!parseNetAddress(address, DefaultPort, &parsed))
        return false;
    // An empty address leaves the link stopped but counts as success.
    if (parsed.isEmpty())
        return true;
    auto* worker = new ServerLinkWorker(*this, m_lanBus, parsed);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, worker, &ServerLinkWorker::begin);
    // The worker is deleted once the loop ends; its socket and timer go with it as its children.
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &ServerLinkWorker::floorActionSent, this, &ServerLink::floorActionSent);
    m_thread.start();
    return true;
}

void ServerLink::stop()
{
    // A floor action under way stops waiting for the application's thread, which is this one.
    m_thread.requestInterruption();
    m_thread.quit();
    // Blocks until the worker's loop has returned, so the destructor never destroys a running
    // QThread.
    m_thread.wait();
}

void ServerLink::setCommunityNumber(const QString& text)
{
    QMutexLocker lock(&m_communityMutex);
    m_community = text;
}

QString ServerLink::communityNumber() const
{
    QMutexLocker lock(&m_communityMutex);
    return m_community;
}

ServerLinkWorker::ServerLinkWorker(ServerLink& link, LanBusLink& lanBus, const NetAddress& address)
    : m_link(link)
    , m_lanBus(lanBus)
    , m_address(address)
{
    m_socket = new QTcpSocket(this);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(ServerLink::RetryMs);
    connect(m_retry, &QTimer::timeout, this, &ServerLinkWorker::connectToServer);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerLinkWorker::messagesArrived);
    connect(m_socket, &QTcpSocket::disconnected, m_retry, qOverload<>(&QTimer::start));
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            m_retry->start();
    });
}

void ServerLinkWorker::begin()
{
    connectToServer();
}

void ServerLinkWorker::connectToServer()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_address.host, m_address.port);
}

void ServerLinkWorker::messagesArrived()
{
    while (m_socket->bytesAvailable() > 0) {
        // Each read of up to 500 bytes is one message, however the server's writes were split or
        // joined in transit.
        const QByteArray message = m_socket->read(ServerLink::MessageMaximum);
        if (const std::optional<ServerRequest> request = readServerMessage(message))
            handle(*request);
    }
}

void ServerLinkWorker::handle(const ServerRequest& request)
{
    // "S" follows the settings when they hold a community number, else keeps the previous
    // one; "A" keeps the previous one, or takes the settings' for a first request.
    std::optional<int> community = m_previousCommunity;
    const std::optional<int> typed = communityOf(m_link.communityNumber());
    // "S" uses a valid typed number, else keeps the previous one; "A" keeps the previous one and
    // takes the typed number only when there is none yet.
    if ((!request.usePreviousCommunity || !community) && typed)
        community = typed;
    if (!community)
        return; // no community to address
    m_previousCommunity = community;
    const LanFrame::Reply reply
        = m_lanBus.exchange(LanFrame::floorAction(quint16(*community), kController, request.floor));
    emit floorActionSent(*community, request.floor, reply.acceptedBy(kController));
}
