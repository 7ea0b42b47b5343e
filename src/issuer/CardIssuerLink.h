#pragma once
// The serial link to the card issuer: one operation per command frame. Every operation but
// the done signal clears the line, sends its frame, waits for the reply up to its threshold or
// its time bound, reads what came and judges it. Open the port before the commands and close
// it after them; the destructor closes it on every way out.

#include "cards/WritePreparation.h"
#include "issuer/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <memory>

// One command of the card issuer: its code, the reply byte count that ends the wait early and
// the number of 16 ms ticks the wait may last.
struct IssuerCommandSpec {
    quint8 code;
    int threshold; // 0: no reply awaited
    int polls;
};

namespace IssuerCommands {
constexpr int kTickMs = 16;
constexpr IssuerCommandSpec Probe { 0x14, 9, 16 };
constexpr IssuerCommandSpec DoneSignal { 0x18, 0, 0 };
constexpr IssuerCommandSpec RequestCard { 0x23, 11, 21 };
constexpr IssuerCommandSpec LoadKey { 0x24, 6, 21 };
constexpr IssuerCommandSpec ChangeKey { 0x26, 11, 21 };
// The sector data run to reply byte 52: the wait is for the whole reply.
constexpr IssuerCommandSpec ReadSector { 0x27, 53, 46 };
constexpr IssuerCommandSpec WriteSector { 0x28, 6, 36 };
constexpr int boundMs(const IssuerCommandSpec& c)
{
    return c.polls * kTickMs;
}
// The line counts as quiet after this long without a byte; a drain never lasts longer than
// the longest bound, whatever keeps arriving.
constexpr int kQuietMs = 3 * kTickMs;
constexpr int kLongestDrainMs = ReadSector.polls * kTickMs;
} // namespace IssuerCommands

class CardIssuerLink {
public:
    static constexpr int kReceiveBufferSize = 304; // a longer reply is cut here
    // Results of OpenComPort.
    static constexpr int kOpened = 0;
    static constexpr int kCannotOpen = 2;
    static constexpr int kSettingsRefused = 3;
    // Results of WriteSectorData.
    static constexpr int kSectorWritten = 1;
    static constexpr int kNoReply = 101;

    CardIssuerLink(); // on a port of createSerialPort()
    explicit CardIssuerLink(std::unique_ptr<SerialPort> port);
    ~CardIssuerLink();
    CardIssuerLink(const CardIssuerLink&) = delete;
    CardIssuerLink& operator=(const CardIssuerLink&) = delete;

    // 0 opened; 2 the port cannot be opened; 3 the line settings were refused (the port is
    // then open and must be closed like any other).
    int OpenComPort(const QString& portName);
    // Why the last OpenComPort failed, in the operator's words with the system's reason;
    // empty after a successful open.
    QString openFailureText() const { return m_openFailure; }
    void CloseComPort();
    bool isOpen() const;
    // Opens the port, sends the probe, closes it again: the number of reply bytes, or -1 when
    // the port cannot be opened.
    int ProbeComPort(const QString& portName);
    // Tells the card issuer that the transaction succeeded; no reply is awaited.
    void SendDoneSignal();
    // True when a card answered; uid and kind are left alone otherwise.
    bool RequestCard(CardUid& uid, quint8& kind);
    // True when the card issuer accepted the key groups.
    bool LoadCardKey(const CardKey& a, const CardKey& b);
    // 0 when the sector key was changed; the reply status, or 255 when the reply is missing,
    // short or echoes another command.
    int ChangeCardKey(quint8 sector);
    // True when the sector was read; data is left alone otherwise.
    bool ReadSectorData(quint8 sector, SectorData& data);
    // 1 when the sector was written; 101 when nothing came back; any other value a failure.
    int WriteSectorData(const SectorData& data, quint8 sector);

    // What the last command read, at most kReceiveBufferSize bytes.
    const QByteArray& lastReply() const { return m_reply; }

private:
    // Clears the line and the receive buffer, sends the frame, waits and reads the reply; then
    // drains the line when the reply missed its bound or answers another command.
    void exchange(const IssuerCommandSpec& command, const QByteArray& frame);
    // Whether the reply echoes this command. A reply is judged by its byte count, this echo
    // and its status alone: every other byte is the device's own.
    bool answersCommand(const IssuerCommandSpec& command) const;
    // Throws away what arrives until the line has been quiet for kQuietMs.
    void drainLine();
    bool replyAccepted(const IssuerCommandSpec& command, int minimumBytes) const;

    std::unique_ptr<SerialPort> m_port;
    QByteArray m_reply;
    QString m_openFailure;
};

// The operator's words for a port that cannot be opened: the failure and the port's name,
// then the system's own reason in brackets when there is one.
QString PortFailureText(PortOpenFailure failure, const QString& portName, const QString& detail = QString());
