// Start-up with a full register against start-up with an empty one: the main window shown and
// every tab's list filled, with 20,000 owners of eight elevators each, 100,000 issue records,
// 1,000 property cards and 200 elevators. Each start runs in a child process of its own, so
// that both pay the same one-time costs. Prints the ratio (limit 2) and the peak resident
// memory of the full start in MB (limit 250).

#include "app/MainWindow.h"
#include "db/Database.h"
#include "registers/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

constexpr int kOwners = 20000;
constexpr int kRecords = 100000;
constexpr int kPropertyCards = 1000;
constexpr int kElevators = 200;

QString floorString(int i)
{
    QString s(64, QLatin1Char('0'));
    s[i % 64] = QLatin1Char('1');
    s[(i * 7) % 64] = QLatin1Char('1');
    return s;
}

// A plausible text for a column of row i; columns this function does not know get "x<i>".
QString cellFor(const QString& table, const QString& column, int i)
{
    if (column == QStringLiteral("卡号") || column == QLatin1String("ControlNo")
        || column == QStringLiteral("编号"))
        return QString::number(table == QLatin1String("wuyecard") ? 65001 + i : i + 1);
    if (column == QLatin1String("ControlName") || column.startsWith(QLatin1String("kzqname")))
        return QStringLiteral("%1号电梯").arg((i + column.right(1).toInt()) % kElevators + 1);
    if (column.startsWith(QLatin1String("kzqno")))
        return QString::number((i + column.right(1).toInt()) % kElevators + 1);
    if (column.startsWith(QLatin1String("lc")))
        return floorString(i);
    if (column == QStringLiteral("注销"))
        return QStringLiteral("1");
    if (column == QStringLiteral("注销状态"))
        return QStringLiteral("0");
    if (column.contains(QStringLiteral("日期")) || column == QStringLiteral("有效期至"))
        return QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    if (column.contains(QStringLiteral("时间")))
        return QStringLiteral("09:30:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    if (column == QStringLiteral("姓名"))
        return QStringLiteral("业主%1").arg(i);
    if (column == QStringLiteral("顶层楼层"))
        return QStringLiteral("30");
    if (column == QStringLiteral("地下楼层") || column == QStringLiteral("公共楼层"))
        return QStringLiteral("1");
    return QStringLiteral("x%1").arg(i);
}

bool fill(const QString& table, int rows)
{
    QStringList columns = Db::columnNames(table);
    columns.removeAll(QStringLiteral("rid"));
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << Db::quoted(c);
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Db::quoted(table), quotedColumns.join(QLatin1Char(',')),
                      QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (int i = 0; i < rows; ++i) {
        for (const QString& c : columns)
            q.addBindValue(cellFor(table, c, i));
        if (!q.exec())
            return false;
    }
    return true;
}

bool makeFullDatabase(const QString& path)
{
    if (!Db::open(path))
        return false;
    Db::connection().transaction();
    const bool ok = fill(QStringLiteral("controlinfo"), kElevators)
        && fill(QStringLiteral("UserIcinfo"), kOwners) && fill(QStringLiteral("CardRecord"), kRecords)
        && fill(QStringLiteral("wuyecard"), kPropertyCards);
    Db::connection().commit();
    Db::close();
    return ok;
}

// The child: opens the database, shows the main window and visits every tab. Prints the
// milliseconds it took and the peak resident memory in MB.
int startOnce(const QString& path)
{
    if (!Db::open(path))
        return 1;
    QElapsedTimer timer;
    timer.start();
    Session session;
    session.loginUser = QStringLiteral("bench");
    session.loginRights = QStringLiteral("1");
    MainWindow window(session);
    window.show();
    QApplication::processEvents();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("mpc"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
    }
    const qint64 ms = timer.elapsed();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    QTextStream(stdout) << ms << ' ' << usage.ru_maxrss / 1024 << Qt::endl;
    return 0;
}

// Runs one start in a child process; false when it failed.
bool measure(const QString& path, double* ms, double* peakMb)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--start"), path });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QStringList parts
        = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    *ms = parts.value(0).toDouble();
    *peakMb = parts.value(1).toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--start") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return startOnce(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    const QString full = dir.filePath(QStringLiteral("full.db"));
    if (!Db::open(empty))
        return 1;
    Db::close();
    if (!makeFullDatabase(full)) {
        out << "could not build the database\n";
        return 1;
    }
    // The best of three starts each, so that a busy machine does not decide the figure.
    double emptyMs = 1e12, fullMs = 1e12, peakMb = 0;
    for (int run = 0; run < 3; ++run) {
        double ms = 0, mb = 0;
        if (!measure(empty, &ms, &mb))
            return 1;
        emptyMs = std::min(emptyMs, ms);
        if (!measure(full, &ms, &mb))
            return 1;
        fullMs = std::min(fullMs, ms);
        peakMb = std::max(peakMb, mb);
    }
    out << "empty start ms: " << emptyMs << "\n";
    out << "full start ms: " << fullMs << "\n";
    out << "full start / empty start (limit 2): " << fullMs / std::max(emptyMs, 1.0) << "\n";
    out << "peak resident MB of the full start (limit 250): " << peakMb << "\n";
    return 0;
}
