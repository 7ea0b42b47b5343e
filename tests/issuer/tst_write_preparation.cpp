// The write preparation: sector keys, block text conversion, check bytes and signature, and
// the sector layouts. Expected values were worked out by hand from the card layout rules,
// independently of this code.

#include "cards/WritePreparation.h"

#include <QTest>

namespace {

QString hexOf(const quint8* bytes, int n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), n).toHex().toUpper());
}

std::array<QString, 15> blockTexts(const CardBlocks& blocks)
{
    std::array<QString, 15> texts;
    for (int k = 0; k < 15; ++k)
        texts[k] = BlockBytesToText(blocks[k].data());
    return texts;
}

CardImage ownerImage()
{
    CardImage image;
    image.blocks = { QStringLiteral("000B007B02FFFF0A2017103000FF7F"),
        QStringLiteral("C1D2E3F4A5B6C7D8E9F0112233445566"), QStringLiteral("00010203040506070809"),
        QStringLiteral("0305"), QStringLiteral("1111111111111111"), QStringLiteral("2222222222222222"),
        QStringLiteral("3333333333333333"), QStringLiteral("4444444444444444"),
        QStringLiteral("5555555555555555"), QStringLiteral("6666666666666666"),
        QStringLiteral("7777777777777777"), QStringLiteral("8888888888888888"),
        QStringLiteral("0102FFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
        QStringLiteral("0100FFFFFFFFFFFFFFFFFFFFFFFFFFFF"), QString() };
    return image;
}

} // namespace

class TestWritePreparation : public QObject {
    Q_OBJECT
private slots:
    void perCardKey_data();
    void perCardKey();
    void fixedKey_data();
    void fixedKey();
    void blockText_data();
    void blockText();
    void ownerImageGolden_data();
    void ownerImageGolden();
    void headerCheckByteByType_data();
    void headerCheckByteByType();
    void counterWraps();
    void layouts();
    void settingsErrors();
};

void TestWritePreparation::perCardKey_data()
{
    QTest::addColumn<QByteArray>("uid");
    QTest::addColumn<QString>("key");
    QTest::addRow("small") << QByteArray::fromHex("01020304") << QStringLiteral("43A8040204020403");
    QTest::addRow("all FF, sums wrap")
        << QByteArray::fromHex("FFFFFFFF") << QStringLiteral("3AA3429E7E001E7E");
    // UID3 + UID2 + UID1 = 0x180: the ninth bit of the sum reaches K4 (C0, not 40).
    QTest::addRow("K4 without wrapping")
        << QByteArray::fromHex("00808080") << QStringLiteral("3C250350C08180C0");
    QTest::addRow("mixed") << QByteArray::fromHex("DEADBEEF") << QStringLiteral("E930458E2DAE0A0C");
}

void TestWritePreparation::perCardKey()
{
    QFETCH(QByteArray, uid);
    QFETCH(QString, key);
    const CardUid u { quint8(uid[0]), quint8(uid[1]), quint8(uid[2]), quint8(uid[3]) };
    QCOMPARE(hexOf(PerCardKey(u).data(), 8), key);
    LocalSettings settings;
    settings.sectorKey = QStringLiteral("A1B2C3D4E5F6");
    // Anything but key type 1 is the per-card key.
    for (const std::optional<int> keyType :
        { std::optional<int>(0), std::optional<int>(2), std::optional<int>() }) {
        settings.sectorKeyType = keyType;
        QCOMPARE(hexOf(SectorKey(settings, u).data(), 8), key);
    }
}

void TestWritePreparation::fixedKey_data()
{
    QTest::addColumn<QString>("keyDigits");
    QTest::addColumn<QString>("key");
    QTest::addRow("twelve digits") << QStringLiteral("A1B2C3D4E5F6") << QStringLiteral("A1B2C3D4E5F6E5F6");
    QTest::addRow("short and non-hex") << QStringLiteral("12G4") << QStringLiteral("1204000000000000");
    QTest::addRow("empty") << QString() << QStringLiteral("0000000000000000");
}

void TestWritePreparation::fixedKey()
{
    QFETCH(QString, keyDigits);
    QFETCH(QString, key);
    LocalSettings settings;
    settings.sectorKeyType = 1;
    settings.sectorKey = keyDigits;
    QCOMPARE(hexOf(SectorKey(settings, CardUid { 1, 2, 3, 4 }).data(), 8), key);
}

void TestWritePreparation::blockText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    QTest::addRow("empty") << QString() << QStringLiteral("00000000000000000000000000000000");
    QTest::addRow("30 digits") << QStringLiteral("0123456789abcdef0123456789ABCD")
                               << QStringLiteral("0123456789ABCDEF0123456789ABCD00");
    QTest::addRow("odd digit is a high nibble")
        << QStringLiteral("A") << QStringLiteral("A0000000000000000000000000000000");
    QTest::addRow("non-hex counts 0")
        << QStringLiteral("G1ZZ") << QStringLiteral("01000000000000000000000000000000");
    QTest::addRow("longer than 32 is cut") << QStringLiteral("00112233445566778899AABBCCDDEEFF1234")
                                           << QStringLiteral("00112233445566778899AABBCCDDEEFF");
}

void TestWritePreparation::blockText()
{
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    QCOMPARE(BlockBytesToText(BlockTextToBytes(text).data()), bytes);
}

void TestWritePreparation::ownerImageGolden_data()
{
    QTest::addColumn<bool>("fifthRead");
    QTest::addColumn<QStringList>("expected");
    const QStringList common = { QStringLiteral("0B00007B02FFFF0A2017103000FF7F8A"),
        QStringLiteral("C1D2E3F4A5B6C7D8E9F0112233445566"),
        QStringLiteral("00010203040506070809000000000000"),
        QStringLiteral("0305000000000000000000000000FF38"),
        QStringLiteral("11111111111111110000000000000000"),
        QStringLiteral("22222222222222220000000000000000"),
        QStringLiteral("33333333333333330000000000000000"),
        QStringLiteral("44444444444444440000000000000000"),
        QStringLiteral("55555555555555550000000000000000"),
        QStringLiteral("66666666666666660000000000000000"),
        QStringLiteral("77777777777777770000000000000000"),
        QStringLiteral("88888888888888880000000000000000") };
    const QString b13 = QStringLiteral("0100FFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    const QString b14 = QStringLiteral("5A00006B5B1F63276B2F7337908C0000");
    // Counter from the builder's block 12 (0201 + 0107) or from the card (1234 + 0107).
    QTest::addRow("fifth sector unreadable")
        << false << (common + QStringList { QStringLiteral("0803FFFFFFFFFFFFFFFFFFFF002C6C6C"), b13, b14 });
    QTest::addRow("counter carried over")
        << true << (common + QStringList { QStringLiteral("3B13FFFFFFFFFFFFFFFFFFFF00F6D28E"), b13, b14 });
}

void TestWritePreparation::ownerImageGolden()
{
    QFETCH(bool, fifthRead);
    QFETCH(QStringList, expected);
    SectorData fifth {};
    fifth[0] = 0x34;
    fifth[1] = 0x12;
    fifth[2] = 0x99; // only the counter is carried over
    LocalSettings settings;
    settings.ownerCheckWord = 300; // mod 256
    const quint8 word = SignatureWord(settings, 0x02);
    const CardBlocks blocks = PrepareCardImage(ownerImage(), CardUid { 0xA1, 0xB2, 0xC3, 0xD4 }, word,
        fifthRead ? std::optional(fifth) : std::nullopt);
    const auto texts = blockTexts(blocks);
    for (int k = 0; k < 15; ++k)
        QCOMPARE(texts[k], expected[k]);
}

void TestWritePreparation::headerCheckByteByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("block0");
    // A 30-digit block 0 ends in 00 unless the type carries a check byte there.
    QTest::addRow("01") << QStringLiteral("01") << QStringLiteral("0B00FFA401FFFFFFFFFFFFFFFFFFFF00");
    QTest::addRow("04") << QStringLiteral("04") << QStringLiteral("0B00FFA404FFFFFFFFFFFFFFFFFFFF00");
    QTest::addRow("08") << QStringLiteral("08") << QStringLiteral("0B00FFA408FFFFFFFFFFFFFFFFFFFF00");
    QTest::addRow("13") << QStringLiteral("13") << QStringLiteral("0B00FFA413FFFFFFFFFFFFFFFFFFFF00");
    QTest::addRow("06") << QStringLiteral("06") << QStringLiteral("0B00FFA406FFFFFFFFFFFFFFFFFFFF70");
    QTest::addRow("07") << QStringLiteral("07") << QStringLiteral("0B00FFA407FFFFFFFFFFFFFFFFFFFF71");
    QTest::addRow("02") << QStringLiteral("02") << QStringLiteral("0B00FFA402FFFFFFFFFFFFFFFFFFFF3F");
    QTest::addRow("03") << QStringLiteral("03") << QStringLiteral("0B00FFA403FFFFFFFFFFFFFFFFFFFF3F");
}

void TestWritePreparation::headerCheckByteByType()
{
    QFETCH(QString, type);
    QFETCH(QString, block0);
    CardImage image;
    image.blocks[0] = QStringLiteral("000BFFA4") + type + QString(20, QLatin1Char('F'));
    const CardBlocks blocks = PrepareCardImage(image, CardUid { 1, 2, 3, 4 }, 0, std::nullopt);
    QCOMPARE(BlockBytesToText(blocks[0].data()), block0);
}

void TestWritePreparation::counterWraps()
{
    CardImage image;
    image.blocks[0] = QStringLiteral("0001000103");
    SectorData fifth {};
    fifth[0] = 0xFF;
    fifth[1] = 0xFF;
    const CardBlocks blocks = PrepareCardImage(image, CardUid {}, 0, fifth);
    QCOMPARE(hexOf(blocks[12].data(), 2), QStringLiteral("0601")); // FFFF + 0107 keeps 16 bits
}

void TestWritePreparation::layouts()
{
    CardBlocks blocks {};
    for (int k = 0; k < 15; ++k)
        blocks[k].fill(quint8(k));
    const auto slotBytes = [](const SectorData& s) {
        return hexOf(s.data(), 1) + hexOf(s.data() + 16, 1) + hexOf(s.data() + 32, 1);
    };
    const SectorBuffers linear = LayOutSectors(blocks, 1);
    const QStringList linearSlots = { QStringLiteral("000102"), QStringLiteral("030405"),
        QStringLiteral("060708"), QStringLiteral("090A0B"), QStringLiteral("0C0D0E") };
    const SectorBuffers fixed = LayOutSectors(blocks, kFixedAreaCardKind);
    const QStringList fixedSlots = { QStringLiteral("020C0D"), QStringLiteral("0001FF"),
        QStringLiteral("030405"), QStringLiteral("060708"), QStringLiteral("090A0B") };
    const std::array<quint8, 5> configured { 8, 9, 10, 11, 12 };
    for (int s = 0; s < 5; ++s) {
        QCOMPARE(slotBytes(linear[s]), linearSlots[s]);
        QCOMPARE(slotBytes(fixed[s]), fixedSlots[s]);
        QCOMPARE(WriteSectorNumber(s, 1, configured), configured[s]);
        QCOMPARE(WriteSectorNumber(s, kFixedAreaCardKind, configured), quint8(s + 1));
        QCOMPARE(ReadSectorNumber(s, 1, configured), configured[s]);
    }
    QCOMPARE(hexOf(fixed[1].data() + 32, 16), QString(32, QLatin1Char('F')));
    const quint8 fixedReadOrder[] = { 2, 3, 4, 5, 1 };
    for (int i = 0; i < 5; ++i)
        QCOMPARE(ReadSectorNumber(i, kFixedAreaCardKind, configured), fixedReadOrder[i]);
}

void TestWritePreparation::settingsErrors()
{
    LocalSettings settings;
    settings.sectors = { 3, 4, std::nullopt, 6, 7 };
    std::array<quint8, 5> sectors {};
    QString error;
    QVERIFY(!ConfiguredSectors(settings, sectors, &error));
    QCOMPARE(error, QStringLiteral("扇区3设置有误：“”不是0到255之间的扇区号！"));
    settings.sectors[2] = 256;
    QVERIFY(!ConfiguredSectors(settings, sectors, &error));
    QCOMPARE(error, QStringLiteral("扇区3设置有误：“256”不是0到255之间的扇区号！"));
    settings.sectors[2] = 5;
    QVERIFY(ConfiguredSectors(settings, sectors, &error));
    QCOMPARE(sectors[1], quint8(4));

    settings.propertyCheckByte = 7;
    QCOMPARE(SignatureWord(settings, 0x01), quint8(0)); // other cards do not use the word
    settings.propertyCheckByte = -1;
    QCOMPARE(SignatureWord(settings, 0x03), quint8(0xFF));
}

QTEST_GUILESS_MAIN(TestWritePreparation)
#include "tst_write_preparation.moc"
