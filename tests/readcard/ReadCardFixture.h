#pragma once
// The tab "读卡信息" on its own, over a fresh database whose port is the in-process card issuer.

#include "DbRows.h"
#include "InProcessIssuer.h"
#include "app/MessageBox.h"
#include "app/ReadCardTab.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/Session.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct ReadCardFixture {
    QTemporaryDir dir;
    std::unique_ptr<InProcessIssuer> issuer;
    Session session;
    std::unique_ptr<QProgressBar> progress;
    std::unique_ptr<ReadCardTab> tab;

    // A fresh database, issuer and tab; false when the database cannot be made.
    bool start()
    {
        tab.reset();
        issuer.reset();
        issuer = std::make_unique<InProcessIssuer>();
        const QString path = dir.filePath(QStringLiteral("CardDbase.db"));
        Db::close();
        QFile::remove(path);
        if (!Db::open(path) || !saveSettings({ { QStringLiteral("ComPort"), issuer->portName() } }))
            return false;
        session = Session();
        progress = std::make_unique<QProgressBar>();
        tab = std::make_unique<ReadCardTab>(TabContext { session, progress.get(), {} });
        MessageBox::setRecording(true);
        MessageBox::takeRecords();
        return true;
    }

    void click(const char* button) { tab->findChild<QPushButton*>(QLatin1String(button))->click(); }

    QStringList contentLines() const
    {
        return tab->findChild<QPlainTextEdit*>(QStringLiteral("iccontent"))
            ->toPlainText()
            .split(QLatin1Char('\n'));
    }
};

inline MessageBox::Record box(const QString& caption, const QString& text)
{
    return MessageBox::Record { caption, text };
}

// Found by QCOMPARE through argument-dependent lookup.
inline char* toString(const MessageBox::Record& record)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(record.caption, record.text));
}
