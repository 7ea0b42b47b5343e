/*
 * Accepts TCP connections, keeps a byte buffer per socket, and cuts that buffer into frames with
 * LanbusModel::takeFrames. Each frame goes to the one shared model for its answer. Received frames
 * are logged and announced through log(). Replies go back on the socket they came from, at once or
 * after m_latencyMs, and are appended to the log without a signal. A socket's buffer lives from
 * accept() until its disconnected signal, which also schedules the socket for deletion.
 */
#include "LanbusServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

LanbusServer::LanbusServer(const QList<int>& controllers, int latencyMs, QObject* parent)
    : QObject(parent)
    , m_model(controllers)
    , m_latencyMs(latencyMs)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &LanbusServer::accept);
}

bool LanbusServer::listen(const QString& host, quint16 port, QString* error)
{
    QHostAddress address;
    // QHostAddress parses only numeric IPv4 or IPv6 addresses, so a host name such as localhost is
    // refused here.
    if (!address.setAddress(host)) {
        if (error)
            *error = QStringLiteral("无效的监听地址 %1").arg(host);
        return false;
    }
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = QStringLiteral("无法监听 %1:%2：%3").arg(host).arg(port).arg(m_server->errorString());
    return false;
}

QString LanbusServer::address() const
{
    return QStringLiteral("%1:%2").arg(m_server->serverAddress().toString()).arg(m_server->serverPort());
}

quint16 LanbusServer::port() const
{
    return m_server->serverPort();
}

void LanbusServer::dropConnections()
{
    // The keys are copied first because abort() can emit disconnected, and that handler removes
    // the socket from m_buffers.
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

QStringList LanbusServer::takeLog()
{
    QStringList out;
    // Swapping hands back the collected lines and leaves m_log empty in one step.
    out.swap(m_log);
    return out;
}

void LanbusServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Turns off the Nagle delay, so each short reply frame leaves as soon as it is written.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LanbusServer::received(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (const QByteArray& frame : LanbusModel::takeFrames(buffer)) {
        const bool wellFormed = LanbusModel::isWellFormed(frame);
        log((wellFormed ? QString() : QStringLiteral("ignored: ")) + LanbusModel::hex(frame));
        const std::optional<QByteArray> reply = m_model.answer(frame);
        if (!reply)
            continue;
        // The socket is held through a QPointer, so a reply that falls due after the peer left and
        // the socket was deleted is dropped by the check below.
        auto send = [this, socket = QPointer<QTcpSocket>(socket), bytes = *reply] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            m_log.append(QStringLiteral("-> ") + LanbusModel::hex(bytes));
            socket->write(bytes);
            socket->flush();
        };
        if (m_latencyMs > 0)
            QTimer::singleShot(m_latencyMs, Qt::PreciseTimer, this, send);
        else
            send();
    }
}

void LanbusServer::log(const QString& line)
{
    m_log.append(line);
    emit logged(line);
}
