// No failure of liftcard-cli is told as success. Every card command ends 0 with the result on
// standard output when the card was written and its bookkeeping saved; 3 when the card was
// written but the bookkeeping could not be saved, said on standard error; 1 when no card was
// written. The bookkeeping is made to fail by a trigger that refuses the table it writes, after
// the card issuer (in process) has taken the card. An export that cannot be written fails.

#include "CliRun.h"
#include "FullDevice.h"

#include "InProcessIssuer.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFloors = QStringLiteral("1") + QString(63, QLatin1Char('0'));

enum class Fault { None, Bookkeeping, NoCard };

// The state a flag column of that table holds for that card number.
QString flagOf(const QString& table, const QString& column, const QString& number)
{
    QSqlQuery q(Db::connection());
    q.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"卡号\" = ?").arg(Db::quoted(column), Db::quoted(table)));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("(none)");
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestCliOutcomes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<InProcessIssuer> m_issuer;

    CliRun run(QStringList args, const QString& input = QString())
    {
        return runCliInProcess(args << QStringLiteral("--database") << m_database, input);
    }

    // Whether the card on the reader carries data in the five sectors of a card.
    bool cardWritten()
    {
        if (!m_issuer->model().hasCard())
            return false;
        for (int sector = 1; sector <= 5; ++sector)
            if (m_issuer->model().card().sectors.at(sector).data != SimSector().data)
                return true;
        return false;
    }

private slots:
    void init()
    {
        m_database = m_dir.filePath(QStringLiteral("CardDbase.db"));
        Db::close();
        QFile::remove(m_database);
        QVERIFY(Db::open(m_database));
        m_issuer = std::make_unique<InProcessIssuer>();
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        QCOMPARE(run({ "elevator", "add", "--num", "3", "--name", "A栋" }).status, 0);
        QCOMPARE(run({ "owner", "add" },
                     QStringLiteral(R"({"ID":"101","Name":"张三","Devs":[{"Num":"3","Floors":"%1"}]})")
                         .arg(kFloors))
                     .status,
            0);
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"ID":"65001","Name":"保安"})")).status, 0);
    }

    void cleanup()
    {
        m_issuer.reset();
        Db::close();
    }

    void everyCardCommandTellsWhatItLeft_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("refused"); // the table a trigger refuses for the bookkeeping fault
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notSaved"); // what standard error names as not saved

        const QStringList owner { "card", "issue", "owner", "101" };
        const QStringList property { "card", "issue", "property", "65001" };
        const QStringList cancel { "property", "cancel", "--cancelled", "65001" };
        const QStringList settingCard { "card", "make", "function1" };
        const QStringList blacklist { "blacklist", "add", "3", "101" };
        const QString sx1 = QStringLiteral(R"({"sx1":true})");

        QTest::addRow("owner card, issue record not saved")
            << owner << ""
            << "CardRecord" << Fault::Bookkeeping << 3 << "发卡记录保存失败";
        QTest::addRow("property card, issue record not saved")
            << property << ""
            << "CardRecord" << Fault::Bookkeeping << 3 << "发卡记录保存失败";
        QTest::addRow("cancel card, flags not saved")
            << cancel << ""
            << "wuyecard" << Fault::Bookkeeping << 3 << "保存注销状态失败";
        QTest::addRow("setting card, settings not saved")
            << settingCard << sx1 << "config" << Fault::Bookkeeping << 3 << "保存配置失败";
        QTest::addRow("blacklist card, flags not saved")
            << blacklist << ""
            << "UserIcinfo" << Fault::Bookkeeping << 3 << "保存黑名单标志失败";

        QTest::addRow("owner card saved") << owner << ""
                                          << "" << Fault::None << 0 << "";
        QTest::addRow("blacklist card saved") << blacklist << ""
                                              << "" << Fault::None << 0 << "";
        QTest::addRow("elevator card") << QStringList { "elevator", "card", "3" } << ""
                                       << "" << Fault::None << 0 << "";
        QTest::addRow("password card") << QStringList { "property", "passwords" } << R"({"PW":["1234"]})"
                                       << "" << Fault::None << 0 << "";
        QTest::addRow("block lines") << QStringList { "card", "write-image", "--port", "sim0" }
                                     << QString(15, QLatin1Char('\n')) << "" << Fault::None << 0 << "";

        QTest::addRow("owner card, no card") << owner << ""
                                             << "" << Fault::NoCard << 1 << "";
        QTest::addRow("cancel card, no card") << cancel << ""
                                              << "" << Fault::NoCard << 1 << "";
        QTest::addRow("block lines, no card")
            << QStringList { "card", "write-image", "--port", "sim0" } << QString(15, QLatin1Char('\n')) << ""
            << Fault::NoCard << 1 << "";
    }

    void everyCardCommandTellsWhatItLeft()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, refused);
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(QString, notSaved);
        if (fault == Fault::Bookkeeping) {
            QSqlQuery q(Db::connection());
            for (const char* change : { "INSERT", "UPDATE" })
                QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER \"refuse_%1\" BEFORE %1 ON %2 BEGIN SELECT "
                                               "RAISE(ABORT, 'disk I/O error'); END")
                                    .arg(QLatin1String(change), Db::quoted(refused))),
                    qPrintable(q.lastError().text()));
        }
        if (fault == Fault::NoCard)
            m_issuer->model().removeCard();
        const QString cancelled = flagOf(QStringLiteral("wuyecard"), QStringLiteral("注销状态"), "65001");
        const QString blacklisted = flagOf(QStringLiteral("UserIcinfo"), QStringLiteral("注销"), "101");

        const CliRun result = run(args, input);
        QCOMPARE(result.status, status);
        QCOMPARE(cardWritten(), status != 1);
        if (status == 0) {
            QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
            QVERIFY(result.out.endsWith(QStringLiteral("成功！\n")));
            return;
        }
        // Every line of a failure goes to standard error; nothing suggests success.
        QCOMPARE(result.out, QString());
        if (status == 3) {
            QVERIFY2(result.err.startsWith(QStringLiteral("卡已写入，但以下内容未能保存：\n") + notSaved),
                qPrintable(result.err));
        } else {
            QVERIFY2(result.err.startsWith(QStringLiteral("未检测到有效IC卡！")), qPrintable(result.err));
            // A card not written changes nothing.
            QCOMPARE(flagOf(QStringLiteral("wuyecard"), QStringLiteral("注销状态"), "65001"), cancelled);
            QCOMPARE(flagOf(QStringLiteral("UserIcinfo"), QStringLiteral("注销"), "101"), blacklisted);
        }
    }

    void exportThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addRow("workbook") << "xlsx";
        QTest::addRow("text") << "tsv";
    }
    void exportThatCannotBeWrittenFails()
    {
        QFETCH(QString, format);
        QCOMPARE(run({ "card", "issue", "owner", "101" }).status, 0); // one record to export
        const QString full = fullDevice(m_dir.path());
        const CliRun result = run({ "records", "export", "--format", format, "--output", full });
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err, QStringLiteral("无法写入文件：%1（磁盘空间不足）\n").arg(full));
    }

    void ownerEditNeedsTheNumber()
    {
        const CliRun result = run({ "owner", "edit" }, QStringLiteral(R"({"Name":"李四"})"));
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err, QStringLiteral("请填写卡号\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliOutcomes)
#include "tst_cli_outcomes.moc"
