// Property cards from the main window to a card written by the card issuer simulator program
// over a pseudo-terminal: a property card issued and read back, then a cancel card whose
// cancelled card the list shows as "是".

#include "AppTestSupport.h"
#include "IssuerSimProcess.h"

#include "app/MainWindow.h"
#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "reading/CardDecoders.h"
#include "registers/PropertyRegister.h"
#include "registers/Session.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The title of the message boxes that report on card writing, compared in both tests.
const QString kCardNotice = QStringLiteral("制卡提示");

} // namespace

// initTestCase builds one window over a shared database and simulator, and both tests run against
// it. Qt Test runs slots in declaration order, so the cancel test finds 65001 already issued by
// the first.
class TestPropertyEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The simulator process serves the issuer port and keeps its card in card.json;
    // cleanupTestCase stops it by writing quit to its input.
    QProcess m_sim;
    // The window works on this session. The read-card tab leaves the card it read in
    // currentPropertyCard, which propertyCardIssuedAndReadBack checks.
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // The name passed to the simulator and stored as ComPort, so the window and readBack open the
    // simulated issuer by it.
    QString port() const { return m_dir.filePath(QStringLiteral("issuer")); }
    template <typename T> T* control(const QString& name, QWidget* in) { return controlOf<T>(in, name); }
    QTreeView* list() { return control<QTreeView>(QStringLiteral("wuyelv"), m_form.get()); }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }

    // Reads whatever card is on the simulator's reader through the stored settings and decodes it
    // into admin. The owner part is decoded but dropped; the raw image is returned for its result,
    // type code and blocks.
    CardImage readBack(PropertyCard& admin)
    {
        LocalSettings settings;
        // QVERIFY returns from the enclosing function on failure, which a function returning
        // CardImage cannot do; the lambda gives it a void function to return from.
        [&] { QVERIFY(LoadSettings(settings)); }();
        CardImage image;
        // The result of ReadCard is not checked here; callers check image.result.
        ReadCard(settings, image);
        Owner user;
        decodeCard(image, ReadLookups(), user, admin);
        return image;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The simulator is expected to announce a device path under /dev/, which is checked before
        // anything uses the port.
        QVERIFY(startIssuerSim(
            m_sim, m_dir.filePath(QStringLiteral("card.json")), QStringLiteral("0A0B0C0D"), port())
                    .startsWith(QLatin1String("/dev/")));

        QVERIFY(openFreshDatabase(m_dir));
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), port() }, { QStringLiteral("xqno"), "11" } }));
        // Each card takes the next free number, so the first becomes 65001 and the second 65002,
        // both in the same department and with the same end date.
        for (const char* name : { "张三", "李四" }) {
            PropertyCard c;
            c.name = QString::fromUtf8(name);
            c.address = QStringLiteral("工程部");
            c.validUntil = QDate(2027, 1, 31);
            QVERIFY(PropertyRegister::AddWithNextNumber(c));
        }
        // Message boxes are recorded instead of shown, so the tests read them back with
        // takeRecords instead of answering them.
        MessageBox::setRecording(true);
        // Fixes the clock before the window is built, so the dates it derives from now do not vary
        // between runs.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
        // Rights "1" let the card buttons through; with "0" they refuse, as the tab test shows.
        m_session.loginUser = QStringLiteral("admin");
        m_session.loginRights = QStringLiteral("1");
        m_form = std::make_unique<MainWindow>(m_session);
        m_form->show();
        // Brings the property tab forward, whose list and buttons the tests drive.
        control<QTabWidget>(QStringLiteral("mpc"), m_form.get())->setCurrentIndex(MainWindow::PropertyIndex);
    }

    void cleanupTestCase()
    {
        // The window goes first, because it may still use the clock, the recording and the
        // database that are reset after it.
        m_form.reset();
        Clock::setNowForTesting(QDateTime());
        MessageBox::setRecording(false);
        Db::close();
        // Asks the simulator to exit and waits up to ten seconds for it to finish.
        m_sim.write("quit\n");
        QVERIFY(m_sim.waitForFinished(10000));
    }

    void propertyCardIssuedAndReadBack()
    {
        // Clears anything recorded before this test, so the comparison below sees only this
        // click's boxes.
        MessageBox::takeRecords();
        QCOMPARE(cell(0, 0), QStringLiteral("65001"));
        list()->selectionModel()->select(
            list()->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The tab's 制卡 button issues the selected row, here 65001.
        control<QPushButton>(QStringLiteral("spSkinButton44"), m_form.get())->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kCardNotice, QStringLiteral("制作成功！")) });

        PropertyCard admin;
        const CardImage image = readBack(admin);
        QCOMPARE(image.result, 0);
        QCOMPARE(cardTypeCode(image), QStringLiteral("03"));
        QCOMPARE(admin.number, 65001);
        QCOMPARE(admin.validUntil, QDate(2027, 1, 31));

        QSqlQuery q(Db::connection());
        // One issue record is expected; its 注销 column holds 1 for this active card, in the same
        // way as the register test's records.
        QVERIFY(q.exec(
            QStringLiteral("SELECT \"卡号\", \"姓名\", \"注销\", \"日期限制\", \"操作员\" FROM CardRecord")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString()
                + q.value(4).toString(),
            QStringLiteral("65001张三12027-01-31admin"));
        // The main window's issue list is expected to show the new record at once, with the card
        // number in column 2 and 否 in column 5.
        auto* issues = control<QTreeView>(QStringLiteral("spSkinListView1"), m_form.get())->model();
        QCOMPARE(issues->rowCount(), 1);
        QCOMPARE(issues->index(0, 2).data().toString() + issues->index(0, 5).data().toString(),
            QStringLiteral("65001否"));

        // The read-card tab opens the card's dialog with the register's fields. The reading lets
        // window messages run while it waits for the card issuer, so the dialog is awaited.
        QString shownName;
        // The read-card click at the bottom blocks in nested event loops while it reads and then
        // shows the dialog; a timer keeps firing inside those loops and answers the dialog once it
        // exists.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No modal dialog yet means the reading is still running, so the handler tries again
            // 20 ms later.
            if (!dialog)
                return;
            // The timer is stopped first so that the handler acts on the dialog only once.
            poll.stop();
            shownName = control<QLineEdit>(QStringLiteral("wyName"), dialog)->text();
            // Closing the dialog ends its modal loop, which lets the click below return.
            control<QPushButton>(QStringLiteral("spSkinButton1"), dialog)->click();
        });
        poll.start();
        control<QPushButton>(QStringLiteral("spSkinButton30"), m_form.get())->click();
        // The timer is stopped in case no dialog ever came, so it does not fire after the click
        // has returned.
        poll.stop();
        QCOMPARE(shownName, QStringLiteral("张三"));
        QCOMPARE(m_session.currentPropertyCard.number, 65001);
    }

    void cancelCardWrittenAndListed()
    {
        MessageBox::takeRecords();
        // In the cancel dialog the left list holds the active cards 65001 and 65002. Ticking the
        // second row, moving it across and writing cancels 65002 alone.
        onNextModal([this](QDialog* dialog) {
            auto* left = control<QTreeWidget>(QStringLiteral("videodevinfolist"), dialog);
            left->topLevelItem(1)->setCheckState(0, Qt::Checked);
            control<QPushButton>(QStringLiteral("spSkinButton3"), dialog)->click();
            control<QPushButton>(QStringLiteral("spSkinButton1"), dialog)->click();
        });
        // This is the tab's 注销和恢复 button, which opens the cancel dialog.
        control<QPushButton>(QStringLiteral("spSkinButtonMakeWY"), m_form.get())->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kCardNotice, QStringLiteral("制作成功！")) });
        // 65001 stayed on the left, so its flag is unchanged; only the moved 65002 is flagged.
        QCOMPARE(cell(0, 4), QStringLiteral("否"));
        QCOMPARE(cell(1, 0), QStringLiteral("65002"));
        QCOMPARE(cell(1, 4), QStringLiteral("是"));

        PropertyCard admin;
        const CardImage image = readBack(admin);
        // Only the start of block 1 is compared, since the list carried a single number.
        QCOMPARE(cardTypeCode(image), QStringLiteral("07"));
        QCOMPARE(image.blocks[1].left(8), QStringLiteral("FDEAFFFF"));
    }
};

QTEST_MAIN(TestPropertyEndToEnd)
#include "tst_property_end_to_end.moc"
