#include "cli/Commands.h"

#include "db/Database.h"
#include "db/Settings.h"

#include <QSqlQuery>
#include <QSqlRecord>

int runSettings(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    const QString path = takeDatabasePath(args);
    const bool get = args.size() == 2 && args.at(0) == QLatin1String("get");
    const bool set = args.size() == 3 && args.at(0) == QLatin1String("set");
    if (!get && !set) {
        io.err << "用法: liftcard-cli settings get KEY | settings set KEY VALUE [--database PATH]\n";
        return 2;
    }
    QString error;
    if (!Db::open(path, &error)) {
        io.err << error << "\n";
        return 1;
    }
    if (set) {
        if (!saveSetting(args.at(1), args.at(2), &error)) {
            io.err << error << "\n";
            return 1;
        }
        return 0;
    }
    QSqlQuery q(Db::connection());
    if (!q.exec(QStringLiteral("SELECT * FROM config ORDER BY rid LIMIT 1"))) {
        io.err << "无法读取本地配置\n";
        return 1;
    }
    const int column = q.next() ? q.record().indexOf(args.at(1)) : -1;
    if (column < 0) {
        io.err << "未知的配置项：" << args.at(1) << "\n";
        return 1;
    }
    io.out << q.value(column).toString() << "\n";
    return 0;
}
