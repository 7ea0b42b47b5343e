// The ride history on a table of 1,000,000 rides over two years at 16 elevators, against the
// sqlite3 command-line tool running the same statements on the same file in the same run:
// - the filtered list's first page (one elevator over one year, ordered by time: the count
//   and the first page of rows, as the tab shows them) / sqlite3 running both statements;
// - the per-day statistics of one year (what the chart "每日乘梯次数" draws) / sqlite3 the same.
// Each figure is the best of several runs of each side. The limit of both is 2.
// Options: --rides N, --elevators N, --owners N, --runs N.

#include "BestOf.h"
#include "DatabaseTool.h"
#include "SizeOptions.h"
#include "app/RideListModel.h"
#include "db/Database.h"
#include "registers/RideHistory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QDate kFirstDay(2025, 1, 1);
constexpr int kDays = 730;

// rides rides, spread evenly over the two years from kFirstDay with a minute each, at random
// elevators and owners (property cards now and then). Written directly: the benchmark measures
// reading.
bool fillRides(int rides, int elevators, int owners, QString* error)
{
    QSqlDatabase db = Db::connection();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO \"RideRecord\" (\"时间\", \"控制器号\", \"操作\", \"用户编号\", \"UID密码\", "
        "\"楼层\", \"读取时间\") VALUES (?, ?, ?, ?, '', '', '2027-01-02 08:00:00')"));
    QRandomGenerator random(25);
    const qint64 minutes = qint64(kDays) * 24 * 60;
    const QDateTime start(kFirstDay, QTime(0, 0));
    for (int i = 0; i < rides; ++i) {
        // Distinct moments, so that no ride repeats another.
        const QDateTime at = start.addSecs(qint64(i) * minutes / rides * 60);
        const bool property = random.bounded(50) == 0;
        q.addBindValue(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        q.addBindValue(QString::number(random.bounded(elevators) + 1));
        q.addBindValue(property ? QStringLiteral("物业卡乘梯") : QStringLiteral("用户卡乘梯"));
        q.addBindValue(QString::number(property ? 65000 + random.bounded(100) : random.bounded(owners) + 1));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const SizeOptions sizes(
        parser, { { "rides", 1000000 }, { "elevators", 16, 1 }, { "owners", 3000, 1 }, { "runs", 7, 1 } });
    parser.process(app);
    const int rides = sizes.value("rides");
    const int elevators = sizes.value("elevators");
    const int owners = sizes.value("owners");
    const int runs = sizes.value("runs");

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CardDbase.db"));
    QString error;
    if (!Db::open(path, &error) || !fillRides(rides, elevators, owners, &error)) {
        err << "无法建立测试数据库：" << error << "\n";
        return 1;
    }

    RideFilter list;
    list.from = QDate(2026, 1, 1);
    list.to = QDate(2026, 12, 31);
    list.elevator = 3;
    RideFilter year;
    year.from = list.from;
    year.to = list.to;

    bool ok = true;
    RideListModel model;
    const double firstPage = bestOf(runs, [&] {
        return secondsOf(
            [&] {
                // The count and the first screen of rows, as the list paints them.
                return model.show(list, RideHistory::TimeColumn, true, &error) && model.rowCount() > 0
                    && model.ride(0) && model.ride(model.rowCount() < 256 ? model.rowCount() - 1 : 255);
            },
            &ok);
    });
    const QString pageSql = inlined(RideHistory::countQuery(list)) + QStringLiteral(";\n")
        + inlined(RideHistory::pageQuery(list, RideHistory::TimeColumn, true, 0, 256)) + QLatin1Char(';');
    const double sqlitePage
        = bestOf(runs, [&] { return secondsOf([&] { return runTool(path, pageSql, 2); }, &ok); });

    QVector<QPair<QString, int>> days;
    const double perDay = bestOf(runs, [&] {
        return secondsOf(
            [&] {
                days.clear();
                return RideHistory::stats(year, RideHistory::GroupBy::Day, days, &error)
                    && days.size() == 365;
            },
            &ok);
    });
    const QString daySql
        = inlined(RideHistory::statsQuery(year, RideHistory::GroupBy::Day)) + QLatin1Char(';');
    const double sqliteDay
        = bestOf(runs, [&] { return secondsOf([&] { return runTool(path, daySql, 365); }, &ok); });
    if (!ok) {
        err << "读取失败（是否已安装 sqlite3？）" << error << "\n";
        return 1;
    }
    out << "rides: " << rides << "\n";
    out << "rides in the filtered list: " << model.rowCount() << "\n";
    out << "filtered list first page ms: " << QString::number(firstPage * 1000, 'f', 2) << "\n";
    out << "filtered list first page / sqlite3 same query: "
        << QString::number(firstPage / sqlitePage, 'f', 3) << "\n";
    out << "per-day statistics of one year ms: " << QString::number(perDay * 1000, 'f', 2) << "\n";
    out << "per-day statistics of one year / sqlite3 same query: "
        << QString::number(perDay / sqliteDay, 'f', 3) << "\n";
    return 0;
}
