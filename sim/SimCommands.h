#pragma once
// The simulators of liftcard-sim; each takes the arguments after its own name and returns the
// exit status.

#include <QStringList>

// liftcard-sim issuer [--card FILE | --no-card] [--uid HEX8] [--kind N] [--link PATH]
//                     [--baud N] [--latency MS] [--filler zero|random] [--stack DIR [--stack-delay MS]]
int runIssuerSimulator(const QStringList& args);
// liftcard-sim lanbus [--listen HOST:PORT] [--controllers N,N,...] [--latency MS]
int runLanbusSimulator(const QStringList& args);
// liftcard-sim controller --number N [--state FILE]: commands on stdin until quit or its end
int runControllerSimulator(const QStringList& args);
