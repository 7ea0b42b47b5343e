#pragma once
// The database a test works on. A test registered on both engines runs once on an SQLite file
// and once, with LIFTCARD_TEST_ENGINE=postgresql, on a database of its own on the PostgreSQL
// server LIFTCARD_TEST_PG_URL names (scripts/test starts a throw-away one). Tests that CTest runs
// side by side get separate databases: the database is named after the test program and its
// process, and dropped when the test ends.

#include "db/Database.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

class TestDatabase {
public:
    // Whether this run of the test is the one on PostgreSQL.
    static bool onServer()
    {
        return qEnvironmentVariable("LIFTCARD_TEST_ENGINE") == QLatin1String("postgresql");
    }
    // Why the run on PostgreSQL cannot run here; empty when it can (or the run is on SQLite).
    static QString missingServer()
    {
        if (!onServer())
            return QString();
        if (qEnvironmentVariableIsEmpty("LIFTCARD_TEST_PG_URL"))
            return QStringLiteral(
                "no PostgreSQL server: LIFTCARD_TEST_PG_URL is not set (scripts/test starts one "
                "when the server programs are installed)");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return QStringLiteral("Qt's PostgreSQL driver (libqt6sql6-psql) is not installed");
        return QString();
    }

    // suffix tells apart two databases of one test (the two ends of a copy).
    explicit TestDatabase(const QString& suffix = QString())
        : m_suffix(suffix)
    {
    }

    ~TestDatabase()
    {
        if (m_name.isEmpty())
            return;
        Db::close();
        admin([&](QSqlQuery& q) {
            return q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        });
    }

    // The location of an empty database: the SQLite file sqlitePath (removed first when it
    // exists), or this test's server database with every table dropped. Db is closed first.
    QString fresh(const QString& sqlitePath)
    {
        Db::close();
        if (!onServer()) {
            QFile::remove(sqlitePath);
            return sqlitePath;
        }
        if (m_name.isEmpty()) {
            m_name = QStringLiteral("lc_%1_%2")
                         .arg(QCoreApplication::applicationName().toLower())
                         .arg(QCoreApplication::applicationPid())
                + m_suffix;
            m_name.replace(QLatin1Char('-'), QLatin1Char('_'));
            admin([&](QSqlQuery& q) {
                return q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name))
                    && q.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
            });
            return location();
        }
        run(location(), [](QSqlQuery& q) {
            return q.exec(QStringLiteral("DROP SCHEMA public CASCADE"))
                && q.exec(QStringLiteral("CREATE SCHEMA public"));
        });
        return location();
    }

    // The location of the database fresh() gave last.
    QString location() const
    {
        QUrl url(qEnvironmentVariable("LIFTCARD_TEST_PG_URL"));
        url.setPath(QLatin1Char('/') + m_name);
        return url.toString();
    }

private:
    template <typename Work> static void run(const QString& url, Work work)
    {
        const QString name = QStringLiteral("lc-test-admin");
        {
            const QUrl u(url);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(u.host());
            db.setPort(u.port());
            db.setUserName(u.userName());
            db.setDatabaseName(u.path().mid(1));
            if (!db.open())
                qFatal("cannot reach the test server %s: %s", qPrintable(url),
                    qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
            if (!work(q))
                qFatal("cannot prepare the test database: %s", qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }
    template <typename Work> static void admin(Work work)
    {
        run(qEnvironmentVariable("LIFTCARD_TEST_PG_URL"), work);
    }

    QString m_suffix;
    QString m_name;
};

// In initTestCase: the run on PostgreSQL is skipped, saying why, where no server is given.
#define LC_SKIP_WITHOUT_SERVER()                                                                             \
    do {                                                                                                     \
        const QString missing = TestDatabase::missingServer();                                               \
        if (!missing.isEmpty())                                                                              \
            QSKIP(qPrintable(missing));                                                                      \
    } while (false)
