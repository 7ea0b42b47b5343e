#pragma once
// The controllers' network module as the LAN bus sees it: request frames in, replies out.
// Pure: the server that carries it over TCP is LanbusServer.
//
// A well-formed request (AA, length, code, community low/high, controller, data, checksum, CC,
// with the length its code needs) gets AA 07 code community controller status checksum CC, the
// controller echoed in byte 5 and status 0 in byte 6. Any other frame gets nothing.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

enum class LanbusFault {
    None,
    Refuse, // status 1
    Silent, // no reply
    Short, // only the first n bytes of the reply
};

class LanbusModel {
public:
    // Answers every controller number when the list is empty, else only those listed.
    explicit LanbusModel(const QList<int>& controllers = {});

    // The next well-formed request gets this fault.
    void injectFault(LanbusFault fault, int shortLength = 0);

    // Takes the complete frames off the front of buffer (bytes before a start byte are dropped;
    // an incomplete frame stays for more bytes).
    static QList<QByteArray> takeFrames(QByteArray& buffer);
    static bool isWellFormed(const QByteArray& frame);

    // The reply to one frame, if it gets one.
    std::optional<QByteArray> answer(const QByteArray& frame);

    // Upper-case hex, bytes separated by blanks.
    static QString hex(const QByteArray& bytes);

private:
    QList<int> m_controllers;
    LanbusFault m_fault = LanbusFault::None;
    int m_shortLength = 0;
};
