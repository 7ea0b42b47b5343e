// A value the registers refuse is refused alike through the register, liftcard-cli and the
// window, with the same message, and nothing is stored.

#include "CliRun.h"
#include "app/AddElevatorDialog.h"
#include "app/FloorsDialog.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"
#include "registers/Session.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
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
    int owners = 0;
    bool operator==(const Stored& o) const
    {
        return elevators == o.elevators && community == o.community && lanBus == o.lanBus
            && owners == o.owners;
    }
};

Stored stored()
{
    Stored s;
    for (const ElevatorRegister::Row& row : ElevatorRegister::allRows())
        s.elevators << numberText(row.elevator.number) + QLatin1Char(' ') + row.elevator.name;
    readSetting(kCommunity, &s.community);
    readSetting(kLanBus, &s.lanBus);
    QSqlQuery q(Db::connection());
    s.owners
        = q.exec(QStringLiteral("SELECT count(*) FROM \"UserIcinfo\"")) && q.next() ? q.value(0).toInt() : -1;
    return s;
}

char* toString(const Stored& s)
{
    return QTest::toString(QStringLiteral("[%1] %2 %3 owners %4")
                               .arg(s.elevators.join(QLatin1Char(',')), s.community, s.lanBus)
                               .arg(s.owners));
}

// The text a JSON value stands for in the owner record: a number as it was written.
QString textOf(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest) : v.toString();
}

// Elevator A栋 (number 3) with floor 1 and no room number, as slot 1 of an owner.
OwnerElevator slotOfA()
{
    Elevator a;
    ElevatorRegister::LoadElevator(3, a);
    OwnerElevator slot = OwnerRegister::slotFor(a);
    FloorSet floors;
    OwnerRegister::floorsFromNames(slot, { QStringLiteral("1") }, &floors);
    slot.floors = floors;
    return slot;
}

OwnerElevators eightTaken()
{
    OwnerElevators owned;
    owned.elevators.fill(slotOfA());
    return owned;
}

// The owner record of the owner rows with key set to value (keys as liftcard-cli names them).
Owner ownerWith(const QString& key, const QJsonValue& value)
{
    Owner o;
    o.number = 1;
    o.name = QStringLiteral("张三");
    o.elevators[0] = slotOfA();
    const QString text = textOf(value);
    if (key == QLatin1String("Name"))
        o.name = text;
    else if (key == QLatin1String("Addr"))
        o.address = text;
    else if (key == QLatin1String("Tel"))
        o.phone = text;
    else if (key == QLatin1String("Times"))
        o.limits.useCount = text.toInt();
    else if (key == QLatin1String("PayDayTimes"))
        o.topUpCounter = numberFromText(text);
    else if (key == QLatin1String("PassNum"))
        o.elevators[0].roomNumber = text;
    else if (key == QLatin1String("floors"))
        OwnerRegister::floorsFromText(text, &o.elevators[0].floors);
    return o;
}

// The same owner as liftcard-cli's JSON input.
QString ownerInputWith(const QString& key, const QJsonValue& value)
{
    const QJsonObject slot { { "Num", "3" }, { "floors", QJsonArray { "1" } } };
    QJsonObject dev = slot;
    QJsonObject in { { "ID", "1" }, { "Name", "张三" } };
    if (key == QLatin1String("Times"))
        in.insert(QStringLiteral("UEnable"), QJsonObject { { key, value } });
    else if (key == QLatin1String("flg"))
        in.insert(QStringLiteral("UEnable"), QJsonObject { { "EnTime", QJsonObject { { key, value } } } });
    else if (key == QLatin1String("PassNum") || key == QLatin1String("floors"))
        dev.insert(key, value);
    else if (key != QLatin1String("elevators"))
        in.insert(key, value);
    QJsonArray devs { dev };
    for (int i = 1; key == QLatin1String("elevators") && i < value.toInt(); ++i)
        devs.append(slot);
    in.insert(QStringLiteral("Devs"), devs);
    return QString::fromUtf8(QJsonDocument(in).toJson(QJsonDocument::Compact));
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
        Elevator a = ElevatorRegister::newElevator();
        a.number = 3;
        a.name = QStringLiteral("A栋");
        QVERIFY(ElevatorRegister::addElevator(a));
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
        QTest::addRow("taken name") << "name"
                                    << "A栋" << QStringLiteral("电梯名称已存在，请重新填写!");
        QTest::addRow("community abc") << kCommunity << "abc" << community;
        QTest::addRow("community -1") << kCommunity << "-1" << community;
        QTest::addRow("community empty") << kCommunity << "" << QStringLiteral("小区号不能为空!");
        QTest::addRow("address with a quote")
            << kLanBus << "abc'def" << QStringLiteral("局域总线IP必须是IPv4地址或主机名!");
        QTest::addRow("address 256.1.1.1")
            << kLanBus << "256.1.1.1" << QStringLiteral("局域总线IP必须是IPv4地址或主机名!");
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
            Elevator d = ElevatorRegister::newElevator();
            d.name = QStringLiteral("B栋");
            if (field == QLatin1String("num"))
                d.number = ElevatorRegister::optionalNumberFromText(value);
            else if (field == QLatin1String("name"))
                d.name = value;
            else
                d.visitorLinkTime = ElevatorRegister::numberFromText(value);
            QVERIFY(!ElevatorRegister::addElevator(d, &error));
        }
        QCOMPARE(error, message);
        QCOMPARE(stored(), before);

        // liftcard-cli.
        const QStringList args = setting
            ? QStringList { "settings", "set", field, value, "--database", m_path }
            : QStringList { "elevator", "add", "--name", field == QLatin1String("name") ? value : "B栋",
                  "--" + field, value, "--database", m_path };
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
                const bool name = field == QLatin1String("name");
                dialog->findChild<QLineEdit*>(QStringLiteral("devNo"))
                    ->setText(name ? QStringLiteral("5") : value);
                dialog->findChild<QLineEdit*>(QStringLiteral("devname"))
                    ->setText(name ? value : QStringLiteral("B栋"));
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

    void ownerRefusals_data()
    {
        QTest::addColumn<QString>("key"); // as liftcard-cli's owner JSON names it
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dialogMessage"); // what the floor dialogs show; empty: no such field there
        const QString room = QStringLiteral("门牌号必须是0到65535之间的整数!");
        const QString noFloor = QStringLiteral("楼层不能为空,请添加!");
        QTest::addRow("name with a tab")
            << "Name" << QJsonValue("张\t三") << QStringLiteral("姓名不能包含制表符、换行等控制字符!")
            << QString();
        QTest::addRow("address with a newline")
            << "Addr" << QJsonValue("1栋\n101") << QStringLiteral("住址不能包含制表符、换行等控制字符!")
            << QString();
        QTest::addRow("phone with a NUL")
            << "Tel" << QJsonValue(QStringLiteral("138") + QChar(0))
            << QStringLiteral("电话不能包含制表符、换行等控制字符!") << QString();
        QTest::addRow("count 10000") << "Times" << QJsonValue("10000")
                                     << QStringLiteral("有效次数必须是0到9999之间的整数!") << QString();
        QTest::addRow("top-up counter 256") << "PayDayTimes" << QJsonValue("256")
                                            << QStringLiteral("充值次数必须是0到255之间的整数!") << QString();
        QTest::addRow("room number 65536")
            << "PassNum" << QJsonValue("65536") << QStringLiteral("A栋的") + room << room;
        QTest::addRow("room number 2.5")
            << "PassNum" << QJsonValue(2.5) << QStringLiteral("A栋的") + room << room;
        QTest::addRow("elevator without floors")
            << "floors" << QJsonValue("") << QStringLiteral("A栋的") + noFloor << noFloor;
        const QString ninth = QStringLiteral("不能再添加电梯,数量已达到上限值!");
        QTest::addRow("ninth elevator") << "elevators" << QJsonValue(9) << ninth << ninth;
    }

    void ownerRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        QFETCH(QString, dialogMessage);
        const Stored before = stored();

        // The register.
        QString error;
        if (key == QLatin1String("elevators")) {
            OwnerElevators owned = eightTaken();
            QVERIFY(!OwnerRegister::addElevator(owned, slotOfA(), &error));
        } else {
            QCOMPARE(OwnerRegister::SaveOwner(ownerWith(key, value), OwnerRegister::SaveMode::Add, &error),
                OwnerRegister::SaveResult::Refused);
        }
        QCOMPARE(error, message);
        QCOMPARE(stored(), before);

        // liftcard-cli, which takes neither 注销 nor the top-up counter.
        if (key != QLatin1String("Enable") && key != QLatin1String("PayDayTimes")) {
            const CliRun run
                = runCliInProcess({ "owner", "add", "--database", m_path }, ownerInputWith(key, value));
            QCOMPARE(run.err, message + QLatin1Char('\n'));
            QCOMPARE(run.status, 1);
            QCOMPARE(stored(), before);
        }

        // The floor dialogs, where elevators, floors and room numbers are typed.
        if (dialogMessage.isEmpty())
            return;
        const MessageBox::Record expected { QStringLiteral("警告"), dialogMessage };
        const auto type = [&](QDialog* dialog) {
            if (key == QLatin1String("PassNum"))
                dialog->findChild<QLineEdit*>(QStringLiteral("spSkinEdit1"))->setText(textOf(value));
            auto* floors = dialog->findChild<QListWidget*>(QStringLiteral("lc"));
            for (int i = 0; i < floors->count(); ++i)
                floors->item(i)->setCheckState(
                    i == 0 && key != QLatin1String("floors") ? Qt::Checked : Qt::Unchecked);
            dialog->findChild<QPushButton*>(QStringLiteral("spSkinButton1"))->click();
        };
        Elevator a;
        QVERIFY(ElevatorRegister::LoadElevator(3, a));
        OwnerElevators owned = key == QLatin1String("elevators") ? eightTaken() : OwnerElevators();
        const int takenBefore = owned.takenCount();
        AddElevatorDialog chooser;
        chooser.offer({ a }, &owned);
        chooser.prepareToShow();
        type(&chooser);
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { expected });
        QCOMPARE(owned.takenCount(), takenBefore);
        if (key == QLatin1String("elevators"))
            return; // the floor editor changes an elevator the owner has
        OwnerElevator slot = slotOfA();
        FloorsDialog editor;
        editor.setSlot(&slot);
        editor.prepareToShow();
        type(&editor);
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { expected });
        QCOMPARE(slot.floors, slotOfA().floors);
        QCOMPARE(slot.roomNumber, QString());
    }
};

QTEST_MAIN(TestRegisterRefusals)
#include "tst_register_refusals.moc"
