// The owner dialog's save with "自动充值" ticked, in the real main window against the network
// module simulator on loopback: each of the owner's elevators is told the owner's new validity
// with the next counter value before the owner is written, and the last value is stored with
// the owner.

#include "../app/AppTestSupport.h"
#include "../owners/OwnerFixtures.h"
#include "LanbusFrames.h"
#include "LanbusServer.h"
#include "app/MainWindow.h"
#include "app/OwnerDialog.h"
#include "app/OwnerTab.h"
#include "db/TextColumns.h"
#include "lanbus/LanBusLink.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QListWidget>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTreeWidget>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");
const QString kSaved = QStringLiteral("用户信息保存成功!");
constexpr int kReplyBoundMs = 300;

QList<MessageBox::Record> notices(const QStringList& texts)
{
    QList<MessageBox::Record> records;
    for (const QString& text : texts)
        records << box(kNotice, text);
    return records;
}

QString stored(const QString& number, const QString& column)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT * FROM \"UserIcinfo\" WHERE \"卡号\" = ?"));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.record().value(column).toString() : QStringLiteral("<none>");
}

// Owner 300 (card bytes 01 2C) on elevators 3, 4 and 5, with the counter stored as given.
void storeOwnerWithThreeElevators(const QString& counter)
{
    Owner o = fixtureOwner(QStringLiteral("300"));
    const char* names[] = { "A梯", "B梯", "C梯" };
    for (int i = 0; i < 3; ++i) {
        o.elevators[i] = o.elevators[0];
        o.elevators[i].number = 3 + i;
        o.elevators[i].name = QString::fromUtf8(names[i]);
    }
    QCOMPARE(OwnerRegister::SaveOwner(o, OwnerRegister::SaveMode::Add), OwnerRegister::SaveResult::Saved);
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("UPDATE \"UserIcinfo\" SET \"PayDayTimes\" = ? WHERE \"卡号\" = '300'"));
    q.addBindValue(counter);
    QVERIFY(q.exec());
}

// An address on loopback where nothing listens.
QString deadAddress()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return QString();
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

class TestOwnerDialogTopUp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<LanbusServer> m_module;
    std::unique_ptr<LanBusLink> m_link;
    std::unique_ptr<MainWindow> m_form;

    template <typename T> T* control(const QString& name, QWidget* in = nullptr)
    {
        return controlOf<T>(in ? in : m_form.get(), name);
    }
    OwnerDialog* dialog() { return m_form->findChild<OwnerTab*>()->ownerDialog(); }

    // The main window with "自动充值" as given and community number 1, its owner dialog on
    // the test's link to the module at address.
    void openForm(bool autoTopUp, const QString& address)
    {
        m_link = std::make_unique<LanBusLink>(kReplyBoundMs);
        m_link->setAddress(address);
        m_session = Session();
        m_session.loginUser = QStringLiteral("user");
        m_session.loginRights = QStringLiteral("1");
        m_form = std::make_unique<MainWindow>(m_session);
        m_form->show();
        control<QCheckBox>(QStringLiteral("spSkinCheckRadioBox10"))->setChecked(autoTopUp);
        control<QLineEdit>(QStringLiteral("spSkinEdit13"))->setText(QStringLiteral("1"));
        dialog()->setLink(m_link.get());
        MessageBox::takeRecords();
    }

    // Edits owner 300: valid until 5 June 2024, then act (by default "保存").
    void editOwner300(const std::function<void(QDialog*)>& act = {})
    {
        onNextModal([this, act](QDialog* d) {
            control<QGroupBox>(QStringLiteral("yxqxz"), d)->setChecked(true);
            control<QDateEdit>(QStringLiteral("yxdate"), d)->setDate(QDate(2024, 6, 5));
            if (act)
                act(d);
            else
                control<QPushButton>(QStringLiteral("spSkinButton1"), d)->click();
        });
        dialog()->editOwner(300);
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        for (const auto& [number, name] : { std::pair { "3", "A梯" }, { "4", "B梯" }, { "5", "C梯" } })
            QVERIFY(ElevatorRegister::SaveElevator(fixtureElevator(number, QString::fromUtf8(name))));
        m_module = std::make_unique<LanbusServer>();
        QVERIFY(m_module->listen(QStringLiteral("127.0.0.1"), 0));
    }

    void cleanup()
    {
        closeMainWindow(m_form);
        m_link.reset();
        m_module.reset();
    }

    void editedOwnerIsPushed_data()
    {
        QTest::addColumn<bool>("autoTopUp");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("counter");
        // Card 01 2C, 05 06 18 with its check byte, then the counter: 255, 0, 1.
        QTest::addRow("three elevators from 254")
            << true
            << QStringList { "AA 0D 58 01 00 03 01 2C 05 06 18 7D FF CB CC",
                   "AA 0D 58 01 00 04 01 2C 05 06 18 7D 00 C9 CC",
                   "AA 0D 58 01 00 05 01 2C 05 06 18 7D 01 C7 CC" }
            << QStringList { "A梯已更新！", "B梯已更新！", "C梯已更新！", kSaved } << "1";
        QTest::addRow("top-up off") << false << QStringList() << QStringList { kSaved } << "254";
    }
    void editedOwnerIsPushed()
    {
        QFETCH(bool, autoTopUp);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, messages);
        QFETCH(QString, counter);
        storeOwnerWithThreeElevators(QStringLiteral("254"));
        openForm(autoTopUp, m_module->address());
        editOwner300();
        QCOMPARE(MessageBox::takeRecords(), notices(messages));
        QTest::qWait(20);
        QCOMPARE(framesOf(m_module->takeLog()), frames);
        QCOMPARE(stored("300", "PayDayTimes"), counter);
        QCOMPARE(stored("300", "有效日期"), QStringLiteral("2024-06-05"));
        QCOMPARE(Db::Text::of(m_session.currentOwner.topUpCounter), counter);
    }

    // A new owner has no counter yet: it is sent 0, and 0 is stored with the new row.
    void newOwnerStartsAtZero()
    {
        openForm(true, m_module->address());
        int candidate = 1;
        onNextModal([this](QDialog* d) {
            control<QLineEdit>(QStringLiteral("YzName"), d)->setText(QStringLiteral("李四"));
            onNextModal([this](QDialog* chooser) {
                auto* elevators = control<QTreeWidget>(QStringLiteral("devinfolist"), chooser);
                elevators->setCurrentItem(
                    elevators->findItems(QStringLiteral("A梯"), Qt::MatchExactly).first());
                control<QListWidget>(QStringLiteral("lc"), chooser)->item(0)->setCheckState(Qt::Checked);
                control<QPushButton>(QStringLiteral("spSkinButton1"), chooser)->click();
            });
            control<QPushButton>(QStringLiteral("spSkinButton7"), d)->click();
            control<QPushButton>(QStringLiteral("spSkinButton1"), d)->click();
        });
        QVERIFY(dialog()->addOwner(candidate));
        QCOMPARE(MessageBox::takeRecords(), notices({ "A梯已更新！", kSaved }));
        QTest::qWait(20);
        // Card 00 01 without a date limit: FB FB FB and their check byte.
        QCOMPARE(
            framesOf(m_module->takeLog()), QStringList { "AA 0D 58 01 00 03 00 01 FB FB FB 4B 00 5A CC" });
        QCOMPARE(stored("1", "PayDayTimes"), QStringLiteral("0"));
    }

    // No answer from any elevator: each says so, the counter still moves on once per elevator,
    // the owner is saved, and the window keeps running its events while it waits.
    void unansweredElevators_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addRow("nothing listens") << false;
        QTest::addRow("module answers no one") << true;
    }
    void unansweredElevators()
    {
        QFETCH(bool, listening);
        LanbusServer silent({ 99 });
        QVERIFY(silent.listen(QStringLiteral("127.0.0.1"), 0));
        const QString address = listening ? silent.address() : deadAddress();
        QVERIFY(!address.isEmpty());
        storeOwnerWithThreeElevators(QStringLiteral("254"));
        openForm(true, address);

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        QElapsedTimer elapsed;
        editOwner300([&](QDialog* d) {
            ticker.start(20);
            elapsed.start();
            control<QPushButton>(QStringLiteral("spSkinButton1"), d)->click();
            ticker.stop();
        });
        QCOMPARE(MessageBox::takeRecords(),
            notices({ "A梯无返回数据！", "B梯无返回数据！", "C梯无返回数据！", kSaved }));
        QCOMPARE(stored("300", "PayDayTimes"), QStringLiteral("1"));
        QCOMPARE(stored("300", "有效日期"), QStringLiteral("2024-06-05"));
        // Bounded by a connection attempt and a reply wait per elevator.
        QVERIFY2(elapsed.elapsed() < 3 * (LanBusLink::ConnectBoundMs + kReplyBoundMs) + 1000,
            qPrintable(QString::number(elapsed.elapsed())));
        if (listening) {
            QCOMPARE(framesOf(silent.takeLog()).size(), 3);
            QVERIFY(ticks > 0);
        }
    }

    // A save that will be refused tells no controller and writes nothing; the dialog stays open.
    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("warning");
        QTest::addRow("count not a number") << "1"
                                            << "abc"
                                            << "有效次数必须是0到9999之间的整数!";
        QTest::addRow("no community number") << ""
                                             << "5"
                                             << "小区号不能为空!";
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QString, community);
        QFETCH(QString, count);
        QFETCH(QString, warning);
        storeOwnerWithThreeElevators(QStringLiteral("254"));
        openForm(true, m_module->address());
        control<QLineEdit>(QStringLiteral("spSkinEdit13"))->setText(community);
        bool stayedOpen = false;
        editOwner300([&](QDialog* d) {
            control<QGroupBox>(QStringLiteral("csxz"), d)->setChecked(true);
            control<QLineEdit>(QStringLiteral("yxcount"), d)->setText(count);
            control<QPushButton>(QStringLiteral("spSkinButton1"), d)->click();
            stayedOpen = d->isVisible();
            d->reject();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kWarning, warning) });
        QTest::qWait(20);
        QVERIFY(m_module->takeLog().isEmpty());
        QCOMPARE(stored("300", "PayDayTimes"), QStringLiteral("254"));
        QCOMPARE(stored("300", "有效日期"), QString());
    }
};

QTEST_MAIN(TestOwnerDialogTopUp)
#include "tst_owner_dialog_topup.moc"
