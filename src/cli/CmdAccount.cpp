#include "cli/Commands.h"

#include "db/Accounts.h"
#include "db/Database.h"

int runAccount(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    const QString path = takeDatabasePath(args);
    const bool admin = args.removeAll(QStringLiteral("--admin")) > 0;
    const bool operatorRights = args.removeAll(QStringLiteral("--operator")) > 0;
    if (args.size() != 2 || args.at(0) != QLatin1String("add") || admin == operatorRights) {
        io.err << "用法: liftcard-cli account add NAME --admin|--operator [--database "
                  "PATH]（密码从标准输入读取）\n";
        return 2;
    }
    const QString name = args.at(1);
    const QString password = io.in.readLine();
    if (password.isEmpty()) {
        io.err << "密码不能为空！\n";
        return 2;
    }
    QString error;
    if (!Db::open(path, &error)) {
        io.err << error << "\n";
        return 1;
    }
    switch (Accounts::create(name, password, admin ? QStringLiteral("1") : QStringLiteral("0"), &error)) {
    case Accounts::CreateResult::Created:
        io.out << "新用户创建成功!\n";
        return 0;
    case Accounts::CreateResult::Exists:
        io.err << "输入的用户名已存在，请更改!\n";
        return 1;
    case Accounts::CreateResult::Error:
        break;
    }
    io.err << error << "\n";
    return 1;
}
