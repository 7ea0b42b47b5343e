#pragma once
// The card issuer as a device model: frame bytes in, reply bytes and their delay out. No I/O
// and no clock: the pseudo-terminal server and the in-process port put it on a line.
//
// The device fixes only what the frame tables fix: the echo at reply byte 2, the status at byte
// 3, and on success the UID and kind of the request (bytes 4-7, 8) and the data of the read
// (bytes 5-52). Every other byte (start mark, length, reply byte 4 of a read, the bytes after
// the status of a write or key change, check bytes, end marks) is the device's own and carries
// the filler. Replies have a fixed length per command, failures included, and end where the
// program stops waiting: probe 9, request 11, load key 6, key change 11, read 53, write 6.

#include "SimCard.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

enum class IssuerFault {
    None,
    Silent, // the command is ignored: no reply
    Short, // the reply is cut to N bytes
    Echo, // the reply echoes a wrong command code
    Status, // the command is refused with a non-zero status
    Garbage, // the reply is noise of the usual length
    Late, // the reply comes after every command's time bound
};

// What the reply bytes the device owns carry.
enum class ReplyFiller {
    Zero, // 00 bytes
    Random, // a fresh random byte each
};

struct IssuerReply {
    quint8 code = 0;
    QByteArray bytes;
    int delayMs = 0; // from the end of the command frame to the first reply byte
};

class IssuerModel {
public:
    // Status bytes of the replies.
    static constexpr quint8 kOk = 0x00;
    static constexpr quint8 kNoCard = 0x01;
    static constexpr quint8 kKeyMismatch = 0x02;
    static constexpr quint8 kNoSuchSector = 0x03;
    static constexpr quint8 kKeyChangeRefused = 0x04;
    static constexpr quint8 kBadFrame = 0xFE;
    static constexpr quint8 kFaultStatus = 0xEE;
    // A late reply comes this long after the device latency: later than the longest bound.
    static constexpr int kLateMs = 1000;

    void setLatencyMs(int ms) { m_latencyMs = ms; }
    int latencyMs() const { return m_latencyMs; }
    void setFiller(ReplyFiller filler) { m_filler = filler; }
    ReplyFiller filler() const { return m_filler; }

    void placeCard(const SimCard& card) { m_card = card; }
    void removeCard() { m_card.reset(); }
    bool hasCard() const { return m_card.has_value(); }
    const SimCard& card() const { return *m_card; }
    // Called after every change to the card on the reader (key change, sector write).
    void setCardChangedHandler(std::function<void(const SimCard&)> handler)
    {
        m_cardChanged = std::move(handler);
    }

    // The next `times` commands that get a reply (of command code onlyCode, or any when 0) get
    // the fault; shortLength is the byte count of a Short reply.
    void injectFault(IssuerFault fault, int shortLength = 0, quint8 onlyCode = 0, int times = 1);

    // Takes bytes from the line; returns the replies of the frames they complete.
    QList<IssuerReply> receive(const QByteArray& bytes);

    // How many frames of each code were received.
    int framesReceived(quint8 code) const;

private:
    struct PendingFault {
        IssuerFault fault = IssuerFault::None;
        int shortLength = 0;
        quint8 onlyCode = 0;
        int times = 0;
    };

    std::optional<IssuerReply> handleFrame(const QByteArray& frame);
    QByteArray fillerBytes(int count) const;
    quint8 execute(quint8 code, const QByteArray& frame, QByteArray& data);
    quint8 changeKey(quint8 sector);
    quint8 readSector(quint8 sector, QByteArray& data);
    quint8 writeSector(quint8 sector, const QByteArray& data);
    quint8 checkAccess(quint8 sector) const;
    IssuerFault takeFault(quint8 code, int& shortLength);
    void cardChanged();

    std::optional<SimCard> m_card;
    std::optional<std::array<quint8, 6>> m_loadedKey;
    std::function<void(const SimCard&)> m_cardChanged;
    PendingFault m_fault;
    QByteArray m_input;
    int m_latencyMs = 0;
    ReplyFiller m_filler = ReplyFiller::Zero;
    int m_framesReceived[256] = {};
};
