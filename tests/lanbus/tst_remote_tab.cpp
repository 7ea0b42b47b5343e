// The tab "远程管理" in the real main window and the lan commands of liftcard-cli, against the
// network module simulator on loopback; the wait shown in the status bar; the server address
// on the local settings.

#include "../app/AppTestSupport.h"
#include "CliRun.h"
#include "LanbusFrames.h"
#include "LanbusServer.h"
#include "app/MainWindow.h"
#include "app/RemoteTab.h"
#include "cards/Clock.h"
#include "db/Settings.h"
#include "lanbus/ServerLink.h"
#include "registers/ElevatorRegister.h"
#include "registers/RemoteControl.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

namespace {

// Title of every message box that the remote tab shows in these tests.
const QString kNotice = QStringLiteral("提示");

} // namespace

// Each test gets a fresh database, a module simulator on a free loopback port and a link to it
// with a 300 ms reply bound; the main window is opened only when a test calls openForm.
class TestRemoteTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<LanbusServer> m_module;
    std::unique_ptr<LanBusLink> m_link;
    std::unique_ptr<MainWindow> m_form;

    // Hands the tab a raw pointer to m_link, so the link has to outlive the window. The tests save
    // their elevators before calling this.
    void openForm()
    {
        m_form = openMainWindow(m_session, MainWindow::RemoteIndex);
        m_form->findChild<RemoteTab*>()->setLink(m_link.get());
    }
    // Finds a child widget of the open window by its object name.
    template <typename T> T* control(const QString& name) { return controlOf<T>(m_form.get(), name); }
    // Sets the check state of every floor item, checking only the names in floors, so ticks left
    // from an earlier step never add to the selection.
    void tick(const QStringList& floors)
    {
        auto* list = control<QListWidget>(QStringLiteral("spSkinCheckListBox1"));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(
                floors.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        // With recording on, each box the window shows is kept for MessageBox::takeRecords, so the
        // tests compare messages without anyone clicking.
        MessageBox::setRecording(true);
        m_module = std::make_unique<LanbusServer>();
        QVERIFY(m_module->listen(QStringLiteral("127.0.0.1"), 0));
        m_link = std::make_unique<LanBusLink>(300);
        m_link->setAddress(m_module->address());
    }

    // The window is closed before the link is reset because the tab still holds a pointer to the
    // link; the module goes last.
    void cleanup()
    {
        closeMainWindow(m_form);
        m_link.reset();
        m_module.reset();
    }

    void buttons_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("publicFloor");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("message");
        // Rows that are refused before sending, such as two floors or none, expect no frame; a
        // refused reply still logs the frame that was sent.
        QTest::addColumn<QString>("frame"); // empty: nothing sent
        const QString none;
        QTest::addRow("floor action on -2")
            << QStringList { "-2层" } << false << "spSkinButton37" << false << "动作成功！"
            << "AA 07 54 01 00 03 FE A3 CC";
        QTest::addRow("floor action on two floors")
            << QStringList { "3层", "5层" } << false << "spSkinButton37" << false << "每次只能动作一个楼层！"
            << none;
        QTest::addRow("floor action on none")
            << QStringList() << false << "spSkinButton37" << false << "请选择要动作的楼层！" << none;
        QTest::addRow("floor action refused")
            << QStringList { "1层" } << false << "spSkinButton37" << true << "无返回数据！"
            << "AA 07 54 01 00 03 01 A0 CC";
        QTest::addRow("floor open 1 and 9")
            << QStringList { "1层", "9层" } << false << "spSkinButton52" << false << "动作成功！"
            << "AA 10 53 01 00 03 01 01 00 00 00 00 00 00 00 00 97 CC";
        QTest::addRow("control state 1 and 9, public floor")
            << QStringList { "1层", "9层" } << true << "spSkinButton53" << false << "设置成功！"
            << "AA 10 55 01 00 03 00 FE FE FF FF FF FF FF FF 00 A1 CC";
        QTest::addRow("set time") << QStringList() << false << "spSkinButton57" << false << "对时成功！"
                                  << "AA 0E 59 01 00 03 1E 14 0A 05 06 18 03 BC 77 CC";
        QTest::addRow("clear recharge refused")
            << QStringList() << false << "spSkinButton9" << true << "无返回数据！"
            << "AA 06 57 01 00 03 9F CC";
    }
    void buttons()
    {
        QFETCH(QStringList, ticked);
        QFETCH(bool, publicFloor);
        QFETCH(QString, button);
        QFETCH(bool, refuse);
        QFETCH(QString, message);
        QFETCH(QString, frame);
        // Elevator 3 with 2 basements and a top floor of 10 gives the floor list that tick()
        // checks by name, such as "-2层".
        Elevator d = ElevatorRegister::newElevator();
        d.number = 3;
        d.name = QStringLiteral("A栋");
        d.topFloor = 10;
        d.basements = 2;
        QVERIFY(ElevatorRegister::SaveElevator(d));
        // A fixed clock makes the set-time frame the same on every run.
        Clock::setNowForTesting(QDateTime(QDate(2024, 6, 5), QTime(10, 20, 30)));
        openForm();
        // The community field starts as "1".
        QCOMPARE(control<QLineEdit>(QStringLiteral("spSkinEdit13"))->text(), QStringLiteral("1"));
        tick(ticked);
        control<QCheckBox>(QStringLiteral("spSkinCheckBox1"))->setChecked(publicFloor);
        if (refuse)
            m_module->model().injectFault(LanbusFault::Refuse);
        control<QPushButton>(button)->click();
        // Each click gives exactly one box, whether the command succeeded, was refused before
        // sending, or got no reply.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, message) });
        QCOMPARE(framesOf(m_module->takeLog()), frame.isEmpty() ? QStringList() : QStringList { frame });
    }

    // While a silent controller is awaited the window says so and keeps running its events; the
    // progress bar and the text go once the exchange has ended.
    void waitingForTheControllerIsShown()
    {
        Elevator d = ElevatorRegister::newElevator();
        d.number = 3;
        d.name = QStringLiteral("A栋");
        QVERIFY(ElevatorRegister::SaveElevator(d));
        openForm();
        auto* progress = control<QProgressBar>(QStringLiteral("ProgressBar1"));
        auto* panel = control<QLabel>(QStringLiteral("StatusPanel2"));
        // The silent fault makes the exchange run until the 300 ms reply bound ends it with no
        // reply.
        m_module->model().injectFault(LanbusFault::Silent);
        int maximumWhileWaiting = -1;
        QString textWhileWaiting;
        // The timer fires 100 ms into the exchange. It can run only if the click keeps the event
        // loop going while it waits, and it records the progress bar's maximum of 0, the busy
        // form, together with the status text.
        QTimer::singleShot(100, [&] {
            maximumWhileWaiting = progress->maximum();
            textWhileWaiting = panel->text();
        });
        control<QPushButton>(QStringLiteral("spSkinButton57"))->click();
        QCOMPARE(maximumWhileWaiting, 0);
        QCOMPARE(textWhileWaiting, QStringLiteral("正在等待控制器应答…"));
        // After the click returns, the bar is back to a range of 0 to 100 with value 0 and the
        // panel text is empty.
        QCOMPARE(progress->maximum(), 100);
        QCOMPARE(progress->value(), 0);
        QCOMPARE(panel->text(), QString());
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "无返回数据！") });
    }

    void tickAllAndCommunityField()
    {
        Elevator d = ElevatorRegister::newElevator();
        d.name = QStringLiteral("A栋");
        QVERIFY(ElevatorRegister::SaveElevator(d));
        openForm();
        // This box ticks every floor, so the floor action that follows is refused for having more
        // than one floor.
        control<QCheckBox>(QStringLiteral("spSkinCheckRadioBox7"))->click();
        control<QPushButton>(QStringLiteral("spSkinButton37"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("每次只能动作一个楼层！")) });
        // A community field that is not a whole number from 0 to 65535 is refused before anything
        // is sent.
        control<QLineEdit>(QStringLiteral("spSkinEdit13"))->setText(QStringLiteral("x1"));
        control<QPushButton>(QStringLiteral("spSkinButton52"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("小区号“x1”不是0到65535之间的整数!")) });
        // Neither refused command reached the module.
        QVERIFY(m_module->takeLog().isEmpty());
    }

    void emptyRegisterDoesNothing()
    {
        // With no elevators saved the floor list is empty, and every button then shows nothing and
        // sends nothing.
        openForm();
        QCOMPARE(control<QListWidget>(QStringLiteral("spSkinCheckListBox1"))->count(), 0);
        for (const char* button :
            { "spSkinButton52", "spSkinButton53", "spSkinButton37", "spSkinButton57", "spSkinButton9" })
            control<QPushButton>(QString::fromLatin1(button))->click();
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QVERIFY(m_module->takeLog().isEmpty());
    }

    // A floor named by something other than a number cannot be sent as a floor byte.
    void floorNameThatIsNoNumber()
    {
        // Calls RemoteControl directly, without the window, so only the floor name decides the
        // outcome; the check fails before any frame goes out.
        Elevator d;
        d.number = 3;
        const RemoteControl::Outcome outcome
            = RemoteControl::floorAction(QStringLiteral("1"), d, { QStringLiteral("G") }, *m_link);
        QVERIFY(!outcome.accepted);
        QCOMPARE(outcome.message, QStringLiteral("楼层“G”不是数字，无法执行楼层动作!"));
        QVERIFY(m_module->takeLog().isEmpty());
    }

    void serverAddressIsSavedAndFollowed()
    {
        openForm();
        QVERIFY(!m_form->serverLink()->isRunning());
        auto* edit = control<QLineEdit>(QStringLiteral("serverAddressEdit"));
        // A port that is not a number gives one message and leaves the server link stopped.
        edit->setText(QStringLiteral("127.0.0.1:x"));
        control<QPushButton>(QStringLiteral("serverAddressSave"))->click();
        QCOMPARE(MessageBox::takeRecords().size(), 1);
        QVERIFY(!m_form->serverLink()->isRunning());
        // The module's port serves here only as a listening peer for the server link to connect
        // to.
        edit->setText(QStringLiteral("127.0.0.1:%1").arg(m_module->port()));
        control<QPushButton>(QStringLiteral("serverAddressSave"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("保存成功!")) });
        QVERIFY(m_form->serverLink()->isRunning());
        LocalSettings s;
        // The saved address is read back from the local settings exactly as it was typed.
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.serverAddress, edit->text());
        edit->clear();
        // Saving an empty address stops the running server link.
        control<QPushButton>(QStringLiteral("serverAddressSave"))->click();
        QVERIFY(!m_form->serverLink()->isRunning());
    }

    void commandLine()
    {
        Elevator d = ElevatorRegister::newElevator();
        d.number = 3;
        d.name = QStringLiteral("A栋");
        d.basements = 2;
        d.topFloor = 10;
        QVERIFY(ElevatorRegister::SaveElevator(d));
        const QString db = m_dir.filePath(QStringLiteral("CardDbase.db"));
        const QString address = m_module->address();
        // Runs liftcard-cli in process on the test's database and the module's address. Status 0
        // is success, 1 is a refused command or a missing reply, and 2 is bad arguments.
        auto lan = [&](const QStringList& words) {
            return runCliInProcess(QStringList { QStringLiteral("lan") } + words
                + QStringList { QStringLiteral("--address"), address, QStringLiteral("--database"), db });
        };
        // The CLI sends the same frame for floor -2 as the window's floor-action row.
        CliRun run = lan({ QStringLiteral("floor-action"), QStringLiteral("3"), QStringLiteral("-2") });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("动作成功！\n"));
        run = lan({ QStringLiteral("control-state"), QStringLiteral("3"), QStringLiteral("--public"),
            QStringLiteral("1"), QStringLiteral("9") });
        QCOMPARE(run.status, 0);
        QCOMPARE(framesOf(m_module->takeLog()),
            QStringList(
                { "AA 07 54 01 00 03 FE A3 CC", "AA 10 55 01 00 03 00 FE FE FF FF FF FF FF FF 00 A1 CC" }));

        // Floors are checked against the saved elevator: -3 is below its 2 basements and 11 is
        // above its top floor of 10.
        run = lan({ QStringLiteral("floor-open"), QStringLiteral("3"), QStringLiteral("-3") });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("电梯“A栋”没有楼层“-3”!\n"));
        run = lan({ QStringLiteral("floor-action"), QStringLiteral("3"), QStringLiteral("11") });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("电梯“A栋”没有楼层“11”!\n"));
        // An address the LAN bus address may not hold is refused with the rule's message.
        for (const QString& refused : { QStringLiteral("256.1.1.1"), QString() }) {
            run = runCliInProcess({ QStringLiteral("lan"), QStringLiteral("set-time"), QStringLiteral("3"),
                QStringLiteral("--address"), refused, QStringLiteral("--database"), db });
            // Status 2: the address is refused while the arguments are read, so nothing is sent,
            // which the empty log below confirms.
            QCOMPARE(run.status, 2);
            QCOMPARE(run.err, QStringLiteral("局域总线IP必须是IPv4地址或主机名!\n"));
        }
        QVERIFY(m_module->takeLog().isEmpty());
        m_module->model().injectFault(LanbusFault::Silent);
        run = lan({ QStringLiteral("set-time"), QStringLiteral("3") });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("无返回数据！\n"));
        // A floor action with no floor is an argument error and ends with status 2.
        QCOMPARE(lan({ QStringLiteral("floor-action"), QStringLiteral("3") }).status, 2);
        QCOMPARE(lan({ QStringLiteral("clear-recharge"), QStringLiteral("9") }).status, 1);
    }
};

QTEST_MAIN(TestRemoteTab)
#include "tst_remote_tab.moc"
