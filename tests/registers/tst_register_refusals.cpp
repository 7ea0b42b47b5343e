// A value the registers refuse is refused alike through the register, liftcard-cli and the
// window, with the same message, and nothing is stored.

#include "CliRun.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kCommunity = QStringLiteral("xqno");
const QString kLanBus = QStringLiteral("局域总线IP");

// What a refused save must leave as it was.
struct Stored {
    QStringList elevators; // number and name of every elevator
    QString community;
    QString lanBus;
    bool operator==(const Stored& o) const
    {
        return elevators == o.elevators && community == o.community && lanBus == o.lanBus;
    }
};

Stored stored()
{
    Stored s;
    for (const ElevatorRegister::Row& row : ElevatorRegister::allRows())
        s.elevators << row.dev.number + QLatin1Char(' ') + row.dev.name;
    readSetting(kCommunity, &s.community);
    readSetting(kLanBus, &s.lanBus);
    return s;
}

char* toString(const Stored& s)
{
    return QTest::toString(
        QStringLiteral("[%1] %2 %3").arg(s.elevators.join(QLatin1Char(',')), s.community, s.lanBus));
}

template <typename T> T* controlOf(QWidget* window, const QString& name)
{
    for (T* found : window->findChildren<T*>(name))
        if (found->window() == window)
            return found;
    return nullptr;
}

} // namespace

// Found by QCOMPARE through argument-dependent lookup.
static char* toString(const MessageBox::Record& r)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(r.caption, r.text));
}

class TestRegisterRefusals : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QFile::remove(m_path);
        QVERIFY(Db::open(m_path));
        Elevator a = ElevatorRegister::newDevice();
        a.number = QStringLiteral("3");
        a.name = QStringLiteral("A栋");
        QVERIFY(ElevatorRegister::addDevice(a));
        MessageBox::setRecording(true);
    }
    void cleanup()
    {
        MessageBox::takeRecords();
        MessageBox::setRecording(false);
        Db::close();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("field"); // an elevator add option, or a config column
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString number = QStringLiteral("电梯编号必须是1到255之间的整数!");
        const QString community = QStringLiteral("小区号必须是0到65535之间的整数!");
        QTest::addRow("elevator number 256") << "num"
                                             << "256" << number;
        QTest::addRow("elevator number 0") << "num"
                                           << "0" << number;
        QTest::addRow("taken number") << "num"
                                      << "3" << QStringLiteral("编号为3的电梯已存在，请重新填写!");
        QTest::addRow("visitor time 300") << "visitor"
                                          << "300" << QStringLiteral("访客联动时间必须是1到255之间的整数!");
        QTest::addRow("community abc") << kCommunity << "abc" << community;
        QTest::addRow("community -1") << kCommunity << "-1" << community;
        QTest::addRow("community empty") << kCommunity << "" << QStringLiteral("小区号不能为空!");
        QTest::addRow("address with a quote")
            << kLanBus << "abc'def" << QStringLiteral("局域总线IP必须是IPv4地址或主机名!");
    }

    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const bool setting = field == kCommunity || field == kLanBus;
        const Stored before = stored();

        // The register.
        QString error;
        if (setting) {
            QVERIFY(!saveSetting(field, value, &error));
        } else {
            Elevator d = ElevatorRegister::newDevice();
            d.name = QStringLiteral("B栋");
            (field == QLatin1String("num") ? d.number : d.visitorLinkTime) = value;
            QVERIFY(!ElevatorRegister::addDevice(d, &error));
        }
        QCOMPARE(error, message);
        QCOMPARE(stored(), before);

        // liftcard-cli.
        const QStringList args = setting
            ? QStringList { "settings", "set", field, value, "--database", m_path }
            : QStringList { "elevator", "add", "--name", "B栋", "--" + field, value, "--database", m_path };
        const CliRun run = runCliInProcess(args);
        QCOMPARE(run.err, message + QLatin1Char('\n'));
        QCOMPARE(run.status, 1);
        QCOMPARE(stored(), before);

        // The window.
        Session session;
        session.loginUser = QStringLiteral("admin");
        session.loginRights = QStringLiteral("1");
        MainWindow form(session);
        form.show();
        MessageBox::takeRecords();
        if (field == QLatin1String("visitor")) {
            // The spin box holds no more than the card carries.
            QSpinBox* visitor = form.findChild<QSpinBox*>(QStringLiteral("fkldtime"));
            QCOMPARE(visitor->maximum(), 255);
            return;
        }
        MessageBox::Record expected { QStringLiteral("提示"), message };
        if (field == kCommunity) {
            controlOf<QLineEdit>(&form, QStringLiteral("spSkinEdit13"))->setText(value);
            controlOf<QPushButton>(&form, QStringLiteral("spSkinButton46"))->click();
        } else if (field == kLanBus) {
            controlOf<QLineEdit>(&form, QStringLiteral("spSkinEdit16"))->setText(value);
            controlOf<QPushButton>(&form, QStringLiteral("spSkinButton12"))->click();
        } else {
            expected.caption = QStringLiteral("警告");
            bool answered = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->findChild<QLineEdit*>(QStringLiteral("devNo"))->setText(value);
                dialog->findChild<QLineEdit*>(QStringLiteral("devname"))->setText(QStringLiteral("B栋"));
                dialog->findChild<QPushButton*>(QStringLiteral("spSkinButton2"))->click();
                answered = true;
                dialog->reject();
            });
            form.findChild<QTabWidget*>(QStringLiteral("mpc"))->setCurrentIndex(MainWindow::ElevatorIndex);
            MessageBox::takeRecords();
            controlOf<QPushButton>(&form, QStringLiteral("spSkinButton22"))->click();
            QVERIFY(answered);
        }
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { expected });
        QCOMPARE(stored(), before);
    }
};

QTEST_MAIN(TestRegisterRefusals)
#include "tst_register_refusals.moc"
