// A file written by the release that kept every field as text (owners with and without limits
// and windows, elevators with a floor order, property cards active and cancelled, issued cards,
// a blacklist): every column the records hold reads into its typed field and writes back as
// the very text the file holds, and the registers save what they load without changing a
// stored text.

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "db/RecordColumns.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"
#include "registers/PropertyRegister.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

using Table = QVector<QStringList>;

// Every row of the table, every column as text, in the file's order.
Table tableText(const QString& table)
{
    QSqlQuery q(Db::connection());
    Table rows;
    if (!q.exec(QStringLiteral("SELECT * FROM ") + Db::quoted(table) + QStringLiteral(" ORDER BY rid")))
        return rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
        rows << row;
    }
    return rows;
}

// Reads every row of the table into a record and checks that each column writes back as its
// stored text.
template <typename Record>
void checkColumns(const QString& table, const std::vector<Db::TextColumn<Record>>& columns, int expectedRows)
{
    QSqlQuery q(Db::connection());
    QVERIFY(q.exec(QStringLiteral("SELECT ") + Db::columnList(columns) + QStringLiteral(" FROM ")
        + Db::quoted(table) + QStringLiteral(" ORDER BY rid")));
    int rows = 0;
    while (q.next()) {
        ++rows;
        Record record;
        for (int i = 0; i < int(columns.size()); ++i) {
            const Db::TextColumn<Record>& c = columns[size_t(i)];
            QVERIFY2(!c.read || c.read(q.value(i).toString(), record), qPrintable(c.name));
        }
        // Derived columns (the limit type) are written from the fields they follow.
        for (int i = 0; i < int(columns.size()); ++i) {
            const Db::TextColumn<Record>& c = columns[size_t(i)];
            QCOMPARE(c.name + QLatin1Char('=') + c.write(record),
                c.name + QLatin1Char('=') + q.value(i).toString());
        }
    }
    QCOMPARE(rows, expectedRows);
}

} // namespace

class TestTextRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QFile::remove(m_path);
        QVERIFY(QFile::copy(QStringLiteral(LC_TEST_DATA "/written-before-typed-records.db"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        QVERIFY2(Db::openExisting(m_path, &error), qPrintable(error));
    }
    void cleanup()
    {
        Db::close();
        Clock::setNowForTesting(QDateTime());
    }

    void everyColumnReadsAndWritesItsText()
    {
        checkColumns(QStringLiteral("UserIcinfo"), Db::ownerColumns(), 3);
        checkColumns(QStringLiteral("UserIcinfo"), Db::ownerListColumns(), 3);
        checkColumns(QStringLiteral("controlinfo"), Db::elevatorColumns(), 3);
        checkColumns(QStringLiteral("wuyecard"), Db::propertyCardColumns(), 2);
    }

    // A ride's moments are clock readings: their texts read and write as they are, one that a
    // daylight-saving change of the desk's zone skips included.
    void ridesReadAndWriteTheirText()
    {
        const struct Zone {
            Zone(const QByteArray& name)
                : before(qgetenv("TZ"))
            {
                qputenv("TZ", name);
                tzset();
            }
            ~Zone()
            {
                qputenv("TZ", before);
                tzset();
            }
            QByteArray before;
        } zone("Europe/Berlin");
        // The file written before had no ride history: a new one has.
        Db::close();
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("rides.db"))));
        QSqlQuery q(Db::connection());
        for (const char* row : { "'2026-12-15 08:30', '5', '用户卡乘梯', '7', '', '', '2027-01-02 08:00:00'",
                 "'2026-03-29 02:30', '12', '物业卡乘梯', '65000', '', '', '2026-03-29 02:59:59'" })
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO \"RideRecord\" (%1) VALUES (%2)")
                                .arg(Db::columnList(Db::rideColumns()), QString::fromUtf8(row))),
                qPrintable(q.lastError().text()));
        checkColumns(QStringLiteral("RideRecord"), Db::rideColumns(), 2);
    }

    void registersSaveWhatTheyLoad()
    {
        const QStringList tables
            = { QStringLiteral("UserIcinfo"), QStringLiteral("controlinfo"), QStringLiteral("wuyecard"),
                  QStringLiteral("用户发卡"), QStringLiteral("CardRecord"), QStringLiteral("config") };
        QMap<QString, Table> before;
        for (const QString& t : tables)
            before[t] = tableText(t);
        QCOMPARE(before.value(QStringLiteral("UserIcinfo")).size(), 3);

        for (const char* number : { "101", "102", "65535" }) {
            Owner o;
            QString error;
            QVERIFY2(OwnerRegister::LoadOwner(QByteArray(number).toInt(), o, &error), qPrintable(error));
            // A save stamps its own moment as the creation time: the file's is given back.
            Clock::setNowForTesting(QDateTime(o.createdDate, o.createdTime));
            QCOMPARE(OwnerRegister::SaveOwner(o, OwnerRegister::SaveMode::Edit, &error),
                OwnerRegister::SaveResult::Saved);
        }
        for (const char* number : { "3", "5", "2" }) {
            Elevator e;
            QString error;
            QVERIFY2(
                ElevatorRegister::LoadElevator(QByteArray(number).toInt(), e, &error), qPrintable(error));
            QVERIFY2(ElevatorRegister::SaveElevator(e, e.number, &error), qPrintable(error));
        }
        // Saving makes a property card active: the active one is saved.
        PropertyCard card;
        QVERIFY(PropertyRegister::LoadPropertyCard(65001, card));
        QVERIFY(PropertyRegister::SavePropertyCard(card, PropertyRegister::SaveMode::Edit));

        for (const QString& t : tables) {
            const Table after = tableText(t);
            QCOMPARE(after.size(), before.value(t).size());
            for (int r = 0; r < after.size(); ++r)
                for (int c = 0; c < after.at(r).size(); ++c)
                    QCOMPARE(after.at(r).at(c), before.value(t).at(r).at(c));
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestTextRoundTrip)
#include "tst_text_round_trip.moc"
