/*
 * Tests the settings layer against a database file in a temporary directory: init opens s.db and
 * cleanup closes and deletes it, so each slot starts from a new file. The tests write column text
 * in three ways: saveSettings and saveSetting, which check the text, and a direct SQL UPDATE,
 * which does not. They read it back through LoadSettings into a LocalSettings, through the typed
 * Settings getters, through readSetting, or through configRow. Together they cover the defaults,
 * the sector rule, texts a column cannot hold, a missing config row, quoting, and the community
 * number and LAN bus address rules.
 */
#include "db/Database.h"
#include "db/Settings.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// One QTemporaryDir serves every slot, because it lives as long as the test object; each slot gets
// a new database only because cleanup deletes s.db and init opens it again.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // A failed open aborts the slot, so no test runs without a database.
    void init() { QVERIFY(Db::open(m_dir.filePath(QStringLiteral("s.db")))); }
    void cleanup()
    {
        // The connection is closed before the file is removed, so nothing still holds the file
        // when it is deleted.
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("s.db")));
    }

    // Each row gives column text to store, the LocalSettings part to inspect, and that part
    // rendered as comma-joined text.
    void loadAppliesDefaultsAndTheSectorRule_data()
    {
        QTest::addColumn<QString>("columns"); // column=value pairs written before loading, ';'-separated
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // When all five sector columns are empty, the sectors run on from sSec: sSec=8 gives
        // 8,9,10,11,12.
        QTest::addRow("sectors follow sSec") << "扇区1=;扇区2=;扇区3=;扇区4=;扇区5=;sSec=8"
                                             << "sector"
                                             << "8,9,10,11,12";
        // With 扇区1 set, the other four sectors stay unset and render as empty cells, so the result
        // is "3,,,,".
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
    // The test stores the pairs, loads them, renders the chosen field as text and compares that
    // text in a single QCOMPARE.
    void loadAppliesDefaultsAndTheSectorRule()
    {
        QFETCH(QString, columns);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QList<QPair<QString, QString>> values;
        // "sSec=8" splits into ("sSec", "8") and "扇区2=" into ("扇区2", ""); section(…, 1) keeps
        // everything after the first '=', so a value that contains '=' stays whole.
        for (const QString& pair : columns.split(QLatin1Char(';')))
            values.append({ pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1) });
        QVERIFY(saveSettings(values));
        LocalSettings s;
        QString error;
        // The load's own message is printed if it fails.
        QVERIFY2(LoadSettings(s, &error), qPrintable(error));
        QStringList got;
        // An unset sector (std::nullopt) becomes an empty cell, so the unset and set cases can be
        // told apart in the joined text.
        if (field == QLatin1String("sector"))
            for (const std::optional<int>& sector : s.sectors)
                got << (sector ? QString::number(*sector) : QString());
        else if (field == QLatin1String("dates"))
            got = { s.ownerTransitionDate.toString(Qt::ISODate), s.ownerDateLimit.toString(Qt::ISODate) };
        else
            for (const int value : { s.ownerCheckWord, s.oldOwnerCheckWord, s.propertyCheckByte,
                     int(s.ownerUnlimitedAllowed), int(s.propertyUnlimitedAllowed) })
                got << QString::number(value);
        QCOMPARE(got.join(QLatin1Char(',')), expected);
    }

    // With 扇区1 empty, the start sector comes from sSec. "x" is no number, so the load must fail
    // with a message naming the sector columns instead of quietly using 0.
    void nonNumericStartSectorIsAnErrorNotZero()
    {
        QVERIFY(saveSettings(
            { { QStringLiteral("扇区1"), QString() }, { QStringLiteral("sSec"), QStringLiteral("x") } }));
        LocalSettings s;
        QString error;
        QVERIFY(!LoadSettings(s, &error));
        QVERIFY(error.contains(QStringLiteral("扇区")));
    }

    // A text a setting cannot hold is refused when it is set; one an older file holds is named by
    // the load, which gives every other setting. A chooser's text that is no item number (the
    // "FF" of a card type never chosen) is no item.
    void textsASettingCannotHold_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::addRow("sector") << "扇区2"
                                << "abc" << false;
        QTest::addRow("check word") << "UserCheck"
                                    << "x1" << false;
        QTest::addRow("password date") << "日期3"
                                       << "2020-13-01" << false;
        QTest::addRow("call password") << "物业密码1"
                                       << "12a" << false;
        QTest::addRow("card type never chosen") << "物业安全级别"
                                                << "FF" << true;
        QTest::addRow("switch") << "使用记录开关"
                                << "x" << true;
    }
    // Each text is tried twice. First, saveSetting must accept or refuse it, and a refusal gives
    // "<column>的值“<text>”无效!". Then a raw UPDATE stores the text anyway, as an older file might.
    // The load must then fail naming both the column and the text, yet still fill every other
    // field.
    void textsASettingCannotHold()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, holds);
        // This baseline lets the end of the test see that the other settings still loaded: the
        // port must read ttyS3, and the usage switch must read on unless it is the column being
        // tested.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), QStringLiteral("ttyS3") },
            { QStringLiteral("使用记录开关"), QStringLiteral("开") } }));
        QString error;
        QCOMPARE(saveSetting(column, text, &error), holds);
        QCOMPARE(
            error, holds ? QString() : column + QStringLiteral("的值“") + text + QStringLiteral("”无效!"));

        // The UPDATE has no WHERE clause and skips saveSetting's checks, so whatever config rows
        // exist take the text as it is.
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral("UPDATE config SET ") + Db::quoted(column) + QStringLiteral(" = ?"));
        q.addBindValue(text);
        QVERIFY(q.exec());
        LocalSettings s;
        QCOMPARE(LoadSettings(s, &error), holds);
        if (!holds)
            QCOMPARE(error,
                QStringLiteral("无法读取本地配置：数据库中“") + column + QStringLiteral("”的值“") + text
                    + QStringLiteral("”无法读取"));
        // The port is checked even after a failed load, because a failed load still gives every
        // setting other than the bad one.
        QCOMPARE(s.port, QStringLiteral("ttyS3"));
        // "FF" in the card type column loads as no card type (nullopt); in every other row the
        // test expects 0.
        QCOMPARE(s.propertyCardType,
            column == QStringLiteral("物业安全级别") ? std::nullopt : std::optional<int>(0));
        // A switch text of "x" loads as off; in every other row the baseline "开" loads as on.
        QCOMPARE(s.usageLog, column != QStringLiteral("使用记录开关"));
    }

    // With no config row left, the load must fail with the message pointing to db upgrade. The
    // sentinel 4321 shows that the record passed in was left as it was.
    void missingRowIsNamedAndLeavesTheRecordAlone()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM config")));
        LocalSettings s;
        s.communityNumber = 4321;
        QString error;
        QVERIFY(!LoadSettings(s, &error));
        QCOMPARE(error, QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复"));
        QCOMPARE(s.communityNumber, 4321);
    }

    // A column name that is not a config column, even one made of quote and statement text, is
    // refused with a message. A value containing a single quote is stored and read back exactly as
    // written.
    void saveRefusesUnknownColumnsAndQuotesAreOrdinary()
    {
        QString error;
        QVERIFY(!saveSetting(QStringLiteral("xqno\" = 1; --"), QStringLiteral("1"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(saveSetting(QStringLiteral("ComPort"), QStringLiteral("COM'3")));
        LocalSettings s;
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.port, QStringLiteral("COM'3"));
    }

    // The edges of the rules; the refusals through every door are tested with the registers.
    void communityNumberAndLanBusAddressRules_data()
    {
        // Each row gives a column, a text and whether the rules accept it. A community number must
        // be plain digits from 0 to 65535, with no blank or sign. A LAN bus address must be four
        // octets of at most 255 with an optional nonzero port, or a host name without blanks, and
        // must not be empty. Any other column takes any text.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const QString community = QStringLiteral("xqno");
        const QString lanBus = QStringLiteral("局域总线IP");
        QTest::addRow("community 0") << community << "0" << true;
        QTest::addRow("community 65535") << community << "65535" << true;
        QTest::addRow("community 65536") << community << "65536" << false;
        QTest::addRow("community with blank") << community << " 5" << false;
        QTest::addRow("community plus") << community << "+5" << false;
        QTest::addRow("address") << lanBus << "192.168.1.20" << true;
        QTest::addRow("address with port") << lanBus << "127.0.0.1:1040" << true;
        QTest::addRow("host name") << lanBus << "lift-gateway.local" << true;
        QTest::addRow("octet above 255") << lanBus << "256.1.1.1" << false;
        QTest::addRow("three octets") << lanBus << "10.0.0" << false;
        QTest::addRow("port 0") << lanBus << "10.0.0.5:0" << false;
        QTest::addRow("empty address") << lanBus << "" << false;
        QTest::addRow("blank inside") << lanBus << "lift gateway" << false;
        QTest::addRow("other column") << QStringLiteral("ComPort") << "anything'at all" << true;
    }
    void communityNumberAndLanBusAddressRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // settingProblem gives an empty text exactly when saveSetting accepts the value, so the
        // two must agree on every row.
        QCOMPARE(settingProblem(column, value).isEmpty(), accepted);
        QString error;
        QCOMPARE(saveSetting(column, value, &error), accepted);
        QString stored;
        QVERIFY(readSetting(column, &stored));
        // A refused save leaves the column at its default; for example "65536" for xqno is
        // refused, so xqno still reads configDefault("xqno").
        QCOMPARE(stored, accepted ? value : configDefault(column));
    }

    // Each typed setter stores the column's text the load gives back; a switch is stored as
    // "开"/"关", the text the card commands and older files hold.
    void typedSettersStoreTheColumnsText_data()
    {
        // setting picks which typed setter and getter to call; value is what the setter gets and
        // what the getter must give back; stored is the raw column text expected afterwards.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addRow("port") << "port"
                              << "ttyUSB1"
                              << "ComPort"
                              << "ttyUSB1";
        QTest::addRow("community") << "community"
                                   << "65535"
                                   << "xqno"
                                   << "65535";
        QTest::addRow("lan bus") << "lanBus"
                                 << "10.0.0.5:1040"
                                 << "局域总线IP"
                                 << "10.0.0.5:1040";
        QTest::addRow("top-up on") << "autoTopUp"
                                   << "on"
                                   << "自动充值开关"
                                   << "开";
        QTest::addRow("top-up off") << "autoTopUp"
                                    << "off"
                                    << "自动充值开关"
                                    << "关";
        QTest::addRow("card key on") << "autoCardKey"
                                     << "on"
                                     << "自动修改卡密码"
                                     << "开";
        QTest::addRow("card key off") << "autoCardKey"
                                      << "off"
                                      << "自动修改卡密码"
                                      << "关";
    }
    void typedSettersStoreTheColumnsText()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        // on is meaningful only for the two switch settings.
        const bool on = value == QLatin1String("on");
        // A switch starts the other way, so that a setter that writes nothing fails.
        if (value == QLatin1String("on") || value == QLatin1String("off"))
            QVERIFY(saveSetting(column, on ? QStringLiteral("关") : QStringLiteral("开")));
        QString error;
        bool saved = false;
        QString got;
        if (setting == QLatin1String("port")) {
            saved = Settings::setComPort(value, &error);
            got = Settings::comPort(&error);
        } else if (setting == QLatin1String("community")) {
            // value_or(-1) turns a missing community number into "-1", so the comparison with the
            // value given fails instead of crashing.
            saved = Settings::setCommunityNumber(value.toInt(), &error);
            got = QString::number(Settings::communityNumber(&error).value_or(-1));
        } else if (setting == QLatin1String("lanBus")) {
            saved = Settings::setLanBusAddress(value, &error);
            got = Settings::lanBusAddress(&error);
        } else if (setting == QLatin1String("autoTopUp")) {
            saved = Settings::setAutoTopUp(on, &error);
            // The switch getters' bools are rendered as "on" and "off" so they can be compared
            // with the data row.
            got = Settings::autoTopUp(&error) ? "on" : "off";
        } else {
            saved = Settings::setAutoChangeCardKey(on, &error);
            got = Settings::autoChangeCardKey(&error) ? "on" : "off";
        }
        // The same error string goes to the setter and the getter, so a failure in either shows up
        // here.
        QVERIFY2(saved && error.isEmpty(), qPrintable(error));
        QCOMPARE(got, value);
        QString text;
        // readSetting gives the raw column text, which shows whether a switch was stored as "开" or
        // "关".
        QVERIFY(readSetting(column, &text));
        QCOMPARE(text, stored);
    }

    // Each refusal must set a specific message: 65536 is out of range, nullopt is empty, and the
    // LAN bus message is exactly what lanBusAddressProblem gives. Nothing is written, so the
    // getters still give the defaults, and the default community number is 1.
    void typedSettersRefuseWhatTheRulesRefuse()
    {
        QString error;
        QVERIFY(!Settings::setCommunityNumber(65536, &error));
        QCOMPARE(error, QStringLiteral("小区号必须是0到65535之间的整数!"));
        QVERIFY(!Settings::setCommunityNumber(std::nullopt, &error));
        QCOMPARE(error, QStringLiteral("小区号不能为空!"));
        QVERIFY(!Settings::setLanBusAddress(QStringLiteral("256.1.1.1"), &error));
        QCOMPARE(error, Settings::lanBusAddressProblem(QStringLiteral("256.1.1.1")));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Settings::communityNumber(), 1); // the default
        QCOMPARE(Settings::lanBusAddress(), configDefault(QStringLiteral("局域总线IP")));
    }

    // The row as "db info" lists it: every column but the key, in table order, with its text.
    void configRowListsTheColumnsInTableOrder()
    {
        QVERIFY(Settings::setComPort(QStringLiteral("ttyS9")));
        QList<QPair<QString, QString>> row;
        QString error;
        QVERIFY2(Settings::configRow(&row, &error), qPrintable(error));
        QStringList columns;
        for (const auto& kv : row)
            columns << kv.first;
        // configRow must list the table's columns in table order without rid; an extra, missing or
        // reordered column fails the comparison.
        QStringList tableOrder = Db::columnNames(QStringLiteral("config"));
        tableOrder.removeAll(QStringLiteral("rid"));
        QCOMPARE(columns, tableOrder);
        QVERIFY(row.contains(qMakePair(QStringLiteral("ComPort"), QStringLiteral("ttyS9"))));
        QVERIFY(row.contains(qMakePair(QStringLiteral("xqno"), QStringLiteral("1"))));

        // With no config row, configRow still succeeds and gives an empty list, while comPort
        // gives an empty text and sets the missing-row message.
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM config")));
        QVERIFY(Settings::configRow(&row, &error));
        QVERIFY(row.isEmpty());
        QVERIFY(Settings::comPort(&error).isEmpty());
        QCOMPARE(error, QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复"));
    }

    // readSetting refuses a missing row, but saveSetting creates the row again. Columns it did not
    // write take their defaults, such as community number 1 and the default sector key, and
    // defaultSettings() places sector 5 at index 4.
    void missingRowIsRecreatedWithTheDefaults()
    {
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM config")));
        QString value, error;
        QVERIFY(!readSetting(QStringLiteral("xqno"), &value, &error));
        QCOMPARE(error, QStringLiteral("数据库缺少设置记录（config），请运行 db upgrade 修复"));
        QVERIFY(saveSetting(QStringLiteral("ComPort"), QStringLiteral("ttyUSB0")));
        LocalSettings s;
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.port, QStringLiteral("ttyUSB0"));
        QCOMPARE(s.communityNumber, 1);
        QCOMPARE(s.sectorKey, QStringLiteral("FFFFFFFFFFFF"));
        QCOMPARE(defaultSettings().sectors[4], 5);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, since no widget is created.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
