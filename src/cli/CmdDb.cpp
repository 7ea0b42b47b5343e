#include "cli/Commands.h"

#include "db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

int openOrFail(const QString& path, CliStreams& io)
{
    QString error;
    if (Db::open(path, &error))
        return 0;
    io.err << error << "\n";
    return 1;
}

int upgrade(CliStreams& io)
{
    QStringList executed;
    QString error;
    const bool ok = Db::upgradeSchema(&executed, &error);
    for (const QString& s : executed)
        io.out << s << "\n";
    if (!ok) {
        io.err << error << "\n";
        return 1;
    }
    io.out << "数据库已是最新（执行了 " << executed.size() << " 条升级语句）\n";
    return 0;
}

void printInfo(CliStreams& io)
{
    for (const QString& t : Db::tableNames())
        io.out << t << ": " << Db::columnNames(t).join(QStringLiteral(", ")) << "\n";
    QSqlQuery q(Db::connection());
    if (q.exec(QStringLiteral("SELECT * FROM config ORDER BY rid LIMIT 1")) && q.next()) {
        io.out << "\nconfig:\n";
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i) != QLatin1String("rid"))
                io.out << "  " << r.fieldName(i) << " = " << r.value(i).toString() << "\n";
    } else {
        io.out << "\nconfig: 无记录\n";
    }
}

} // namespace

int runDb(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    const QString path = takeDatabasePath(args);
    const QString action = args.value(0);
    if (args.size() != 1
        || (action != QLatin1String("init") && action != QLatin1String("upgrade")
            && action != QLatin1String("info"))) {
        io.err << "用法: liftcard-cli db init|upgrade|info [--database PATH]\n";
        return 2;
    }
    if (const int status = openOrFail(path, io))
        return status;
    if (action == QLatin1String("info")) {
        printInfo(io);
        return 0;
    }
    return upgrade(io);
}
