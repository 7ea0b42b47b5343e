#include "LanbusModel.h"

namespace {

constexpr quint8 kStart = 0xAA;
constexpr quint8 kEnd = 0xCC;

quint8 at(const QByteArray& bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

// The whole length of a request with this code; 0 for a code the module does not know.
int requestLength(quint8 code)
{
    switch (code) {
    case 0x54: // floor action
        return 9;
    case 0x53: // floor open
    case 0x55: // control state
        return 18;
    case 0x58: // owner update
        return 15;
    case 0x57: // clear recharge
        return 8;
    case 0x59: // set time
        return 16;
    default:
        return 0;
    }
}

// The longest request there is; a longer length byte cannot start a frame.
constexpr int kLongest = 18;

} // namespace

LanbusModel::LanbusModel(const QList<int>& controllers)
    : m_controllers(controllers)
{
}

void LanbusModel::injectFault(LanbusFault fault, int shortLength)
{
    m_fault = fault;
    m_shortLength = shortLength;
}

QList<QByteArray> LanbusModel::takeFrames(QByteArray& buffer)
{
    QList<QByteArray> frames;
    for (;;) {
        const int start = buffer.indexOf(char(kStart));
        if (start < 0) {
            buffer.clear();
            break;
        }
        buffer.remove(0, start);
        if (buffer.size() < 2)
            break;
        const int length = at(buffer, 1) + 2;
        if (length < 8 || length > kLongest) {
            // Not a frame: look for the next start byte.
            frames.append(buffer.left(2));
            buffer.remove(0, 1);
            continue;
        }
        if (buffer.size() < length)
            break;
        frames.append(buffer.left(length));
        buffer.remove(0, length);
    }
    return frames;
}

bool LanbusModel::isWellFormed(const QByteArray& frame)
{
    if (frame.size() < 8 || at(frame, 0) != kStart || at(frame, frame.size() - 1) != kEnd)
        return false;
    if (at(frame, 1) + 2 != frame.size() || requestLength(at(frame, 2)) != frame.size())
        return false;
    quint8 sum = 0;
    for (int i = 1; i <= frame.size() - 2; ++i)
        sum = quint8(sum + at(frame, i));
    return sum == 0;
}

std::optional<QByteArray> LanbusModel::answer(const QByteArray& frame)
{
    if (!isWellFormed(frame))
        return std::nullopt;
    const int controller = at(frame, 5);
    if (!m_controllers.isEmpty() && !m_controllers.contains(controller))
        return std::nullopt;
    const LanbusFault fault = m_fault;
    m_fault = LanbusFault::None;
    if (fault == LanbusFault::Silent)
        return std::nullopt;

    QByteArray reply = frame.left(6);
    reply[1] = char(7);
    reply.append(char(fault == LanbusFault::Refuse ? 1 : 0));
    quint8 sum = 0;
    for (int i = 1; i < reply.size(); ++i)
        sum = quint8(sum + at(reply, i));
    reply.append(char(quint8(-sum)));
    reply.append(char(kEnd));
    if (fault == LanbusFault::Short)
        reply.truncate(m_shortLength);
    return reply;
}

QString LanbusModel::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
