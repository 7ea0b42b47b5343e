// Moving a community: "db copy" from an SQLite file to the other database (a server database in
// the run on PostgreSQL, another file otherwise) and back gives every table's rows, values and
// order unchanged; a target with data is refused without --replace.

#include "CliRun.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every row of every table, in table order, as text (a null told from an empty text).
QStringList dump(const QString& location)
{
    QStringList out;
    if (!Db::openExisting(location))
        return { QStringLiteral("cannot open ") + location };
    for (const QString& table : Db::tableNames()) {
        QSqlQuery q(Db::connection());
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rid").arg(Db::quoted(table)));
        while (q.next()) {
            QStringList cells { table };
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    Db::close();
    return out;
}

bool exec(const QString& sql)
{
    QSqlQuery q(Db::connection());
    return q.exec(sql);
}

} // namespace

class TestDbCopy : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_target;
    QString m_source;

    // A community as an SQLite file: rows whose keys have gaps (deleted rows), texts with quotes,
    // Chinese, line breaks and nulls, and settings of its own.
    void makeSource()
    {
        m_source = m_dir.filePath(QStringLiteral("source.db"));
        QFile::remove(m_source);
        QVERIFY(Db::open(m_source));
        QVERIFY(exec(QStringLiteral("UPDATE \"config\" SET \"xqno\" = '42', \"局域总线IP\" = '10.0.0.5'")));
        for (int i = 1; i <= 30; ++i)
            QVERIFY(exec(QStringLiteral(
                "INSERT INTO \"UserIcinfo\" (\"卡号\", \"姓名\", \"住址\", \"kzqname1\", \"lc1\") "
                "VALUES ('%1', '业主%1 O''Brien', '1栋\n%1室', '一号梯', NULL)")
                             .arg(i)));
        QVERIFY(exec(QStringLiteral("DELETE FROM \"UserIcinfo\" WHERE \"卡号\" IN ('3', '17')")));
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO \"controlinfo\" (\"ControlNo\", \"ControlName\") VALUES ('1', '一号梯')")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"存储地址\", \"用户ID\") "
                                "VALUES ('1', 'A1B2C3D4', '0100', '1')")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO \"RideRecord\" (\"时间\", \"控制器号\", \"操作\", \"用户编号\") "
                                "VALUES ('2026-12-12 08:00', '1', '刷卡', '1')")));
        Db::close();
    }

private slots:
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init() { makeSource(); }
    void cleanup() { Db::close(); }

    void roundTripKeepsEveryRow()
    {
        const QString target = m_target.fresh(m_dir.filePath(QStringLiteral("target.db")));
        const CliRun there = runCliInProcess({ "db", "copy", "--from", m_source, "--to", target });
        QVERIFY2(there.status == 0, qPrintable(there.err));
        QVERIFY2(there.out.contains(QStringLiteral("UserIcinfo\t28 行\t")), qPrintable(there.out));
        QVERIFY(there.out.contains(QStringLiteral("行数与摘要两边一致")));

        const QString back = m_dir.filePath(QStringLiteral("back.db"));
        QFile::remove(back);
        const CliRun home = runCliInProcess({ "db", "copy", "--from", target, "--to", back });
        QVERIFY2(home.status == 0, qPrintable(home.err));
        const QStringList before = dump(m_source);
        QCOMPARE(dump(target), before);
        QCOMPARE(dump(back), before);

        // The keys go on after the copied ones.
        QVERIFY(Db::openExisting(target));
        QVERIFY(exec(QStringLiteral("INSERT INTO \"UserIcinfo\" (\"卡号\") VALUES ('31')")));
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT rid FROM \"UserIcinfo\" WHERE \"卡号\" = '31'")) && q.next());
        QCOMPARE(q.value(0).toLongLong(), 31);
    }

    void targetWithDataNeedsReplace()
    {
        const QString target = m_target.fresh(m_dir.filePath(QStringLiteral("target.db")));
        QVERIFY(Db::open(target));
        QVERIFY(exec(QStringLiteral("INSERT INTO \"wuyecard\" (\"卡号\") VALUES ('9')")));
        Db::close();
        const QStringList kept = dump(target);

        const CliRun refused = runCliInProcess({ "db", "copy", "--from", m_source, "--to", target });
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("已有数据")), qPrintable(refused.err));
        QCOMPARE(dump(target), kept);

        const CliRun replaced
            = runCliInProcess({ "db", "copy", "--from", m_source, "--to", target, "--replace" });
        QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
        QCOMPARE(dump(target), dump(m_source));
    }

    void missingSourceChangesNothing()
    {
        const QString target = m_target.fresh(m_dir.filePath(QStringLiteral("target.db")));
        const CliRun run = runCliInProcess(
            { "db", "copy", "--from", m_dir.filePath(QStringLiteral("none.db")), "--to", target });
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("数据库文件不存在")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestDbCopy)
#include "tst_db_copy.moc"
