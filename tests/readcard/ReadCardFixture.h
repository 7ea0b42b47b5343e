#pragma once
// The tab "读卡信息" on its own, over a fresh database whose port is the in-process card issuer.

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
#include <QSqlQuery>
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

inline bool insertRow(const QString& table, const QStringList& columns, const QStringList& values)
{
    QStringList names, marks;
    for (const QString& c : columns) {
        names << Db::quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(Db::connection());
    if (!q.prepare(QStringLiteral("INSERT INTO ") + Db::quoted(table) + QStringLiteral(" (")
            + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')')))
        return false;
    for (const QString& v : values)
        q.addBindValue(v);
    return q.exec();
}

inline MessageBox::Record box(const QString& caption, const QString& text)
{
    return MessageBox::Record { caption, text };
}

// Found by QCOMPARE through argument-dependent lookup.
inline char* toString(const MessageBox::Record& record)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(record.caption, record.text));
}
