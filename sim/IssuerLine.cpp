#include "IssuerLine.h"

#include <chrono>

IssuerLine::IssuerLine(IssuerModel& model, int baud)
    : m_model(model)
    , m_baud(baud > 0 ? baud : 9600)
{
}

qint64 IssuerLine::byteNs() const
{
    return 10LL * 1000000000LL / m_baud; // start bit, 8 data bits, stop bit
}

qint64 IssuerLine::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void IssuerLine::send(const QByteArray& bytes, qint64 now)
{
    qint64 at = std::max(now, m_inboundFreeAt);
    for (char c : bytes) {
        at += byteNs(); // the byte has fully arrived at the device
        ++m_bytesSent;
        const QList<IssuerReply> replies = m_model.receive(QByteArray(1, c));
        for (const IssuerReply& reply : replies) {
            qint64 t = std::max(at + reply.delayMs * 1000000LL, m_outboundFreeAt);
            for (char r : reply.bytes) {
                t += byteNs();
                m_pending.append({ t, r });
            }
            m_outboundFreeAt = t;
            m_bytesReplied += reply.bytes.size();
            ++m_replies;
        }
    }
    m_inboundFreeAt = at;
}

QByteArray IssuerLine::takeArrived(qint64 now)
{
    QByteArray arrived;
    int n = 0;
    while (n < m_pending.size() && m_pending[n].at <= now)
        arrived += m_pending[n++].byte;
    m_pending.remove(0, n);
    return arrived;
}

qint64 IssuerLine::arrivalOf(int n) const
{
    return n >= 1 && n <= m_pending.size() ? m_pending[n - 1].at : -1;
}
