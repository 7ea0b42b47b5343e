#include "app/CardJournalDialog.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "db/Database.h"
#include "registers/Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <QTimer>

namespace {

QString databasePath(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("电梯IC卡发卡管理系统"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
        QStringLiteral(
            "卡数据库文件或 postgresql://用户@主机:端口/数据库（默认为当前文件夹 liftcard.ini 中 [database] "
            "url= 所指的数据库，没有时为 CardDbase.db）"),
        QStringLiteral("PATH|URL"));
    parser.addOption(database);
    parser.process(app);
    return parser.isSet(database) ? parser.value(database) : Db::configuredLocation();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("liftcard"));
    QApplication::setApplicationVersion(QStringLiteral(LIFTCARD_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QString path = databasePath(app);
    QString error;
    if (!Db::open(path, &error)) {
        // The error names the file and the cause.
        MessageBox::warning(nullptr, QStringLiteral("警告"), error);
        return 1;
    }
    // Before the login, which needs the accounts table itself.
    if (!MainWindow::checkDatabase(nullptr))
        return 1;

    Session session;
    session.databaseChecked = true;
    LoginDialog login(session);
    login.exec();
    if (login.loginState() != 1)
        return 0;

    MainWindow mainForm(session);
    mainForm.show();
    // Cards written whose bookkeeping may be missing are shown before anything else is done.
    QTimer::singleShot(0, &mainForm, [&] {
        CardJournalDialog::showWhenOpen(TabContext { session, nullptr, {} }, &mainForm);
    });
    return app.exec();
}
