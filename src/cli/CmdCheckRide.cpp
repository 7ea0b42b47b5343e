// card check-ride: what the card on the reader (or a card image) will do at an elevator.

#include "cli/Commands.h"

#include "issuer/CardTransactions.h"
#include "registers/NumberText.h"
#include "registers/RideCheck.h"

#include <QFile>

namespace {

const char kUsage[] = "用法: liftcard-cli card check-ride --elevator NUM [--at \"yyyy-MM-dd HH:mm\"] "
                      "[--image FILE | --port NAME] [--database PATH]\n";

// The fifteen block lines of the file, as card read prints them. Prints the fault and returns false.
bool imageFromFile(const QString& path, CardImage& image, CliStreams& io)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        io.err << "无法读取卡数据文件 " << path << "：" << file.errorString() << "\n";
        return false;
    }
    QTextStream in(&file);
    QString error;
    if (!readBlockLines(in, image, true, &error)) {
        io.err << error << "\n";
        return false;
    }
    return true;
}

// The card on the reader through the read transaction. Prints its lines and returns false when
// it could not be read.
bool imageFromReader(const QString& port, CardImage& image, CliStreams& io)
{
    LocalSettings settings;
    if (!loadSettings(settings, io))
        return false;
    if (!port.isEmpty())
        settings.port = port;
    QStringList lines;
    QString error;
    ReadCard(settings, image, {}, &lines, &error);
    if (image.result == CardResult::Success)
        return true;
    for (const QString& line : lines)
        io.err << line << "\n";
    io.err << ReadResultText(image.result) << "\n";
    if (!error.isEmpty())
        io.err << error << "\n";
    return false;
}

} // namespace

// Prints one line, "ALLOW" and the floor names or "REFUSE" and the reason, as the controller
// answers; exit 0 when it could decide.
int runCardCheckRide(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    addPortOption(parser);
    for (const char* name : { "elevator", "at", "image" })
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("VALUE")));
    if (!parseArgs(parser, args, io) || !parser.positionalArguments().isEmpty()
        || !parser.isSet(QStringLiteral("elevator"))) {
        io.err << kUsage;
        return 2;
    }
    QDateTime at = QDateTime::currentDateTime();
    if (parser.isSet(QStringLiteral("at"))) {
        at = QDateTime::fromString(parser.value(QStringLiteral("at")), rideMomentFormat());
        if (!at.isValid()) {
            io.err << "--at 应为“yyyy-MM-dd HH:mm”: " << parser.value(QStringLiteral("at")) << "\n" << kUsage;
            return 2;
        }
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    CardImage image;
    const bool read = parser.isSet(QStringLiteral("image"))
        ? imageFromFile(parser.value(QStringLiteral("image")), image, io)
        : imageFromReader(portOption(parser), image, io);
    if (!read)
        return 1;
    RideCheck check;
    QString error;
    if (!checkRide(image, numberFromText(parser.value(QStringLiteral("elevator"))), at, check, &error)) {
        io.err << error << "\n";
        return 1;
    }
    io.out << decisionLine(check.decision) << "\n";
    return 0;
}
