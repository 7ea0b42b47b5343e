// Random images, random looked-up rows and random record areas: the decoders and the record
// parser must never fail or read outside their input (the tests run under ASan and UBSan).

#include "reading/CardDecoders.h"
#include "reading/UsageRecords.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Draws every random value from one generator seeded in the constructor, so each run repeats the
// same sequence of cards, rows and areas.
class Fuzzer {
public:
    explicit Fuzzer(quint32 seed)
        : m_rng(seed)
    {
    }

    int below(int n) { return int(m_rng.bounded(quint32(n))); }

    // Text of random length from a mix of hex digits and characters a block never holds.
    QString text(int maxLength)
    {
        static const QString alphabet
            = QStringLiteral("0123456789ABCDEFabcdefFFFFBB00 -,xG\t\u00e9\u5c42\U0001F600");
        QString out;
        // Length 0 to maxLength. The last alphabet character takes two UTF-16 units and at() picks
        // one unit at a time, so lone surrogate halves can appear.
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i)
            out += alphabet.at(below(int(alphabet.size())));
        return out;
    }

    QString hex(int digits)
    {
        QString out;
        for (int i = 0; i < digits; ++i)
            out += QLatin1Char("0123456789ABCDEF"[below(16)]);
        return out;
    }

    QString block()
    {
        // Half the draws give a full 32-digit hex block; the rest give an empty block, random
        // text, or 0 to 39 hex digits.
        switch (below(6)) {
        case 0:
            return QString();
        case 1:
            return text(40);
        case 2:
            return hex(below(40));
        default:
            return hex(32);
        }
    }

    CardImage image()
    {
        static const char* const codes[] = { "01", "02", "03", "04", "05", "06", "07", "08", "09", "0A", "0E",
            "0F", "12", "16", "17", "21", "zz", "0" };
        CardImage card;
        for (QString& b : card.blocks)
            b = block();
        // Three draws in four put a type code at characters 8 and 9 of block 0, padding a shorter
        // block with '0' (an empty one becomes "00000000" plus the code); the code "0" shifts the
        // rest left by one.
        if (below(4) != 0) { // mostly a real type code, so that the decoders run
            QString& b0 = card.blocks[0];
            const QString code = QLatin1String(codes[below(int(std::size(codes)))]);
            b0 = b0.left(8).leftJustified(8, QLatin1Char('0')) + code + b0.mid(10);
        }
        return card;
    }

    QString number()
    {
        // Mostly -10 to 69, sometimes any signed 32-bit value, and one time in five random text,
        // which toInt turns into 0 unless it parses.
        switch (below(5)) {
        case 0:
            return text(6);
        case 1:
            return QString::number(qint64(m_rng.generate()) - 0x80000000LL);
        default:
            return QString::number(below(80) - 10);
        }
    }

    QString floorOrder()
    {
        // One in three empty; otherwise up to 79 comma-separated names, mostly numbers from -5 to
        // 64.
        if (below(3) == 0)
            return QString();
        QStringList names;
        const int n = below(80);
        for (int i = 0; i < n; ++i)
            names << (below(3) == 0 ? text(4) : QString::number(below(70) - 5));
        return names.join(QLatin1Char(','));
    }

    ReadLookups lookups()
    {
        ReadLookups l;
        // Both lookups capture this, so the Fuzzer must outlive them, and they draw from the same
        // generator as image(); found or not found is random, an elevator three times in four.
        l.owner = [this](int, Owner* row) {
            row->name = text(8);
            row->limits.active = below(2) != 0;
            return below(2) == 0;
        };
        l.elevator = [this](int, Elevator* row) {
            row->name = text(8);
            row->topFloor = number().toInt();
            row->basements = number().toInt();
            row->floorOrder = floorOrder();
            return below(4) != 0;
        };
        return l;
    }

    QByteArray bytes(int maxLength)
    {
        QByteArray out(below(maxLength + 1), '\0');
        for (char& c : out)
            c = char(below(256));
        return out;
    }

private:
    QRandomGenerator m_rng;
};

} // namespace

class TestReadingFuzz : public QObject {
    Q_OBJECT

private slots:
    void decoders()
    {
        Fuzzer fuzz(20170101);
        const ReadLookups lookups = fuzz.lookups();
        Owner user;
        PropertyCard admin;
        for (int i = 0; i < 20000; ++i) {
            const CardImage card = fuzz.image();
            const CardReading reading = decodeCard(card, lookups, user, admin);
            QVERIFY(reading.typeCode.size() <= 2);
            for (const ReadMessage& m : reading.messages)
                QVERIFY(m.afterLine >= 0 && m.afterLine <= reading.lines.size());
            if (reading.typeCode == QLatin1String("02")) {
                QVERIFY(reading.lines.size() >= 8);
                QCOMPARE(reading.dialog, ReadDialog::Owner);
            }
            if (reading.typeCode == QLatin1String("06"))
                QCOMPARE(reading.lines.size(), 12);
        }
    }

    void recordArea()
    {
        Fuzzer fuzz(902);
        for (int i = 0; i < 3000; ++i) {
            // Every tenth area may run past the 902 records the parser reads; the rest hold at
            // most 60 bytes.
            const QByteArray area = fuzz.bytes(i % 10 == 0 ? 6000 : 60);
            const QVector<UsageRecord> rows = parseRecordArea(area);
            // A row needs a full 5-byte record and the parser stops after kRecordCount records, so
            // both bound the count.
            QVERIFY(rows.size() <= qMin<qsizetype>(UsageRecords::kRecordCount, area.size() / 5));
            for (const UsageRecord& row : rows) {
                QVERIFY(row.time.isValid());
                const int card = row.cardNumber;
                QVERIFY(card >= 1 && card <= 65500);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestReadingFuzz)
#include "tst_reading_fuzz.moc"
