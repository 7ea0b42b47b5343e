// liftcard-sim controller: one elevator controller, driven by commands on stdin, one answer
// line each.

#include "ControllerModel.h"
#include "SimCommands.h"

#include <QTextStream>

namespace {

const char kUsage[] = "用法: liftcard-sim controller --number N [--state FILE]";
const char kCommands[] = "（可用: present FILE [yyyy-MM-dd HH:mm], collect FILE, quit）";

struct Options {
    int number = 0;
    QString stateFile;
};

bool parseOptions(QStringList args, Options& o, QString& error)
{
    bool numberGiven = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) {
            error = QStringLiteral("选项 %1 缺少参数").arg(option);
            return false;
        }
        const QString value = args.takeFirst();
        if (option == QLatin1String("--number")) {
            bool ok = false;
            o.number = value.toInt(&ok);
            numberGiven = ok && o.number >= 0 && o.number <= 255;
            if (!numberGiven) {
                error = QStringLiteral("控制器编号“%1”应为0到255").arg(value);
                return false;
            }
        } else if (option == QLatin1String("--state")) {
            o.stateFile = value;
        } else {
            error = QStringLiteral("未知选项 %1").arg(option);
            return false;
        }
    }
    if (!numberGiven)
        error = QStringLiteral("缺少 --number");
    return numberGiven;
}

// The moment of a present command: its two last words, or now.
bool momentOf(const QStringList& words, QDateTime& at)
{
    if (words.size() == 2) {
        at = QDateTime::currentDateTime();
        return true;
    }
    at = QDateTime::fromString(words.mid(2).join(QLatin1Char(' ')), QStringLiteral("yyyy-MM-dd HH:mm"));
    return words.size() == 4 && at.isValid();
}

} // namespace

int runControllerSimulator(const QStringList& args)
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    QString error;
    if (!parseOptions(args, options, error)) {
        err << error << "\n" << kUsage << Qt::endl;
        return 2;
    }
    ControllerModel controller(options.number);
    if (!options.stateFile.isEmpty() && !controller.load(options.stateFile, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    const auto keep = [&]() {
        if (!options.stateFile.isEmpty() && !controller.save(options.stateFile, &error))
            err << error << Qt::endl;
    };
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        QDateTime at;
        if (verb.isEmpty())
            continue;
        if (verb == QLatin1String("quit"))
            break;
        if (verb == QLatin1String("present") && words.size() >= 2 && momentOf(words, at)) {
            out << controller.present(words.at(1), at) << Qt::endl;
            keep();
        } else if (verb == QLatin1String("collect") && words.size() == 2) {
            if (controller.collect(words.at(1), &error))
                out << "COLLECTED " << controller.rides().size() << Qt::endl;
            else
                err << error << Qt::endl;
        } else {
            err << "未知命令: " << line << kCommands << Qt::endl;
        }
    }
    return 0;
}
