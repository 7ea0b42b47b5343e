// liftcard-cli card make: the same input as card image, on the card road over the stored
// settings, against the in-process card issuer.

#include "CliRun.h"
#include "DbRows.h"

#include "InProcessIssuer.h"
#include "cards/FunctionCards.h"
#include "cards/WritePreparation.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Columns = QMap<QString, QString>;

// All cards here are blank with this uid, and the expected sectors are prepared for the same uid.
const CardUid kUid { 1, 2, 3, 4 };

} // namespace

// Each test starts from a new database file and a new issuer holding a blank card.
class TestCliCardMake : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<InProcessIssuer> m_issuer;

private slots:
    void init()
    {
        m_database = m_dir.filePath(QStringLiteral("CardDbase.db"));
        // The connection is closed before the file is removed, so the next open creates an empty
        // database.
        Db::close();
        QFile::remove(m_database);
        QVERIFY(Db::open(m_database));
        m_issuer = std::make_unique<InProcessIssuer>();
        m_issuer->model().placeCard(SimCard::blank(kUid, 1));
        // These are the stored settings the command reads. The port is the issuer's own, and
        // community number 11 matches the LocalSettings the expected image is built from.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") },
            { QStringLiteral("卡密码类型"), QStringLiteral("1") },
            { QStringLiteral("卡密码"), QStringLiteral("FFFFFFFFFFFF") }, { QStringLiteral("sSec"), "1" } }));
    }

    void cleanup()
    {
        // The issuer is released before the database is closed.
        m_issuer.reset();
        Db::close();
    }

    // The function card is written as the window writes it and its settings are stored.
    void writesTheCardAndStoresItsSettings()
    {
        const CliRun run = runCliInProcess({ "card", "make", "function", "--database", m_database },
            R"({"spSkinComboBox4":2,"spSkinComboBox5":"4","spSkinComboBox3":5,"spSkinComboBox2":4})");
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("制作成功！\n"));
        QCOMPARE(run.status, 0);

        LocalSettings settings;
        settings.communityNumber = 11;
        CardImage image;
        // The expected card is built with the same four choices, in the order box4, box5, box3,
        // box2.
        QVERIFY(BuildFunctionCard(settings, { 2, 4, 5, 4 }, image));
        const SectorBuffers expected = LayOutSectors(PrepareCardImage(image, kUid, 0, SectorData {}), 1);
        // Sectors 1 to 5 of the card must equal the laid-out sectors 0 to 4 of the prepared image.
        for (int s = 0; s < 5; ++s)
            QVERIFY2(m_issuer->model().card().sectors.at(s + 1).data == expected.at(size_t(s)),
                qPrintable(QString::number(s)));
        // The four choices are stored as the two security levels and the two protocol columns of
        // the config row.
        const Columns row = configRow();
        QCOMPARE(row.value(QStringLiteral("业主安全级别")), QStringLiteral("2"));
        QCOMPARE(row.value(QStringLiteral("物业安全级别")), QStringLiteral("4"));
        QCOMPARE(row.value(QStringLiteral("4851协议")), QStringLiteral("5"));
        QCOMPARE(row.value(QStringLiteral("4852协议")), QStringLiteral("4"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // contained in standard error
        // A card kind with its own success text prints that text instead of the plain "制作成功！".
        QTest::addRow("own texts") << QStringList { "control-disable" } << "{}" << 0
                                   << "制作成功！请到电梯内刷卡，长响禁止楼层管控，短响允许楼层管控\n"
                                   << "";
        QTest::addRow("wipe, answered") << QStringList { "wipe", "--yes" } << "{}" << 0 << "清除成功！\n"
                                        << "";
        // Without --yes, the wipe stops at its question, so the card is not touched.
        QTest::addRow("wipe, not answered") << QStringList { "wipe" } << "{}" << 1 << ""
                                            << "确定要清除卡中所有数据吗?请谨慎操作";
        // --no-card is not passed to the command. outcomes removes it and takes the card out of
        // the issuer instead.
        QTest::addRow("no card") << QStringList { "function1", "--no-card" } << R"({"sx1":true})" << 1 << ""
                                 << "未检测到有效IC卡！";
        // --port replaces the stored port, and nothing answers at "nowhere".
        QTest::addRow("another port") << QStringList { "switch", "--port", "nowhere" } << "{}" << 1 << ""
                                      << "未检测到读写器！";
        QTest::addRow("refused value")
            << QStringList { "sector-setting" }
            << R"({"spSkinEdit1":"300","spSkinEdit6":"9","spSkinEdit9":"10","spSkinEdit10":"11","spSkinEdit11":"12","spSkinComboBox6":1})"
            << 1 << ""
            << "扇区1须在0到255之间：“300”";
        // Two sectors that are no numbers are not the same sector twice: the first is refused.
        QTest::addRow("sectors no numbers")
            << QStringList { "sector-setting" }
            << R"({"spSkinEdit1":"8","spSkinEdit6":"x","spSkinEdit9":"y","spSkinEdit10":"11","spSkinEdit11":"12","spSkinComboBox6":1})"
            << 1 << ""
            << "扇区2必须是0到255之间的整数";
        // Usage problems such as an unsupported card kind or an unknown option end with status 2,
        // while failures while running end with status 1.
        QTest::addRow("owner kind") << QStringList { "owner" } << "{}" << 2 << ""
                                    << "不能用card make制作的卡类型: owner";
        QTest::addRow("unknown option") << QStringList { "switch", "--bogus" } << "{}" << 2 << ""
                                        << "用法";
        QTest::addRow("not JSON") << QStringList { "switch" } << "[1" << 1 << ""
                                  << "JSON";
        // This row names its own database, so outcomes does not append the temporary one.
        QTest::addRow("no database") << QStringList { "switch", "--database", "/nonexistent/CardDbase.db" }
                                     << "{}" << 1 << ""
                                     << "数据库文件不存在";
    }

    // Nothing but a written card changes the settings; a refused command leaves the card alone.
    void outcomes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // removeAll returns how many markers it removed, so a removed marker means the card is
        // taken away before the run.
        if (args.removeAll(QStringLiteral("--no-card")) > 0)
            m_issuer->model().removeCard();
        if (!args.contains(QStringLiteral("--database")))
            args << QStringLiteral("--database") << m_database;
        const Columns before = configRow();
        const CliRun run = runCliInProcess(QStringList { "card", "make" } + args, input);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        // The database is opened again so the config row can be read after the in-process run.
        QVERIFY(Db::open(m_database));
        // In every row, including the two that succeed, the config row after the run equals the
        // one before.
        QCOMPARE(configRow(), before);
        // A failed command leaves sectors 1 to 5 as on a fresh sector. Without a card, there is
        // nothing to check.
        if (status != 0 && m_issuer->model().hasCard()) {
            for (int sector = 1; sector <= 5; ++sector)
                QVERIFY(m_issuer->model().card().sectors.at(sector).data == SimSector().data);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliCardMake)
#include "tst_cli_card_make.moc"
