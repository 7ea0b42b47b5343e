#include "lanbus/LanBusLink.h"

#include "lanbus/LanBusWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>

#include <optional>

namespace {

LanBusLink* g_shared = nullptr;

void deleteShared()
{
    delete g_shared;
    g_shared = nullptr;
}

bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

LanBusLink::LanBusLink(int replyBoundMs)
{
    m_thread.setObjectName(QStringLiteral("LanBusLink"));
    m_worker = new LanBusWorker(replyBoundMs);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LanBusLink::~LanBusLink()
{
    m_thread.quit();
    m_thread.wait();
}

LanBusLink& LanBusLink::shared()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!g_shared) {
        g_shared = new LanBusLink;
        // Stopped with the application, before the objects its thread uses go away.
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
    const bool keepPainting = onApplicationThread();
    std::optional<QEventLoop> loop;
    if (keepPainting) {
        loop.emplace();
        exchange->waitingLoop = &*loop;
    }
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, exchange] { worker->enqueue(exchange); }, Qt::QueuedConnection);

    QMutexLocker lock(&exchange->mutex);
    while (!exchange->done) {
        if (keepPainting) {
            lock.unlock();
            loop->exec(QEventLoop::ExcludeUserInputEvents);
            lock.relock();
        } else {
            exchange->finished.wait(&exchange->mutex);
        }
    }
    return exchange->reply;
}
