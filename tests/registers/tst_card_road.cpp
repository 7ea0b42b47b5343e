/*
 * Drives makeCard against the in-process card issuer: a builder callback makes an elevator number
 * card image from m_dev, makeCard writes it to the card on the issuer model and then runs a
 * bookkeeping step. Each test gets a fresh database holding the issuer's port and community 11,
 * and a new issuer; cleanup drops both and deletes the file. The cases check result codes,
 * messages, the written bytes and whether the issuer was opened at all.
 */
#include "InProcessIssuer.h"
#include "cards/ElevatorNumberCard.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/CardJournal.h"
#include "registers/CardRoad.h"
#include "registers/ElevatorRegister.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Copies one sector's data bytes of the simulated card into a QByteArray for comparison.
static QByteArray sectorBytes(const SimCard& card, int sector)
{
    const auto& d = card.sectors.at(sector).data;
    return QByteArray(reinterpret_cast<const char*>(d.data()), int(d.size()));
}

class TestCardRoad : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<InProcessIssuer> m_issuer;
    Elevator m_dev;

    // The builder reads m_dev when makeCard calls it, not when it is made, so changes to m_dev
    // before makeCard take effect.
    CardImageBuilder elevatorCard()
    {
        return [this](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildElevatorNoCard(s, m_dev, image, error);
        };
    }

    // A step after the write: the blacklist kind of the config row set to 1.
    static CardBookkeeping blacklistKindSaved()
    {
        // A step of the settings kind whose data lists column and value pairs for the config row.
        CardBookkeeping b;
        b.step = CardJournal::kSettingsStep;
        b.data = { { QStringLiteral("columns"),
            QJsonArray { QJsonArray { QStringLiteral("黑名单类型"), QStringLiteral("1") } } } };
        return b;
    }
    static QString blacklistKind()
    {
        QString value;
        readSetting(QStringLiteral("黑名单类型"), &value);
        return value;
    }

private slots:
    void init()
    {
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("r.db"))));
        m_issuer = std::make_unique<InProcessIssuer>();
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        m_dev = ElevatorRegister::newElevator();
        m_dev.number = 3;
    }
    void cleanup()
    {
        m_issuer.reset();
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("r.db")));
    }

    void writtenCardCarriesTheImageAndRunsTheAfterStep()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QList<int> progress;
        // Result 0 is a written card; the progress callback runs from 0 up to 100.
        const CardRoadOutcome out = makeCard(
            elevatorCard(), false, [&](int p) { progress << p; }, blacklistKindSaved());
        QCOMPARE(out.result, 0);
        QCOMPARE(out.caption, QStringLiteral("制卡提示"));
        QCOMPARE(out.message, QStringLiteral("制作成功！"));
        QCOMPARE(blacklistKind(), QStringLiteral("1"));
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 100);
        // Sectors 1 to 5 hold blocks 0-2 ... 12-14; the community number is stored low byte first.
        const QByteArray s1 = sectorBytes(m_issuer->model().card(), 1);
        QCOMPARE(s1.left(16).toHex().toUpper(), QByteArray("0B00FFFE010305010578FFFFFFFFFFFF"));
        QCOMPARE(s1.mid(16, 16).toHex().toUpper(), QByteArray("0040000A0A0AFFFFFFFFFFFFFFFFFFFF"));
        QCOMPARE(sectorBytes(m_issuer->model().card(), 4), QByteArray(48, char(0xFF)));
    }

    void noCardWritesNothingAndSkipsTheAfterStep()
    {
        // No card on the reader: result 2, and the after step is not run, so the setting keeps the
        // "0" of a fresh database.
        const CardRoadOutcome out = makeCard(elevatorCard(), false, {}, blacklistKindSaved());
        QCOMPARE(out.result, 2);
        QCOMPARE(out.message, QStringLiteral("未检测到有效IC卡！"));
        QCOMPARE(blacklistKind(), QStringLiteral("0"));
    }

    void badInputStopsBeforeTheCardIssuer()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        // The empty name between the commas makes the builder fail, so makeCard returns -1 and
        // opens() shows the issuer's port was never opened.
        m_dev.floorOrder = QStringLiteral("1,,2");
        const CardRoadOutcome out = makeCard(elevatorCard(), false);
        QCOMPARE(out.result, -1);
        QCOMPARE(out.caption, QStringLiteral("提示"));
        QVERIFY(!out.message.isEmpty());
        QCOMPARE(m_issuer->opens(), 0);
    }

    // The journal's entry before the write is the check that the bookkeeping can be saved: a
    // database that cannot be written refuses the card before the card issuer is asked.
    void databaseThatCannotBeWrittenRefusesTheCard_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("cause");
        QTest::addRow("read-only") << false << "数据库文件是只读的，不能写入";
        QTest::addRow("locked past its wait") << true << "数据库正被其他程序锁定，请稍后重试";
    }
    void databaseThatCannotBeWrittenRefusesTheCard()
    {
        QFETCH(bool, locked);
        QFETCH(QString, cause);
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        const QString other = QStringLiteral("another program");
        {
            // A second connection to the same file, as another program would hold.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("r.db")));
            QVERIFY(db.open());
            // Locked: the other connection takes the write lock with BEGIN IMMEDIATE, so this
            // program's writes wait and then fail; read-only: query_only is set on the program's
            // own connection and stays so until cleanup closes it.
            QSqlQuery q(locked ? db : Db::connection());
            // Refused writes are what a file the program may not write gives (the tests run as root).
            QVERIFY(
                q.exec(locked ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("PRAGMA query_only = 1")));
            const CardRoadOutcome out = makeCard(elevatorCard(), false, {}, blacklistKindSaved());
            QCOMPARE(out.result, -1);
            QCOMPARE(out.caption, QStringLiteral("提示"));
            QCOMPARE(out.message, QStringLiteral("数据库无法写入，未写卡：") + cause);
            QCOMPARE(m_issuer->opens(), 0);
            db.close();
        }
        // Called after the inner scope has destroyed the QSqlDatabase and query objects, as Qt
        // drops a connection cleanly only when none still use it.
        QSqlDatabase::removeDatabase(other);
    }

    void failedBookkeepingIsReportedWithTheWrittenCard()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QSqlQuery q(Db::connection());
        // The trigger aborts every update of the config table, so the after step, which saves the
        // setting there, fails once the card is written.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON config BEGIN SELECT "
                                      "RAISE(ABORT, 'disk I/O error'); END")));
        const CardRoadOutcome out = makeCard(elevatorCard(), false, {}, blacklistKindSaved());
        QVERIFY(out.written());
        QVERIFY(out.afterFailed);
        // The success text is kept and the after step's error follows on a new line.
        QCOMPARE(out.message, QStringLiteral("制作成功！\n") + out.afterError);
        QVERIFY2(out.afterError.startsWith(QStringLiteral("保存配置失败")), qPrintable(out.afterError));
    }
};

QTEST_GUILESS_MAIN(TestCardRoad)
#include "tst_card_road.moc"
