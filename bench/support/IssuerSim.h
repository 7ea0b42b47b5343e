#pragma once
// liftcard-sim as the card issuer on a pseudo-terminal, at the line speed and device latency a
// benchmark measures against. LC_SIM_PROGRAM names the simulator (see the benchmark's CMake).

#include <QProcess>
#include <QString>

// Starts the simulator with the card of cardFile on the reader. The port it serves, or an empty
// text when it did not start.
inline QString startIssuerSim(QProcess& sim, const QString& cardFile, int baud, int latencyMs)
{
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(LC_SIM_PROGRAM),
        { QStringLiteral("issuer"), QStringLiteral("--card"), cardFile, QStringLiteral("--baud"),
            QString::number(baud), QStringLiteral("--latency"), QString::number(latencyMs) });
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000))
        return QString();
    return QString::fromUtf8(sim.readLine()).trimmed();
}
