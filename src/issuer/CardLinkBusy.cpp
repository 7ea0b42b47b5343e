#include "issuer/CardLinkBusy.h"

#include <atomic>

namespace {
std::atomic<bool> g_busy { false };
} // namespace

CardLinkBusy::CardLinkBusy()
{
    bool expected = false;
    m_acquired = g_busy.compare_exchange_strong(expected, true);
    if (m_acquired)
        emit notifier()->busyChanged(true);
}

CardLinkBusy::~CardLinkBusy()
{
    if (!m_acquired)
        return;
    g_busy = false;
    emit notifier()->busyChanged(false);
}

bool CardLinkBusy::isBusy()
{
    return g_busy;
}

CardLinkBusyNotifier* CardLinkBusy::notifier()
{
    static CardLinkBusyNotifier instance;
    return &instance;
}
