#pragma once
// liftcard-sim as the card issuer on a pseudo-terminal, with the system's serial ports counting
// what crosses the line.

#include "LineCount.h"
#include "SimProcess.h"
#include "issuer/SerialPort.h"

#include <QProcess>
#include <QString>
#include <QTextStream>

#include <memory>

// The card issuer simulator at a line speed and device latency. While it runs, every serial port
// the system opens counts what crosses the line into *counting; it is told to quit and the
// system's own ports come back when it goes.
class IssuerSim {
public:
    IssuerSim(int baud, int latencyMs)
        : m_baud(baud)
        , m_latencyMs(latencyMs)
    {
    }
    ~IssuerSim()
    {
        setSerialPortFactory({});
        if (m_sim.state() == QProcess::NotRunning)
            return;
        m_sim.write("quit\n");
        m_sim.waitForFinished(5000);
    }

    // Starts it with the card of cardFile on the reader. The port it serves, or an empty text
    // (said on standard error) when it did not start.
    QString start(const QString& cardFile)
    {
        return start(QStringList { QStringLiteral("--card"), cardFile });
    }
    // The same with the cards the arguments give ("--stack", DIR).
    QString start(const QStringList& cardArguments)
    {
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString port = startSim(m_sim,
            QStringList { QStringLiteral("issuer"), QStringLiteral("--baud"), QString::number(m_baud),
                QStringLiteral("--latency"), QString::number(m_latencyMs) }
                + cardArguments);
        if (port.isEmpty()) {
            QTextStream(stderr) << "无法启动 liftcard-sim\n";
            return port;
        }
        setSerialPortFactory([this] { return std::make_unique<CountingPort>(*counting); });
        return port;
    }

    QProcess& process() { return m_sim; }

    // Wall time over the time the line itself needed for what the count holds.
    double wallOverLine(qint64 wallNs, const LineCount& count) const
    {
        return wallNs / 1e9 / count.lineSeconds(m_baud, m_latencyMs);
    }

    LineCount line;
    LineCount* counting = &line; // a benchmark keeping several counts points this at each in turn

private:
    int m_baud;
    int m_latencyMs;
    QProcess m_sim;
};
