#pragma once
// liftcard-sim as the card issuer for the tests that go through a real pseudo-terminal.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

// Starts the simulator with the card of cardFile (UID uid, as 8 hex digits) on its reader, its
// terminal reached through the link at linkPath and answering after 2 ms; options are passed on
// as they are. The terminal it serves, or an empty text when it did not start within 10 s.
inline QString startIssuerSim(QProcess& sim, const QString& cardFile, const QString& uid,
    const QString& linkPath, const QStringList& options = {})
{
    sim.start(QStringLiteral(LC_BINARY_DIR "/sim/liftcard-sim"),
        QStringList { QStringLiteral("issuer"), QStringLiteral("--card"), cardFile, QStringLiteral("--uid"),
            uid, QStringLiteral("--link"), linkPath, QStringLiteral("--latency"), QStringLiteral("2") }
            + options);
    if (!sim.waitForStarted(10000))
        return QString();
    const QDeadlineTimer deadline(10000);
    while (!sim.canReadLine())
        if (!sim.waitForReadyRead(int(deadline.remainingTime())))
            return QString();
    return QString::fromUtf8(sim.readLine()).trimmed();
}
