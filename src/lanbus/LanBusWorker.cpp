#include "lanbus/LanBusWorker.h"

#include "lanbus/LanBusLink.h"

#include <QEventLoop>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>

namespace {

void complete(LanExchange& exchange, const LanFrame::Reply& reply)
{
    QMutexLocker lock(&exchange.mutex);
    exchange.reply = reply;
    exchange.done = true;
    // The waiting loop runs on this thread; a loop not yet running sees done and does not start.
    if (exchange.waitingLoop)
        exchange.waitingLoop->quit();
    exchange.finished.wakeAll();
}

} // namespace

LanBusWorker::LanBusWorker(int replyBoundMs)
{
    m_socket = new QTcpSocket(this);
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(LanBusLink::ConnectBoundMs);
    m_replyTimer = new QTimer(this);
    m_replyTimer->setSingleShot(true);
    m_replyTimer->setTimerType(Qt::PreciseTimer);
    m_replyTimer->setInterval(replyBoundMs);

    connect(m_socket, &QTcpSocket::connected, this, &LanBusWorker::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &LanBusWorker::bytesArrived);
    connect(m_socket, &QTcpSocket::disconnected, this, &LanBusWorker::connectionLost);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            connectionLost();
    });
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_current || m_sent)
            return;
        abortConnection();
        finish(LanFrame::Reply());
    });
    connect(m_replyTimer, &QTimer::timeout, this, [this] { finish(LanFrame::Reply()); });
}

LanBusWorker::~LanBusWorker()
{
    // Nobody may be left waiting for a link that is gone.
    if (m_current)
        complete(*m_current, LanFrame::Reply());
    for (const auto& exchange : std::as_const(m_queue))
        complete(*exchange, LanFrame::Reply());
}

void LanBusWorker::setAddress(const NetAddress& address)
{
    m_address = address;
    abortConnection();
    if (!m_address.isEmpty())
        m_socket->connectToHost(m_address.host, m_address.port);
    if (m_current)
        finish(LanFrame::Reply());
}

void LanBusWorker::abortConnection()
{
    // Quietly: the caller decides what becomes of the exchange under way.
    const QSignalBlocker quiet(m_socket);
    m_socket->abort();
}

void LanBusWorker::enqueue(const std::shared_ptr<LanExchange>& exchange)
{
    m_queue.enqueue(exchange);
    startNext();
}

void LanBusWorker::startNext()
{
    if (m_current)
        return; // one exchange at a time
    while (!m_current && !m_queue.isEmpty()) {
        m_current = m_queue.dequeue();
        QMutexLocker lock(&m_current->mutex);
        if (m_current->abandoned)
            m_current.reset();
    }
    if (!m_current)
        return;
    m_sent = false;
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        send();
        return;
    case QAbstractSocket::UnconnectedState:
        if (m_address.isEmpty()) {
            finish(LanFrame::Reply());
            return;
        }
        m_socket->connectToHost(m_address.host, m_address.port);
        break;
    default: // a connection being made (at start or after the address was saved)
        break;
    }
    if (m_current) // the attempt may already have failed
        m_connectTimer->start();
}

void LanBusWorker::send()
{
    m_connectTimer->stop();
    m_reply.clear();
    if (m_socket->bytesAvailable() > 0)
        m_socket->readAll(); // whatever came late for an earlier exchange
    // Out now, in one write, rather than on the next pass of the event loop.
    if (m_socket->write(m_current->frame) != m_current->frame.size() || !m_socket->flush()) {
        finish(LanFrame::Reply());
        return;
    }
    m_sent = true;
    m_replyTimer->start();
}

void LanBusWorker::connected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_current && !m_sent)
        send();
}

void LanBusWorker::bytesArrived()
{
    const QByteArray bytes = m_socket->readAll();
    if (!m_current || !m_sent)
        return; // nobody asked
    m_reply += bytes;
    if (m_reply.size() >= LanFrame::ReplyMinimum)
        finish(LanFrame::readReply(m_reply));
}

void LanBusWorker::connectionLost()
{
    // Noticed here; the next command connects again.
    if (m_current)
        finish(LanFrame::Reply());
}

void LanBusWorker::finish(const LanFrame::Reply& reply)
{
    m_connectTimer->stop();
    m_replyTimer->stop();
    const std::shared_ptr<LanExchange> done = std::move(m_current);
    m_current.reset();
    m_sent = false;
    m_reply.clear();
    if (done)
        complete(*done, reply);
    // Later, so that a socket still reporting its loss has settled first.
    QMetaObject::invokeMethod(this, &LanBusWorker::startNext, Qt::QueuedConnection);
}
