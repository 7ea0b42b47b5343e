#pragma once
// Starting a simulator a benchmark measures against. LC_SIM_PROGRAM names liftcard-sim (see the
// benchmark's CMake).

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts liftcard-sim with the arguments. The first line it prints (the port or address it
// serves), or an empty text when it did not start.
inline QString startSim(QProcess& sim, const QStringList& arguments)
{
    sim.start(QStringLiteral(LC_SIM_PROGRAM), arguments);
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000))
        return QString();
    return QString::fromUtf8(sim.readLine()).trimmed();
}
