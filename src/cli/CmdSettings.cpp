#include "cli/Commands.h"

#include "db/Settings.h"

// settings get KEY | settings set KEY VALUE [--database PATH]: KEY is a config column; a value
// is checked by the same rules as in the window.
int runSettings(const QStringList& args, CliStreams& io)
{
    QCommandLineParser parser;
    addDatabaseOption(parser);
    const bool parsed = parseArgs(parser, args, io);
    const QStringList words = parser.positionalArguments();
    const bool get = words.size() == 2 && words.at(0) == QLatin1String("get");
    const bool set = words.size() == 3 && words.at(0) == QLatin1String("set");
    if (!parsed || (!get && !set)) {
        io.err << "用法: liftcard-cli settings get KEY | settings set KEY VALUE [--database PATH]\n";
        return 2;
    }
    if (!openExistingDatabase(databasePath(parser), io))
        return 1;
    QString error;
    QString value;
    const bool ok
        = set ? saveSetting(words.at(1), words.at(2), &error) : readSetting(words.at(1), &value, &error);
    if (!ok) {
        io.err << error << "\n";
        return 1;
    }
    if (get)
        io.out << value << "\n";
    return 0;
}
