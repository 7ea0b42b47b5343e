#pragma once
// The network module on TCP: every connection's requests are answered by one LanbusModel.
// Each frame received is logged as a hex line (a malformed one prefixed "ignored: ") and
// announced; the log kept for takeLog() also holds each reply sent, as "-> " and its hex.

#include "LanbusModel.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

class LanbusServer : public QObject {
    Q_OBJECT

public:
    // Replies leave latencyMs after their request came.
    explicit LanbusServer(const QList<int>& controllers = {}, int latencyMs = 0, QObject* parent = nullptr);

    // Listens on host and port (0 picks a free port). Returns false with *error.
    bool listen(const QString& host, quint16 port, QString* error = nullptr);
    // "HOST:PORT" as it listens.
    QString address() const;
    quint16 port() const;

    LanbusModel& model() { return m_model; }
    // Closes every connection.
    void dropConnections();

    // The frames and replies since the last call; the log is cleared.
    QStringList takeLog();

signals:
    // A frame received.
    void logged(const QString& line);

private:
    void accept();
    void received(QTcpSocket* socket);
    void log(const QString& line);

    LanbusModel m_model;
    int m_latencyMs = 0;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_log;
};
