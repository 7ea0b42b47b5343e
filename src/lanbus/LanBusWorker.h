#pragma once
// The connection and the queue of exchanges of a LanBusLink, on the application's thread.

#include "lanbus/LanBusAddress.h"
#include "lanbus/LanFrames.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QWaitCondition>

#include <memory>

class QEventLoop;
class QTcpSocket;
class QTimer;

// One exchange: the caller's frame and, once done, the reply.
struct LanExchange {
    QByteArray frame;
    QMutex mutex;
    QWaitCondition finished;
    bool done = false;
    bool abandoned = false; // the caller stopped waiting; not sent if it has not gone out yet
    LanFrame::Reply reply;
    QEventLoop* waitingLoop = nullptr; // the loop of a caller on the link's thread, quit when done
};

class LanBusWorker : public QObject {
    Q_OBJECT

public:
    explicit LanBusWorker(int replyBoundMs);
    ~LanBusWorker() override;

    // Both run on the worker's thread.
    void setAddress(const NetAddress& address);
    void enqueue(const std::shared_ptr<LanExchange>& exchange);

private:
    void startNext();
    void abortConnection();
    void send();
    void connected();
    void bytesArrived();
    void connectionLost();
    void finish(const LanFrame::Reply& reply);

    QTcpSocket* m_socket = nullptr;
    QTimer* m_connectTimer = nullptr;
    QTimer* m_replyTimer = nullptr;
    NetAddress m_address;
    QQueue<std::shared_ptr<LanExchange>> m_queue;
    std::shared_ptr<LanExchange> m_current;
    bool m_sent = false; // the current frame went out; bytes now belong to its reply
    QByteArray m_reply;
};
