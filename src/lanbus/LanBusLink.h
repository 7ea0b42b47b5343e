#pragma once
// The link to the controllers' network module: one TCP connection and one exchange at a time
// for the whole process.
//
// An exchange sends one request frame and waits for the reply. Callers on any thread queue
// their exchanges; a second caller waits its turn and is never interleaved with the first.
// The connection belongs to the application's thread (the window's): an exchange started there
// waits in a local event loop that keeps painting but holds user input back; other threads hand
// their exchange over and block until it is done, so the application's thread must keep running
// its events meanwhile.
//
//     const LanFrame::Reply reply = LanBusLink::shared().exchange(LanFrame::clearRecharge(1, 2));
//     if (reply.acceptedBy(2)) ...

#include "lanbus/LanFrames.h"

#include <QMutex>
#include <QString>

#include <memory>

class LanBusWorker;

class LanBusLink {
public:
    static constexpr quint16 DefaultPort = 1039;
    // The reply bound: 201 ticks of 16 ms.
    static constexpr int ReplyBoundMs = 201 * 16;
    // A command that finds the link down tries once to connect, for at most this long.
    static constexpr int ConnectBoundMs = 1000;

    // Made on any thread; the connection moves to the application's thread. Destroyed on that
    // thread.
    explicit LanBusLink(int replyBoundMs = ReplyBoundMs);
    ~LanBusLink();
    LanBusLink(const LanBusLink&) = delete;
    LanBusLink& operator=(const LanBusLink&) = delete;

    // The link of the process, shared by the windows, the server link and the command line.
    static LanBusLink& shared();

    // Sets the network module's address ("HOST" or "HOST:PORT", port 1039 by default) and starts
    // connecting in the background; an exchange under way ends without a reply. An empty or
    // malformed address leaves the link down (returns false for a malformed one). Any thread.
    bool setAddress(const QString& address);
    QString address() const;

    // Sends the frame and waits for the reply, at most ConnectBoundMs for a connection and then
    // the reply bound. A link that cannot be connected, a reply that does not come in time and
    // a lost connection all give NoReply. Any thread; a caller on another thread whose
    // interruption is requested (QThread::requestInterruption) stops waiting with NoReply.
    LanFrame::Reply exchange(const QByteArray& frame);

private:
    mutable QMutex m_addressMutex;
    QString m_address;
    LanBusWorker* m_worker = nullptr; // lives on the application's thread
};
