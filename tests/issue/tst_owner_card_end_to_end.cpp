// An owner card from the window to the card: an owner with two elevators chosen in the owner
// list, "制卡" pressed, the card written by the card issuer simulator program over a
// pseudo-terminal. Read back through the read transaction and the decoders, the card gives the
// owner's number, floors and limits; the issue record is listed.

#include "AppTestSupport.h"
#include "IssuerSimProcess.h"

#include "app/MainWindow.h"
#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "reading/CardDecoders.h"
#include "registers/CardLookups.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"
#include "registers/Session.h"

#include <QItemSelectionModel>
#include <QProcess>
#include <QTreeView>

namespace {

Elevator elevator(const char* number, const char* name)
{
    Elevator e = ElevatorRegister::newElevator();
    e.number = ElevatorRegister::optionalNumberFromText(QString::fromLatin1(number));
    e.name = QString::fromUtf8(name);
    e.topFloor = 20;
    return e;
}

Owner owner()
{
    Owner o;
    o.number = 123;
    o.name = QStringLiteral("张三");
    o.address = QStringLiteral("1栋101");
    o.limits.useCount = 10;
    o.limits.validUntil = QDate(2027, 6, 30);
    o.elevators[0].number = 3;
    o.elevators[0].name = QStringLiteral("3号梯");
    o.elevators[0].floors = FloorSet::fromText(
        QStringLiteral("00000101").leftJustified(64, QLatin1Char('0'))); // floors 1 and 3
    o.elevators[1].number = 5;
    o.elevators[1].name = QStringLiteral("5号梯");
    o.elevators[1].floors
        = FloorSet::fromText(QStringLiteral("1").leftJustified(64, QLatin1Char('0'))); // floor 8
    return o;
}

} // namespace

// Drives the main window as an operator would, against a card issuer simulator in its own process,
// and checks the issue record in the window and the card read back through the read path.
class TestOwnerCardEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The simulator process is started in initTestCase on the port() path and told to quit in
    // cleanupTestCase, so every test slot shares one simulated reader and card.
    QProcess m_sim;
    Session m_session;

    // One path serves both as the simulator's terminal and as the ComPort setting, so the window
    // and ReadCard reach the same simulated reader.
    QString port() const { return m_dir.filePath(QStringLiteral("issuer")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // startIssuerSim returns the terminal it set up; a result not under /dev/ means the
        // simulator did not come up, and nothing later could reach a card.
        QVERIFY(startIssuerSim(
            m_sim, m_dir.filePath(QStringLiteral("card.json")), QStringLiteral("A1B2C3D4"), port())
                    .startsWith(QLatin1String("/dev/")));
        QVERIFY(openFreshDatabase(m_dir));
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), port() }, { QStringLiteral("xqno"), "11" } }));
        // Both elevators are registered before the owner who refers to them is saved.
        QVERIFY(ElevatorRegister::SaveElevator(elevator("3", "3号梯")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("5", "5号梯")));
        QString error;
        QCOMPARE(OwnerRegister::SaveOwner(owner(), OwnerRegister::SaveMode::Add, &error),
            OwnerRegister::SaveResult::Saved);
        // From here on each message box is recorded for takeRecords, so the test can compare
        // captions and texts.
        MessageBox::setRecording(true);
        // The clock is fixed only after the owner is saved, so the issue record reads 2026-12-12
        // 09:30:05 while the owner's creation time stays the real one.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    }

    void cleanupTestCase()
    {
        // The overrides are undone in the reverse order of initTestCase before the database and
        // the simulator are shut down.
        Clock::setNowForTesting(QDateTime());
        MessageBox::setRecording(false);
        Db::close();
        m_sim.write("quit\n");
        QVERIFY(m_sim.waitForFinished(10000));
    }

    void ownerCardFromTheOwnerTab()
    {
        m_session.loginUser = QStringLiteral("op");
        m_session.loginRights = QStringLiteral("0");
        MainWindow form(m_session);
        form.show();
        // Boxes raised while the window opens are discarded, so the comparisons below see only
        // those of the actions under test.
        MessageBox::takeRecords();
        auto* owners = controlOf<QTreeView>(&form, QStringLiteral("spSkinListViewYZ"));
        QCOMPARE(owners->model()->rowCount(), 1);
        // The whole row of the single owner is selected, which is what the make-card button acts
        // on.
        owners->selectionModel()->select(
            owners->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        controlOf<QPushButton>(&form, QStringLiteral("spSkinButtonMakeyz"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(QStringLiteral("制卡提示"), QStringLiteral("制作成功！")) });

        // The issue-record list in the same window already shows the new record, with no reload by
        // the test.
        auto* records = controlOf<QTreeView>(&form, QStringLiteral("spSkinListView1"));
        QCOMPARE(records->model()->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < records->model()->columnCount(); ++c)
            cells << records->model()->index(0, c).data().toString();
        // Cell 8 is the owner's creation time, taken from the real clock when initTestCase saved
        // the owner, so it is compared with itself.
        QCOMPARE(cells,
            (QStringList { "2026-12-12", "09:30:05", "123", "张三", "1栋101", "否", "10", "2027-06-30",
                cells.at(8), "op" }));

        // The card read back as the read-card tab reads it.
        LocalSettings settings;
        // The settings saved in initTestCase carry the simulator's port, so ReadCard reads the
        // card that was just written.
        QVERIFY(LoadSettings(settings));
        CardImage image;
        ReadCard(settings, image);
        QCOMPARE(image.result, 0);
        // Each of elevators 3 and 5 is the first card of its controller in a fresh database, so
        // each gets address 0100 and block 13 starts 0100 0100.
        QCOMPARE(image.blocks[13].left(8), QStringLiteral("01000100"));
        Owner read;
        // decodeCard fills either an owner or a property card; this card decodes as an owner, so
        // the second out-parameter is only a place to write to.
        PropertyCard unused;
        const CardReading reading = decodeCard(image, CardLookups::readLookups(), read, unused);
        QCOMPARE(reading.typeCode, QStringLiteral("02"));
        QCOMPARE(read.number, 123);
        QCOMPARE(read.name, QStringLiteral("张三"));
        QCOMPARE(read.limits.useCount, std::optional<int>(10));
        QCOMPARE(read.limits.validUntil, QDate(2027, 6, 30));
        QCOMPARE(read.elevators[0].number, 3);
        // owner() builds the same value on every call, so a fresh copy gives the expected floors.
        QCOMPARE(read.elevators[0].floors, owner().elevators[0].floors);
        QCOMPARE(read.elevators[1].number, 5);
        QCOMPARE(read.elevators[1].floors, owner().elevators[1].floors);
        QVERIFY(!reading.copyWarning());

        // "制卡" of the owner dialog saves the owner, then makes the card and closes.
        onNextModal([](QDialog* dialog) {
            // The handler is registered before the click that opens the dialog, so it is in place
            // when the modal dialog appears.
            controlOf<QPushButton>(dialog, QStringLiteral("spSkinButton3"))->click();
        });
        // The owner stays selected from the first issue, so the re-edit dialog opens for the same
        // owner.
        controlOf<QPushButton>(&form, QStringLiteral("spSkinButtonReEdityz"))->click();
        // The save box comes before the card box, showing the owner is saved before the card is
        // made.
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(QStringLiteral("提示"), OwnerRegister::savedText()),
                box(QStringLiteral("制卡提示"), QStringLiteral("制作成功！")) }));
        // A second issue of the same owner adds a second record rather than replacing the first.
        QCOMPARE(records->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestOwnerCardEndToEnd)
#include "tst_owner_card_end_to_end.moc"
