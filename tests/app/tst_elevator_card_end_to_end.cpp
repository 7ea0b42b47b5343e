// The first whole card road from the window to a card: an elevator added through its dialog
// and its number card made with the clock set, written by the card issuer simulator program
// over a pseudo-terminal. The card file must hold exactly the prepared image.

#include "AppTestSupport.h"
#include "IssuerSimProcess.h"

#include "SimCard.h"
#include "app/MainWindow.h"
#include "cards/Clock.h"
#include "cards/WritePreparation.h"
#include "db/Settings.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProcess>
#include <QTreeWidget>

namespace {

// Drives the real main window against the card issuer simulator process, which serves a
// pseudo-terminal port and keeps its card in a JSON file inside the temporary directory.
// initTestCase starts the simulator, opens a fresh database with that port and a fixed card key in
// the settings, fixes the clock and opens the window. The two tests then share this state in
// order, the second selecting the elevator row the first one added. Message boxes are recorded
// instead of shown, so each test compares the recorded list. cleanupTestCase closes the window and
// the database before telling the simulator to quit.
const QString kCardNotice = QStringLiteral("制卡提示");
// The serial handed to the simulator at start as "A1B2C3D4"; the same bytes go into
// PrepareCardImage below, so the expected blocks are prepared for the card the simulator holds.
const CardUid kUid { 0xA1, 0xB2, 0xC3, 0xD4 };
// Every written sector must end up with this key, the byte form of the "卡密码" setting saved in
// initTestCase.
const std::array<quint8, 6> kKey { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6 };

// The number card of elevator 3 (times 5, 1, 5 and 120 s, community 11) with the custom order
// "-2,-1,1,2,3" and the clock 2017-09-19 (a Tuesday) 14:05, as its builder lays it out.
CardImage expectedImage()
{
    CardImage image;
    const QString ff(32, QLatin1Char('F'));
    image.blocks[0] = QStringLiteral("000BFFFE010305010578110913020E05");
    image.blocks[1] = QStringLiteral("0005000A0A0AFFFFFFFFFFFFFFFFFF01");
    image.blocks[2] = QStringLiteral("FEFF0102030000000000000000000000");
    // Blocks 3 to 5 are zero-filled and blocks 6 to 11 are all F.
    for (int b = 3; b <= 5; ++b)
        image.blocks[b] = QString(32, QLatin1Char('0'));
    for (int b = 6; b <= 11; ++b)
        image.blocks[b] = ff;
    return image;
}

} // namespace

class TestElevatorCardEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_sim;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // Both the card file and the port name live in the temporary directory, so they are removed
    // with it.
    QString cardFile() const { return m_dir.filePath(QStringLiteral("card.json")); }
    QString port() const { return m_dir.filePath(QStringLiteral("issuer")); }
    // Sends one line to the simulator's input, then waits up to ten seconds for one reply line and
    // discards it, so the command has taken effect before the next UI step.
    void command(const QByteArray& line)
    {
        m_sim.write(line + '\n');
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.canReadLine(), 10000);
        m_sim.readLine();
    }
    template <typename T> T* control(const QString& name, QWidget* in) { return controlOf<T>(in, name); }
    // Answers the dialog "制作电梯编号卡" with "校准时钟" ticked.
    void makeNumberCardLater()
    {
        // Must be registered before the click that opens the number card dialog, because the
        // handler is what answers that dialog once it is shown.
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("制作电梯编号卡"));
            control<QGroupBox>("spSkinGroupBox1", dialog)->setChecked(true);
            control<QPushButton>("spSkinButton1", dialog)->click();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The simulator has to report a device path for its pseudo-terminal before the settings
        // point the window at that port.
        QVERIFY(startIssuerSim(m_sim, cardFile(), QStringLiteral("A1B2C3D4"), port())
                    .startsWith(QLatin1String("/dev/")));

        // The database must exist before saveSettings writes the port, the community number and
        // the key into it.
        QVERIFY(openFreshDatabase(m_dir));
        // A fixed key that the card gets when "自动修改IC卡密码" is ticked.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), port() }, { QStringLiteral("xqno"), "11" },
            { QStringLiteral("卡密码"), QStringLiteral("A1A2A3A4A5A6") },
            { QStringLiteral("自动修改卡密码"), QStringLiteral("开") } }));
        MessageBox::setRecording(true);
        // A fixed clock makes the clock bytes that "校准时钟" writes predictable; cleanupTestCase
        // clears it again.
        Clock::setNowForTesting(QDateTime(QDate(2017, 9, 19), QTime(14, 5, 30)));
        m_session.loginUser = QStringLiteral("op");
        // Rights "0" are operator rights, which still allow the number card.
        m_session.loginRights = QStringLiteral("0");
        m_form = std::make_unique<MainWindow>(m_session);
        m_form->show();
        // The window must open with this box ticked, a state the card write below relies on.
        QVERIFY(control<QCheckBox>("spSkinCheckBox2", m_form.get())->isChecked());
    }

    void cleanupTestCase()
    {
        // The window is destroyed first, then the test hooks are cleared, the database is closed,
        // and the simulator is told to quit last and given ten seconds to exit.
        m_form.reset();
        Clock::setNowForTesting(QDateTime());
        MessageBox::setRecording(false);
        Db::close();
        m_sim.write("quit\n");
        QVERIFY(m_sim.waitForFinished(10000));
    }

    void addElevatorAndMakeItsNumberCard()
    {
        // Drops anything recorded earlier, so the comparison below sees only the boxes from this
        // save and card write.
        MessageBox::takeRecords();
        onNextModal([this](QDialog* dialog) {
            control<QLineEdit>("devNo", dialog)->setText(QStringLiteral("3"));
            control<QLineEdit>("devname", dialog)->setText(QStringLiteral("3号梯"));
            control<QLineEdit>("spSkinEdit2", dialog)->setText(QStringLiteral("5"));
            control<QGroupBox>("spSkinGroupBox3", dialog)->setChecked(true);
            control<QLineEdit>("spSkinEdit8", dialog)->setText(QStringLiteral("-2,-1,1,2,3"));
            makeNumberCardLater();
            control<QPushButton>("spSkinButton1", dialog)->click(); // "制卡": save, then the card
        });
        control<QPushButton>("spSkinButton22", m_form.get())->click();
        // Two boxes in this order: the save is confirmed first, then the card write.
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(QStringLiteral("提示"), QStringLiteral("设备信息保存成功!")),
                box(kCardNotice, QStringLiteral("制作成功！")) }));

        // A blank card: its fifth sector held zeros before the write.
        const CardBlocks prepared = PrepareCardImage(expectedImage(), kUid, 0, SectorData {});
        SimCard card;
        QVERIFY(loadSimCard(cardFile(), card));
        // Card sector s+1 must hold prepared blocks 3s to 3s+2, 16 bytes each; for s = 2, card
        // sector 3 at offsets 0, 16 and 32 is compared with prepared[6], [7] and [8]. Sector 0 is
        // never compared.
        for (int s = 0; s < 5; ++s) {
            for (int b = 0; b < 3; ++b) {
                const CardBlock& block = prepared[size_t(3 * s + b)];
                QCOMPARE(BlockBytesToText(card.sectors[s + 1].data.data() + 16 * b),
                    BlockBytesToText(block.data()));
            }
            QCOMPARE(card.sectors[s + 1].key, kKey);
        }
        // Pins the stored first block as literal text, independent of PrepareCardImage; its first
        // two bytes come in the order the card stores them, not in the order of the image text.
        QCOMPARE(BlockBytesToText(card.sectors[1].data.data()),
            QStringLiteral("0B00FFFE010305010578110913020E05"));
    }

    void noCardWritesNothing()
    {
        QFile file(cardFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Takes the card off the simulator, so the click below finds no card.
        command("remove");
        MessageBox::takeRecords();

        auto* list = control<QTreeWidget>("devinfolist", m_form.get());
        list->setCurrentItem(list->topLevelItem(0));
        makeNumberCardLater();
        control<QPushButton>("spSkinButton25", m_form.get())->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kCardNotice, QStringLiteral("未检测到有效IC卡！")) });
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The card file is byte for byte what it was before, and the dialog closed again after the
        // refusal.
        QCOMPARE(file.readAll(), before);
        QVERIFY(!m_form->findChild<QDialog*>(QStringLiteral("NumberCardDialog"))->isVisible());
    }
};

QTEST_MAIN(TestElevatorCardEndToEnd)
#include "tst_elevator_card_end_to_end.moc"
