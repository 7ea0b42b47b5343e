/*
 * Splits host and optional port; *address is written only on success, so a failure leaves it
 * untouched.
 */
#include "lanbus/LanBusAddress.h"

bool parseNetAddress(const QString& text, quint16 defaultPort, NetAddress* address, bool allowZero)
{
    const QString trimmed = text.trimmed();
    NetAddress parsed;
    parsed.port = defaultPort;
    const int colon = trimmed.lastIndexOf(QLatin1Char(':'));
    // One colon separates the port; an IPv6 address has several and no port.
    if (colon >= 0 && trimmed.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint port = trimmed.mid(colon + 1).toUInt(&ok);
        if (!ok || port > 65535 || (port == 0 && !allowZero))
            return false;
        parsed.port = static_cast<quint16>(port);
        parsed.host = trimmed.left(colon).trimmed();
        if (parsed.host.isEmpty())
            return false;
    } else {
        parsed.host = trimmed;
    }
    *address = parsed;
    return true;
}
