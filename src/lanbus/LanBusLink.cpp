#include "lanbus/LanBusLink.h"

#include "lanbus/LanBusWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QThread>

#include <optional>

namespace {

LanBusLink* g_shared = nullptr;

// How often a caller on another thread looks whether its thread is being stopped.
constexpr int kInterruptionCheckMs = 50;

void deleteShared()
{
    delete g_shared;
    g_shared = nullptr;
}

} // namespace

LanBusLink::LanBusLink(int replyBoundMs)
    : m_worker(new LanBusWorker(replyBoundMs))
{
    if (const QCoreApplication* app = QCoreApplication::instance())
        m_worker->moveToThread(app->thread());
}

LanBusLink::~LanBusLink()
{
    delete m_worker;
}

LanBusLink& LanBusLink::shared()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!g_shared) {
        g_shared = new LanBusLink;
        // Destroyed with the application object, on its thread.
        qAddPostRoutine(deleteShared);
    }
    return *g_shared;
}

bool LanBusLink::setAddress(const QString& address)
{
    NetAddress parsed;
    const bool valid = parseNetAddress(address, DefaultPort, &parsed);
    {
        QMutexLocker lock(&m_addressMutex);
        m_address = valid ? address.trimmed() : QString();
    }
    // Directly on the link's thread, so that an exchange right after goes to the new address.
    if (m_worker->thread() == QThread::currentThread())
        m_worker->setAddress(parsed);
    else
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, parsed] { worker->setAddress(parsed); }, Qt::QueuedConnection);
    return valid;
}

QString LanBusLink::address() const
{
    QMutexLocker lock(&m_addressMutex);
    return m_address;
}

LanFrame::Reply LanBusLink::exchange(const QByteArray& frame)
{
    auto exchange = std::make_shared<LanExchange>();
    exchange->frame = frame;
    const bool onLinkThread = m_worker->thread() == QThread::currentThread();
    std::optional<QEventLoop> loop;
    if (onLinkThread) {
        loop.emplace();
        exchange->waitingLoop = &*loop;
        m_worker->enqueue(exchange);
    } else {
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, exchange] { worker->enqueue(exchange); }, Qt::QueuedConnection);
    }

    QMutexLocker lock(&exchange->mutex);
    while (!exchange->done) {
        if (onLinkThread) {
            lock.unlock();
            loop->exec(QEventLoop::ExcludeUserInputEvents);
            lock.relock();
        } else if (QThread::currentThread()->isInterruptionRequested()) {
            // The calling thread is being stopped: it cannot wait for the application's thread.
            exchange->abandoned = true;
            return LanFrame::Reply();
        } else {
            exchange->finished.wait(&exchange->mutex, kInterruptionCheckMs);
        }
    }
    return exchange->reply;
}
