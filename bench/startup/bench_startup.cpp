// The main window shown with every list filled, on a database of 20,000 owners, 100,000 issue
// records, 1,000 property cards and 200 elevators, divided by the same on an empty database
// (limit 2). Each start runs in a process of its own, so that the peak resident memory it
// prints (limit 250 MB) is that of one start.

#include "app/MainWindow.h"
#include "db/Database.h"
#include "registers/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

constexpr int kOwners = 20000;
constexpr int kIssueRecords = 100000;
constexpr int kPropertyCards = 1000;
constexpr int kElevators = 200;
constexpr int kStarts = 3; // the best of these counts, for each database

// Appends count rows to the table, the columns' values made from the row number.
bool fill(const QString& table, const QStringList& columns, int count,
    const std::function<QStringList(int)>& values, QString* error)
{
    QSqlDatabase db = Db::connection();
    db.transaction();
    QSqlQuery q(db);
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << Db::quoted(c);
        marks << QStringLiteral("?");
    }
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Db::quoted(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 1; i <= count; ++i) {
        for (const QString& v : values(i))
            q.addBindValue(v);
        if (!q.exec()) {
            *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool fillDatabase(QString* error)
{
    return fill(
               QStringLiteral("controlinfo"),
               { QStringLiteral("ControlNo"), QStringLiteral("ControlName"), QStringLiteral("sxtime"),
                   QStringLiteral("dxtime"), QStringLiteral("kzqtime"), QStringLiteral("fkldtime"),
                   QStringLiteral("地下楼层"), QStringLiteral("顶层楼层"), QStringLiteral("公共楼层") },
               kElevators,
               [](int i) {
                   return QStringList { QString::number(i), QStringLiteral("%1号梯").arg(i), "5", "1", "5",
                       "120", "2", "30", "1" };
               },
               error)
        && fill(
            QStringLiteral("UserIcinfo"),
            { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("电话"),
                QStringLiteral("有效次数"), QStringLiteral("有效日期"), QStringLiteral("星期限制"),
                QStringLiteral("起始时间"), QStringLiteral("截止时间"), QStringLiteral("时段标志"),
                QStringLiteral("创建日期"), QStringLiteral("创建时间"), QStringLiteral("kzqno1"),
                QStringLiteral("kzqname1"), QStringLiteral("lc1") },
            kOwners,
            [](int i) {
                return QStringList { QString::number(i), QStringLiteral("业主%1").arg(i),
                    QStringLiteral("%1栋%2").arg(i % 50).arg(i % 3000), QStringLiteral("1380000%1").arg(i),
                    "100", "2030-12-31", "0111110", "07:00:00", "22:00:00", "1", "2026-12-01", "08:00:00",
                    QString::number(i % kElevators + 1), QStringLiteral("%1号梯").arg(i % kElevators + 1),
                    QStringLiteral("0101").leftJustified(64, QLatin1Char('0')) };
            },
            error)
        && fill(
            QStringLiteral("CardRecord"),
            { QStringLiteral("缴费日期"), QStringLiteral("缴费时间"), QStringLiteral("卡号"),
                QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("注销"),
                QStringLiteral("次数限制"), QStringLiteral("日期限制"), QStringLiteral("创建时间"),
                QStringLiteral("操作员") },
            kIssueRecords,
            [](int i) {
                const int owner = i % kOwners + 1;
                return QStringList {
                    QDate(2020, 1, 1).addDays(i / 100).toString(QStringLiteral("yyyy-MM-dd")),
                    QTime(8, 0).addSecs(i % 36000).toString(QStringLiteral("HH:mm:ss")),
                    QString::number(owner), QStringLiteral("业主%1").arg(owner),
                    QStringLiteral("%1栋%2").arg(owner % 50).arg(owner % 3000), "1", "100", "2030-12-31",
                    "2026-12-01 08:00:00", "管理员"
                };
            },
            error)
        && fill(
            QStringLiteral("wuyecard"),
            { QStringLiteral("卡号"), QStringLiteral("持卡人姓名"), QStringLiteral("持卡人电话"),
                QStringLiteral("所属部门"), QStringLiteral("注销状态"), QStringLiteral("有效期至") },
            kPropertyCards,
            [](int i) {
                return QStringList { QString::number(i), QStringLiteral("员工%1").arg(i), "13900000000",
                    "工程部", "0", "2030-12-31" };
            },
            error);
}

// One start in this process: prints "<milliseconds> <peak kB>".
int measureStart(const QString& database)
{
    QString error;
    if (!Db::open(database, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    Session session;
    session.loginUser = QStringLiteral("bench");
    session.loginRights = QStringLiteral("1");
    QElapsedTimer timer;
    timer.start();
    {
        MainWindow window(session);
        window.show();
        QApplication::processEvents();
        const qint64 ms = timer.elapsed();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        QTextStream(stdout) << ms << " " << usage.ru_maxrss << "\n";
    }
    Db::close();
    return 0;
}

// The best time of kStarts starts in child processes, and the highest peak memory in kB.
bool measure(const QString& database, qint64* ms, qint64* peakKb)
{
    *ms = -1;
    *peakKb = 0;
    for (int i = 0; i < kStarts; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--measure"), database });
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            return false;
        const QStringList figures
            = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        const qint64 time = figures.value(0).toLongLong();
        *ms = *ms < 0 ? time : std::min(*ms, time);
        *peakKb = std::max(*peakKb, figures.value(1).trimmed().toLongLong());
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--measure"))
        return measureStart(args.at(2));

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    const QString full = dir.filePath(QStringLiteral("full.db"));
    QString error;
    if (!Db::open(empty, &error) || !Db::open(full, &error) || !fillDatabase(&error)) {
        err << error << "\n";
        return 1;
    }
    Db::close();

    qint64 emptyMs = 0, fullMs = 0, emptyKb = 0, fullKb = 0;
    if (!measure(empty, &emptyMs, &emptyKb) || !measure(full, &fullMs, &fullKb)) {
        err << "启动测量失败\n";
        return 1;
    }
    out << "start with empty database: " << emptyMs << " ms\n";
    out << "start with " << kOwners << " owners, " << kIssueRecords << " issue records, " << kPropertyCards
        << " property cards, " << kElevators << " elevators: " << fullMs << " ms\n";
    out << "full start / empty start: "
        << QString::number(double(fullMs) / std::max<qint64>(emptyMs, 1), 'f', 3) << "\n";
    out << "peak resident memory (MB): " << QString::number(fullKb / 1024.0, 'f', 1) << "\n";
    out << "peak resident memory / 250 MB: " << QString::number(fullKb / 1024.0 / 250.0, 'f', 3) << "\n";
    return 0;
}
