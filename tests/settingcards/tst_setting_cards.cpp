// Every setting card button of the main window, pressed with given control states against the
// in-process card issuer: the sectors written are those of the prepared image of the same
// inputs, the boxes shown are exact, and the config row changes by the settings the card
// carries only when the card was written.

#include "AppTestSupport.h"
#include "DbRows.h"

#include "InProcessIssuer.h"
#include "app/AdminCheck.h"
#include "app/MainWindow.h"
#include "cards/Clock.h"
#include "cards/FloorControlCards.h"
#include "cards/FloorTable.h"
#include "cards/FunctionCards.h"
#include "cards/RecordCards.h"
#include "cards/SectorCards.h"
#include "cards/WritePreparation.h"
#include "db/Settings.h"
#include "registers/CardRoad.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimeEdit>

#include <functional>

namespace {

// These are the two box titles: a general notice and a card-making notice.
const QString kNotice = QStringLiteral("提示");
const QString kCardNotice = QStringLiteral("制卡提示");
const QString kWritten = QStringLiteral("制作成功！");
const CardUid kUid { 1, 2, 3, 4 };

using Columns = QMap<QString, QString>;
using SetControls = std::function<void(QWidget* window)>;

// Written compares the card with the prepared image, Untouched expects zero bytes, and Unknown
// skips the card check.
enum class CardAfter { Written, Untouched, Unknown };

struct CardCase {
    // Refused cases use "0" and expect the no-rights box, yet some buttons still write with "0",
    // such as control disable, function card 1, the wipe and the function card.
    QString rights = QStringLiteral("1");
    QString button;
    SetControls set;
    CardImageBuilder image; // the prepared image of the same inputs, when Written
    CardAfter card = CardAfter::Written;
    // The boxes are compared exactly, in the order they were raised.
    QList<MessageBox::Record> boxes;
    // These values overwrite the config row read before the press. All other columns must stay as
    // they were.
    Columns saved; // config columns the card changes
    MessageBox::Button answer = MessageBox::NoButton; // to the wipe question
    std::function<void(IssuerModel&)> issuer; // no card, a fault
};

template <typename T> T* in(QWidget* window, const char* name)
{
    // Finds a control of the main window by its object name.
    return controlOf<T>(window, QString::fromLatin1(name));
}

void tick(QWidget* window, const char* name, bool on = true)
{
    in<QCheckBox>(window, name)->setChecked(on);
}

void choose(QWidget* window, const char* name, int item)
{
    in<QComboBox>(window, name)->setCurrentIndex(item);
}

void type(QWidget* window, const char* name, const QString& text)
{
    in<QLineEdit>(window, name)->setText(text);
}

void tickItems(QWidget* window, const char* list, const QList<int>& items)
{
    // Items are ticked by row index in the named list, in the order given.
    for (int i : items)
        in<QListWidget>(window, list)->item(i)->setCheckState(Qt::Checked);
}

void setSectors(QWidget* window, const QStringList& sectors)
{
    // The five edits in the order of 扇区1 to 扇区5. A bad third entry is reported as 扇区3.
    const char* const edits[]
        = { "spSkinEdit1", "spSkinEdit6", "spSkinEdit9", "spSkinEdit10", "spSkinEdit11" };
    for (int i = 0; i < 5; ++i)
        type(window, edits[i], sectors.at(i));
}

// 80 control bits with the given floor positions open.
QString openPositions(const QList<int>& positions)
{
    // Every position starts controlled as '1'. Position p opens at index p-1, so {1, 10} clears
    // characters 0 and 9 and leaves 78 ones.
    QString bits(80, QLatin1Char('1'));
    for (int p : positions)
        bits[p - 1] = QLatin1Char('0');
    return bits;
}

CardCase written(const char* button, SetControls set, CardImageBuilder image, const Columns& saved = {},
    const QString& rights = QStringLiteral("1"))
{
    CardCase c;
    c.rights = rights;
    c.button = QString::fromLatin1(button);
    c.set = std::move(set);
    c.image = std::move(image);
    // A written case expects exactly one box, the card notice with the success text.
    c.boxes = { box(kCardNotice, kWritten) };
    c.saved = saved;
    return c;
}

CardCase refused(const char* button)
{
    CardCase c;
    // "0" rights on these buttons produce only the no-rights box, so the card and the config row
    // stay as they were.
    c.rights = QStringLiteral("0");
    c.button = QString::fromLatin1(button);
    c.card = CardAfter::Untouched;
    c.boxes = { box(kNotice, noRightsText()) };
    return c;
}

// Stopped before the card issuer with a message.
CardCase stopped(const char* button, SetControls set, const QString& message)
{
    // A stopped case starts as a refusal, then restores rights and sets controls. The card stays
    // untouched, and it expects only the given notice.
    CardCase c = refused(button);
    c.rights = QStringLiteral("1");
    c.set = std::move(set);
    c.boxes = { box(kNotice, message) };
    return c;
}

CardCase failed(
    CardCase c, std::function<void(IssuerModel&)> issuer, CardAfter card, const MessageBox::Record& message)
{
    c.issuer = std::move(issuer);
    c.card = card;
    c.boxes = { message };
    // A write that fails must not store settings, so the expected config changes are dropped.
    c.saved.clear();
    return c;
}

SetControls nothing()
{
    return [](QWidget*) {};
}

CardImageBuilder plain(bool (*build)(const LocalSettings&, CardImage&, QString*))
{
    // A builder that needs only LocalSettings is wrapped as a CardImageBuilder.
    return build;
}

QByteArray sectorsOf(const SimCard& card)
{
    QByteArray bytes;
    // Joins 48 bytes from each of sectors 1 to 5, 240 bytes in all.
    for (int s = 1; s <= 5; ++s)
        bytes.append(reinterpret_cast<const char*>(card.sectors.at(s).data.data()), 48);
    return bytes;
}

// What the write puts in sectors 1 to 5 of a blank card for the image.
QByteArray preparedSectors(const CardImage& image)
{
    const CardBlocks blocks = PrepareCardImage(image, kUid, 0, SectorData {});
    QByteArray bytes;
    for (const SectorData& sector : LayOutSectors(blocks, 1))
        bytes.append(reinterpret_cast<const char*>(sector.data()), 48);
    return bytes;
}

} // namespace

// CardCase is registered so it can be a QTest data column.
Q_DECLARE_METATYPE(CardCase)

class TestSettingCards : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;
    std::unique_ptr<InProcessIssuer> m_issuer;

    void openForm(const QString& rights)
    {
        // The window opens on the floor control page with the case's rights.
        m_form = openMainWindow(m_session, MainWindow::FloorControlIndex, rights);
    }

    void click(const QString& button) { controlOf<QPushButton>(m_form.get(), button)->click(); }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        m_issuer = std::make_unique<InProcessIssuer>();
        m_issuer->model().placeCard(SimCard::blank(kUid, 1));
        // 自动修改卡密码 is stored as 关. laterCardsFollowTheFactorySettingCard ticks its checkbox when a
        // new key is wanted.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") },
            { QStringLiteral("卡密码类型"), QStringLiteral("1") },
            { QStringLiteral("卡密码"), QStringLiteral("FFFFFFFFFFFF") }, { QStringLiteral("扇区1"), "1" },
            { QStringLiteral("扇区2"), "2" }, { QStringLiteral("扇区3"), "3" },
            { QStringLiteral("扇区4"), "4" }, { QStringLiteral("扇区5"), "5" },
            { QStringLiteral("自动修改卡密码"), QStringLiteral("关") } }));
        // An elevator whose custom order leaves position 2 without a floor.
        Elevator gap = ElevatorRegister::newElevator();
        gap.number = 7;
        gap.name = QStringLiteral("C栋");
        gap.floorOrder = QStringLiteral("1,0,3");
        QVERIFY(ElevatorRegister::SaveElevator(gap));
    }

    void cleanup()
    {
        closeMainWindow(m_form);
        m_issuer.reset();
    }

    void cards_data();
    void cards();
    void laterCardsFollowTheFactorySettingCard();
};

void TestSettingCards::cards_data()
{
    QTest::addColumn<CardCase>("c");

    // Floor control.
    QTest::addRow("immediate control, floors 1 and 10") << written(
        "spSkinButton27",
        [](QWidget* w) {
            // Rows 0 and 9 are positions 1 and 10.
            tickItems(w, "ljlc", { 0, 9 });
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildImmediateControlCard(s, false, openPositions({ 1, 10 }), image, error);
        });
    QTest::addRow("immediate control, all ticked and the public floor") << written(
        "spSkinButton27",
        [](QWidget* w) {
            // Clicking the all box ticks all 64 positions. The ticked public floor turns into the
            // builder's true argument.
            in<QCheckBox>(w, "spSkinCheckRadioBox1")->click();
            tick(w, "mainfloor");
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            QList<int> all;
            for (int p = 1; p <= 64; ++p)
                all << p;
            return BuildImmediateControlCard(s, true, openPositions(all), image, error);
        });
    QTest::addRow("immediate control, a position without a floor stays controlled") << written(
        "spSkinButton27",
        [](QWidget* w) {
            // Choosing C栋 and then ticking all opens only positions 1 and 3, since position 2 has
            // floor 0 in its order.
            choose(w, "spSkinComboBox8", 1);
            in<QCheckBox>(w, "spSkinCheckRadioBox1")->click();
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildImmediateControlCard(s, false, openPositions({ 1, 3 }), image, error);
        });
    QTest::addRow("timed control, floor 3 of C栋") << written(
        "spSkinButton39",
        [](QWidget* w) {
            w->findChild<QTabWidget*>(QStringLiteral("spSkinPageControl1"))->setCurrentIndex(1);
            // Rows 2 and 6 of the weekday list become entries 2 and 6 of the builder's weekdays.
            tickItems(w, "Yzweek", { 6, 2 }); // Monday, Friday
            in<QTimeEdit>(w, "Yzstime")->setTime(QTime(8, 30));
            in<QTimeEdit>(w, "Yzetime")->setTime(QTime(17, 45));
            tick(w, "Tmainfloor");
            choose(w, "spSkinComboBox10", 1); // C栋: floors "1" and "3"
            // Row 1 of C栋's floor list is floor "3", so position 3 opens.
            tickItems(w, "lc", { 1 });
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            TimedControlInput t;
            t.weekdays = { false, false, true, false, false, false, true };
            t.start = QTime(8, 30);
            t.end = QTime(17, 45);
            t.mainFloor = true;
            t.floorBits = openPositions({ 3 });
            return BuildTimedControlCard(s, t, image, error);
        });
    QTest::addRow("switch") << written("spSkinButton33", nothing(), plain(BuildSwitchCard));
    QTest::addRow("switch, operator") << refused("spSkinButton33");
    QTest::addRow("timed control, operator") << refused("spSkinButton39");
    {
        CardCase c
            = written("spSkinButton7", nothing(), plain(BuildControlDisableCard), {}, QStringLiteral("0"));
        // The control disable card is written even with "0" rights, and it shows its own
        // instruction text instead of the card notice.
        c.boxes = { box(
            kNotice, QStringLiteral("制作成功！请到电梯内刷卡，长响禁止楼层管控，短响允许楼层管控")) };
        QTest::addRow("control disable, operator") << c;
    }

    // Function settings.
    QTest::addRow("function card 1, operator") << written(
        "makefunCard", [](QWidget* w) { tick(w, "sx1"); },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildFunctionCard1(s, true, false, image, error);
        },
        { { QStringLiteral("物业安全级别"), "0" }, { QStringLiteral("业主安全级别"), "1" } },
        QStringLiteral("0"));
    QTest::addRow("function lock") << written("bFUNLock", nothing(), plain(BuildFunctionLockCard));
    // The factory page's own button writes the same lock card.
    QTest::addRow("function lock, factory page")
        << written("spSkinButton42", nothing(), plain(BuildFunctionLockCard));
    QTest::addRow("function lock, operator") << refused("bFUNLock");
    QTest::addRow("clear") << written(
        "spSkinButton21",
        [](QWidget* w) {
            tick(w, "Crb1");
            tick(w, "Crb5");
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            // Ticking Crb1 and Crb5 sets entries 0 and 4 of the six clear flags.
            return BuildClearCard(s, { true, false, false, false, true, false }, image, error);
        });
    QTest::addRow("clear, operator") << refused("spSkinButton21");
    {
        CardCase c = written(
            "spSkinButton13", nothing(),
            [](const LocalSettings&, CardImage& image, QString*) {
                image = BuildDataWipeImage();
                return true;
            },
            {}, QStringLiteral("0"));
        // The question box is answered Yes, and then the success box follows it.
        c.answer = MessageBox::Yes;
        c.boxes = { box(kNotice, QStringLiteral("确定要清除卡中所有数据吗?请谨慎操作")),
            box(kNotice, QStringLiteral("清除成功！")) };
        QTest::addRow("wipe, operator") << c;
        CardCase declined = c;
        declined.answer = MessageBox::No;
        // Answering No leaves only the question box and an untouched card.
        declined.card = CardAfter::Untouched;
        declined.boxes = { c.boxes.first() };
        QTest::addRow("wipe declined") << declined;
        CardCase noCard = failed(
            c, [](IssuerModel& m) { m.removeCard(); }, CardAfter::Unknown, box(kNotice, "没有检测到IC卡！"));
        // failed replaces the boxes with the no-card notice, so the question is put back in front
        // of it.
        noCard.boxes.prepend(c.boxes.first());
        QTest::addRow("wipe, no card") << noCard;
    }

    // Factory settings.
    const Columns functionSaved { { QStringLiteral("业主安全级别"), "2" },
        { QStringLiteral("物业安全级别"), "4" }, { QStringLiteral("4851协议"), "5" },
        { QStringLiteral("4852协议"), "4" } };
    QTest::addRow("function card, operator") << written(
        "spSkinButton38",
        [](QWidget* w) {
            choose(w, "spSkinComboBox4", 2);
            choose(w, "spSkinComboBox5", 4);
            choose(w, "spSkinComboBox3", 5);
            choose(w, "spSkinComboBox2", 4);
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildFunctionCard(s, { 2, 4, 5, 4 }, image, error);
        },
        functionSaved, QStringLiteral("0"));
    const auto sectorCard = [](int keyType, const QString& key) {
        // Every sector setting builder writes sectors 8 to 12. Only the key type and key text
        // differ.
        return [keyType, key](const LocalSettings& s, CardImage& image, QString* error) {
            SectorKeyInput k;
            k.sectors = { 8, 9, 10, 11, 12 };
            k.keyType = keyType;
            k.keyText = key;
            return BuildSectorSettingCard(s, k, image, error);
        };
    };
    const auto sectorControls = [](int keyType, const QString& key, const QStringList& sectors) {
        // Sets the five sector edits, the key type box and the key edit.
        return [=](QWidget* w) {
            setSectors(w, sectors);
            choose(w, "spSkinComboBox6", keyType);
            type(w, "spSkinEdit12", key);
        };
    };
    const QStringList newSectors { "8", "9", "10", "11", "12" };
    const Columns sectorsSaved { { QStringLiteral("扇区1"), "8" }, { QStringLiteral("扇区2"), "9" },
        { QStringLiteral("扇区3"), "10" }, { QStringLiteral("扇区4"), "11" },
        { QStringLiteral("扇区5"), "12" } };
    Columns fixedKeySaved = sectorsSaved;
    fixedKeySaved.insert(QStringLiteral("卡密码类型"), "1");
    fixedKeySaved.insert(QStringLiteral("卡密码"), "112233445566");
    QTest::addRow("sector setting, fixed key") << written("spSkinButton29",
        sectorControls(1, "112233445566", newSectors), sectorCard(1, "112233445566"), fixedKeySaved);
    Columns perCardSaved = sectorsSaved;
    perCardSaved.insert(QStringLiteral("卡密码类型"), "0");
    // Key type 0 stores an empty key even though a key was typed.
    perCardSaved.insert(QStringLiteral("卡密码"), "");
    QTest::addRow("sector setting, a key per card stores no key") << written("spSkinButton29",
        sectorControls(0, "112233445566", newSectors), sectorCard(0, "112233445566"), perCardSaved);
    QTest::addRow("sector setting, a sector beyond a byte") << stopped("spSkinButton29",
        sectorControls(1, "112233445566", { "8", "9", "300", "11", "12" }), "扇区3须在0到255之间：“300”");
    QTest::addRow("sector setting, a sector no number") << stopped("spSkinButton29",
        sectorControls(1, "112233445566", { "8", "9", "x", "11", "12" }), "扇区3必须是0到255之间的整数");
    // The repeated value is named in the refusal.
    QTest::addRow("sector setting, a sector twice")
        << stopped("spSkinButton29", sectorControls(1, "112233445566", { "8", "9", "9", "11", "12" }),
               "五个扇区不能重复：9号扇区出现两次");
    // Eleven digits are refused, because a fixed key needs twelve hex digits.
    QTest::addRow("sector setting, a fixed key of 11 digits") << stopped("spSkinButton29",
        sectorControls(1, "70381570381", newSectors), "固定密码须为12位十六进制数字：“70381570381”");
    QTest::addRow("sector lock") << written("spSkinButton20", nothing(), plain(BuildSectorLockCard));
    QTest::addRow("sector lock, operator") << refused("spSkinButton20");

    // The factory controls set community 12, the four choices, the blacklist kind, the checkboxes
    // and the sectors 8 to 12 with a fixed key.
    const auto factoryControls = [sectorControls, newSectors](QWidget* w) {
        type(w, "spSkinEdit13", "12");
        choose(w, "spSkinComboBox4", 1);
        choose(w, "spSkinComboBox5", 1);
        choose(w, "spSkinComboBox3", 0);
        choose(w, "spSkinComboBox2", 0);
        choose(w, "spSkinComboBox7", 1);
        tick(w, "spSkinCheckRadioBox3");
        tick(w, "spSkinCheckRadioBox4", false);
        tick(w, "spSkinCheckRadioBox5");
        sectorControls(1, "A1B2C3D4E5F6", newSectors)(w);
    };
    Columns factorySaved = sectorsSaved;
    factorySaved.insert(Columns { { QStringLiteral("xqno"), "12" }, { QStringLiteral("卡密码类型"), "1" },
        { QStringLiteral("卡密码"), "A1B2C3D4E5F6" }, { QStringLiteral("业主安全级别"), "1" },
        { QStringLiteral("物业安全级别"), "1" }, { QStringLiteral("4851协议"), "0" },
        { QStringLiteral("4852协议"), "0" }, { QStringLiteral("黑名单类型"), "1" },
        { QStringLiteral("使用记录开关"), QStringLiteral("开") } });
    const CardCase factory = written(
        "spSkinButton47", factoryControls,
        [](const LocalSettings&, CardImage& image, QString* error) {
            FactorySettingInput f;
            f.communityNumber = 12;
            f.choices = { 1, 1, 0, 0 };
            f.blacklistKind = 1;
            f.sectorKey.sectors = { 8, 9, 10, 11, 12 };
            f.sectorKey.keyType = 1;
            f.sectorKey.keyText = QStringLiteral("A1B2C3D4E5F6");
            f.usageLog = true;
            f.clearBlacklist = true;
            f.clearControlStates = true; // ticked when the page opens
            return BuildFactorySettingCard(f, image, error);
        },
        factorySaved);
    QTest::addRow("factory setting") << factory;
    QTest::addRow("factory setting, no card") << failed(
        factory, [](IssuerModel& m) { m.removeCard(); }, CardAfter::Unknown,
        box(kCardNotice, "未检测到有效IC卡！"));
    QTest::addRow("factory setting, a sector not written") << failed(
        factory, [](IssuerModel& m) { m.injectFault(IssuerFault::Status, 0, 0x28); }, CardAfter::Unknown,
        box(kCardNotice, "信息写入失败！"));

    // Card change and record cards.
    const auto ownerChangeControls = [](const QString& oldWord) {
        return [oldWord](QWidget* w) {
            type(w, "spSkinEdit14", oldWord);
            type(w, "spSkinEdit17", "7");
            in<QDateEdit>(w, "spSkinDateEdit1")->setDate(QDate(2017, 9, 12));
            in<QDateEdit>(w, "spSkinDateEdit2")->setDate(QDate(2100, 1, 1));
            tick(w, "spSkinCheckRadioBox2");
        };
    };
    const CardCase ownerChange = written("spSkinButton59", ownerChangeControls("3"),
        [](const LocalSettings& s, CardImage& image, QString* error) {
            // The fields are old word 3, new word 7, the two dates and the ticked limit. The
            // stored dates use the ISO form.
            return BuildOwnerCardChangeCard(
                s, { 3, 7, QDate(2017, 9, 12), QDate(2100, 1, 1), true }, image, error);
        },
        { { QStringLiteral("OldUserCheck"), "3" }, { QStringLiteral("UserCheck"), "7" },
            { QStringLiteral("UserEffectDate"), "2017-09-12" },
            { QStringLiteral("UserLessThanDate"), "2100-01-01" }, { QStringLiteral("UserLimitedEn"), "1" } });
    QTest::addRow("owner card change") << ownerChange;
    // With this fault, no sector of the card is changed, so the card is checked as untouched.
    QTest::addRow("owner card change, a sector not written") << failed(
        ownerChange, [](IssuerModel& m) { m.injectFault(IssuerFault::Status, 0, 0x28, 5); },
        CardAfter::Untouched, box(kCardNotice, "信息写入失败！"));
    QTest::addRow("owner card change, no old word")
        << stopped("spSkinButton59", ownerChangeControls(""), "旧加密字不能为空");
    QTest::addRow("owner card change, a word beyond a byte")
        << stopped("spSkinButton59", ownerChangeControls("256"), "旧加密字须在0到255之间：“256”");
    QTest::addRow("owner card change, operator") << refused("spSkinButton59");
    QTest::addRow("property card change") << written(
        "spSkinButton61",
        [](QWidget* w) {
            type(w, "spSkinEdit18", "9");
            tick(w, "spSkinCheckRadioBox8", false);
        },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildPropertyCardChangeCard(s, 9, false, image, error);
        },
        { { QStringLiteral("AdminCheck"), "9" }, { QStringLiteral("AdminLimitedEn"), "0" } });
    QTest::addRow("property card change, operator") << refused("spSkinButton61");
    QTest::addRow("record transfer") << written(
        "spSkinButton60", [](QWidget* w) { type(w, "spSkinEdit19", "5"); },
        [](const LocalSettings& s, CardImage& image, QString* error) {
            return BuildRecordTransferCard(s, 5, image, error);
        });
    QTest::addRow("record transfer, operator") << refused("spSkinButton60");
    QTest::addRow("record clear") << written("spSkinButton64", nothing(), plain(BuildRecordClearCard));
    QTest::addRow("record clear, operator") << refused("spSkinButton64");
}

void TestSettingCards::cards()
{
    QFETCH(CardCase, c);
    // The issuer fault or the card removal is applied before the window opens.
    if (c.issuer)
        c.issuer(m_issuer->model());
    const Columns before = configRow();
    openForm(c.rights);
    if (c.set)
        c.set(m_form.get());
    if (c.answer != MessageBox::NoButton)
        MessageBox::setNextAnswer(c.answer);
    click(c.button);

    QCOMPARE(MessageBox::takeRecords(), c.boxes);
    // The progress bar must be back at 0 after every press, whether it succeeded or failed.
    QCOMPARE(controlOf<QProgressBar>(m_form.get(), QStringLiteral("ProgressBar1"))->value(), 0);
    // The expected row is the earlier row with the case's saved columns written over it.
    Columns after = before;
    for (auto it = c.saved.cbegin(); it != c.saved.cend(); ++it)
        after.insert(it.key(), it.value());
    QCOMPARE(configRow(), after);
    if (c.card == CardAfter::Unknown)
        return;
    const QByteArray sectors = sectorsOf(m_issuer->model().card());
    if (c.card == CardAfter::Untouched) {
        // An untouched blank card still reads 240 zero bytes.
        QCOMPARE(sectors, QByteArray(5 * 48, '\0'));
        return;
    }
    LocalSettings settings;
    // The expected image uses community 11, the same as the stored xqno.
    settings.communityNumber = 11;
    CardImage image;
    QString error;
    QVERIFY2(c.image(settings, image, &error), qPrintable(error));
    // Comparing upper-case hex shows exactly which bytes differ.
    QCOMPARE(sectors.toHex().toUpper(), preparedSectors(image).toHex().toUpper());
}

// The sectors and key a factory setting card stored are those of the next card.
void TestSettingCards::laterCardsFollowTheFactorySettingCard()
{
    openForm(QStringLiteral("1"));
    setSectors(m_form.get(), { "8", "9", "10", "11", "12" });
    choose(m_form.get(), "spSkinComboBox6", 1);
    type(m_form.get(), "spSkinEdit12", "A1B2C3D4E5F6");
    // The factory card stores sectors 8 to 12 and key A1B2C3D4E5F6 as the current settings.
    click(QStringLiteral("spSkinButton47"));
    QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kCardNotice, kWritten) });

    // A second blank card with another uid takes the place of the first.
    m_issuer->model().placeCard(SimCard::blank({ 5, 6, 7, 8 }, 1));
    tick(m_form.get(), "spSkinCheckBox2"); // "自动修改IC卡密码": the blank card takes the new key
    click(QStringLiteral("spSkinButton33"));
    QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kCardNotice, kWritten) });
    const SimCard& card = m_issuer->model().card();
    const std::array<quint8, 6> key { 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6 };
    // The switch card lands in sector 8, which is now the first stored sector, under the new key.
    QVERIFY(card.sectors.at(8).key == key);
    // The first five bytes of sector 8 are compared with the expected switch card bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(card.sectors.at(8).data.data()), 5).toHex().toUpper(),
        QByteArray("0B00FFDC12"));
    QVERIFY(card.sectors.at(1).data == SimSector().data); // the old first sector is left alone
}

QTEST_MAIN(TestSettingCards)
#include "tst_setting_cards.moc"
