#include "InProcessIssuer.h"
#include "cards/ElevatorNumberCard.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/CardRoad.h"
#include "registers/ElevatorRegister.h"

#include <QTemporaryDir>
#include <QtTest>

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

    CardImageBuilder elevatorCard()
    {
        return [this](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildElevatorNoCard(s, m_dev, image, error);
        };
    }

private slots:
    void init()
    {
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("r.db"))));
        m_issuer = std::make_unique<InProcessIssuer>();
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        m_dev = ElevatorRegister::newElevator();
        m_dev.number = QStringLiteral("3");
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
        bool afterRan = false;
        const CardRoadOutcome out = makeCard(
            elevatorCard(), false, [&](int p) { progress << p; },
            [&](const LocalSettings&, QString*) { return afterRan = true; });
        QCOMPARE(out.result, 0);
        QCOMPARE(out.caption, QStringLiteral("制卡提示"));
        QCOMPARE(out.message, QStringLiteral("制作成功！"));
        QVERIFY(afterRan);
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
        bool afterRan = false;
        const CardRoadOutcome out = makeCard(
            elevatorCard(), false, {}, [&](const LocalSettings&, QString*) { return afterRan = true; });
        QCOMPARE(out.result, 2);
        QCOMPARE(out.message, QStringLiteral("未检测到有效IC卡！"));
        QVERIFY(!afterRan);
    }

    void badInputStopsBeforeTheCardIssuer()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        m_dev.floorOrder = QStringLiteral("1,,2");
        const CardRoadOutcome out = makeCard(elevatorCard(), false);
        QCOMPARE(out.result, -1);
        QCOMPARE(out.caption, QStringLiteral("提示"));
        QVERIFY(!out.message.isEmpty());
        QCOMPARE(m_issuer->opens(), 0);
    }

    void failedBookkeepingIsReportedWithTheWrittenCard()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        const CardRoadOutcome out
            = makeCard(elevatorCard(), false, {}, [](const LocalSettings&, QString* error) {
                  *error = QStringLiteral("记录失败");
                  return false;
              });
        QVERIFY(out.written());
        QCOMPARE(out.message, QStringLiteral("制作成功！\n记录失败"));
    }
};

QTEST_GUILESS_MAIN(TestCardRoad)
#include "tst_card_road.moc"
