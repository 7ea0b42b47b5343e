#pragma once
// A network address as the settings and the command line give it: "HOST" or "HOST:PORT".

#include <QString>

struct NetAddress {
    QString host;
    quint16 port = 0;
    bool isEmpty() const { return host.isEmpty(); }
};

// Splits "HOST[:PORT]" (surrounding blanks ignored); without a port the default is used. An
// empty text gives an empty address. Returns false when the port is not a number from 1 to
// 65535 (or 0 when allowZero).
bool parseNetAddress(const QString& text, quint16 defaultPort, NetAddress* address, bool allowZero = false);
