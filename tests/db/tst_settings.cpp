#include "db/Database.h"
#include "db/Settings.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { QVERIFY(Db::open(m_dir.filePath(QStringLiteral("s.db")))); }
    void cleanup()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("s.db")));
    }

    void loadAppliesDefaultsAndTheSectorRule_data()
    {
        QTest::addColumn<QString>("columns"); // column=value pairs written before loading, ';'-separated
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addRow("sectors follow sSec") << "扇区1=;扇区2=;扇区3=;扇区4=;扇区5=;sSec=8"
                                             << "sector"
                                             << "8,9,10,11,12";
        QTest::addRow("first sector keeps others empty") << "扇区1=3;扇区2=;扇区3=;扇区4=;扇区5="
                                                         << "sector"
                                                         << "3,,,,";
        QTest::addRow("effect date default keeps limit") << "UserEffectDate=;UserLessThanDate=2020-05-05"
                                                         << "dates"
                                                         << "2017-01-01,2020-05-05";
        QTest::addRow("both dates default") << "UserEffectDate=;UserLessThanDate="
                                            << "dates"
                                            << "2017-01-01,2017-01-01";
        QTest::addRow("check words default")
            << "UserCheck=;OldUserCheck=;AdminCheck=;UserLimitedEn=;AdminLimitedEn="
            << "checks"
            << "0,0,0,1,1";
    }
    void loadAppliesDefaultsAndTheSectorRule()
    {
        QFETCH(QString, columns);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QList<QPair<QString, QString>> values;
        for (const QString& pair : columns.split(QLatin1Char(';')))
            values.append({ pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1) });
        QVERIFY(saveSettings(values));
        LocalSettings s;
        QString error;
        QVERIFY2(LoadSettings(s, &error), qPrintable(error));
        QStringList got;
        if (field == QLatin1String("sector"))
            got = QStringList(s.sectors.begin(), s.sectors.end());
        else if (field == QLatin1String("dates"))
            got = { s.ownerTransitionDate, s.ownerDateLimit };
        else
            got = { s.ownerCheckWord, s.oldOwnerCheckWord, s.propertyCheckByte, s.ownerUnlimitedAllowed,
                s.propertyUnlimitedAllowed };
        QCOMPARE(got.join(QLatin1Char(',')), expected);
    }

    void nonNumericStartSectorIsAnErrorNotZero()
    {
        QVERIFY(saveSettings(
            { { QStringLiteral("扇区1"), QString() }, { QStringLiteral("sSec"), QStringLiteral("x") } }));
        LocalSettings s;
        QString error;
        QVERIFY(!LoadSettings(s, &error));
        QVERIFY(error.contains(QStringLiteral("扇区")));
    }

    void emptyTableLeavesTheRecordAlone()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM config")));
        LocalSettings s;
        s.communityNumber = QStringLiteral("keep");
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.communityNumber, QStringLiteral("keep"));
    }

    void saveRefusesUnknownColumnsAndQuotesAreOrdinary()
    {
        QString error;
        QVERIFY(!saveSetting(QStringLiteral("xqno\" = 1; --"), QStringLiteral("1"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(saveSetting(QStringLiteral("局域总线IP"), QStringLiteral("a'b")));
        LocalSettings s;
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.lanBusAddress, QStringLiteral("a'b"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
