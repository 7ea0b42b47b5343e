#pragma once
// The serial line between the program and the card issuer model: bytes take 10 bits each at
// the baud rate in both directions, and a reply starts after the command frame has arrived
// plus the device's delay. The device answers one command at a time: a reply never starts
// before the previous one has left. Times are nanoseconds of a steady clock the caller gives.

#include "IssuerModel.h"

#include <QByteArray>
#include <QList>

class IssuerLine {
public:
    IssuerLine(IssuerModel& model, int baud);

    IssuerModel& model() { return m_model; }
    int baud() const { return m_baud; }
    qint64 byteNs() const;

    // Bytes the program sent at time now.
    void send(const QByteArray& bytes, qint64 now);
    // The reply bytes that have arrived by time now, taken off the line.
    QByteArray takeArrived(qint64 now);
    // When the n-th (1-based) of the bytes still on the line arrives; -1 when fewer are coming.
    qint64 arrivalOf(int n) const;
    // When the next byte arrives; -1 when none is coming.
    qint64 nextArrival() const { return arrivalOf(1); }

    // What crossed the line: bytes in both directions and the commands that were answered.
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesReplied() const { return m_bytesReplied; }
    int repliesStarted() const { return m_replies; }
    static qint64 steadyNow(); // nanoseconds of the steady clock

private:
    struct PendingByte {
        qint64 at;
        char byte;
    };

    IssuerModel& m_model;
    int m_baud;
    QList<PendingByte> m_pending; // in arrival order
    qint64 m_inboundFreeAt = 0; // when the line toward the device is free again
    qint64 m_outboundFreeAt = 0; // when the device has finished its last reply
    qint64 m_bytesSent = 0;
    qint64 m_bytesReplied = 0;
    int m_replies = 0;
};
