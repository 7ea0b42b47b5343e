#pragma once
// The card issuer model served on a pseudo-terminal, so that the program opens it like any
// serial port. The server keeps its own handle on the terminal side open, so that the line
// stays up between the program's sessions.

#include "IssuerLine.h"
#include "IssuerModel.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class PtyIssuerServer : public QObject {
    Q_OBJECT
public:
    PtyIssuerServer(int baud, int latencyMs, QObject* parent = nullptr);
    ~PtyIssuerServer() override;

    // Opens the pseudo-terminal and starts serving. Returns false with *error.
    bool start(QString* error = nullptr);
    // The path the program opens ("/dev/pts/N").
    QString terminalPath() const { return m_terminalPath; }

    IssuerModel& model() { return m_model; }
    IssuerLine& line() { return m_line; }

private:
    void readFromProgram();
    void sendArrived();
    void scheduleNextSend();

    IssuerModel m_model;
    IssuerLine m_line;
    int m_master = -1;
    int m_terminal = -1;
    QString m_terminalPath;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_sendTimer;
};
