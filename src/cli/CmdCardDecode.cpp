#include "cli/Commands.h"

#include "db/Database.h"
#include "reading/CardDecoders.h"
#include "registers/CardLookups.h"

namespace {

bool isHexText(const QString& text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Fifteen block lines -> the image; lines missing at the end are empty blocks. Returns false
// with *error when there are more than fifteen lines or a line is not a block text.
bool readImage(QTextStream& in, CardImage* card, QString* error)
{
    QStringList lines = in.readAll().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() > int(card->blocks.size())) {
        *error = QStringLiteral("块数据多于十五行（共%1行）").arg(lines.size());
        return false;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QString block = lines.at(i).trimmed();
        if (block.size() > 32 || !isHexText(block)) {
            *error = QStringLiteral("第%1行不是块数据（至多32个十六进制数字）: %2").arg(i + 1).arg(block);
            return false;
        }
        card->blocks[size_t(i)] = block.toUpper();
    }
    return true;
}

} // namespace

// card decode [--database PATH]: fifteen block lines on stdin -> the lines the read-card tab
// appends for them; its message boxes go to stderr. The database is opened only when the card
// needs a lookup.
int runCardDecode(const QStringList& arguments, CliStreams& io)
{
    QStringList args = arguments;
    bool missingValue = false;
    const QString path
        = takeOption(args, QStringLiteral("--database"), QStringLiteral("CardDbase.db"), &missingValue);
    if (missingValue) {
        io.err << "--database 缺少文件名\n";
        return 2;
    }
    if (!args.isEmpty()) {
        io.err << "未知参数: " << args.join(QLatin1Char(' ')) << "\n";
        return 2;
    }

    CardImage card;
    QString error;
    if (!readImage(io.in, &card, &error)) {
        io.err << error << "\n";
        return 2;
    }

    QStringList dbErrors;
    bool opened = false;
    bool openTried = false;
    auto ensureOpen = [&]() {
        if (!openTried) {
            openTried = true;
            QString openError;
            opened = Db::open(path, &openError);
            if (!opened)
                dbErrors << openError;
        }
        return opened;
    };
    const ReadLookups database = CardLookups::readLookups(&dbErrors);
    ReadLookups lookups;
    lookups.owner = [&](const QString& cardNo, ReadOwnerRow* row) {
        return ensureOpen() && database.owner(cardNo, row);
    };
    lookups.elevator = [&](const QString& controlNo, Elevator* row) {
        return ensureOpen() && database.elevator(controlNo, row);
    };

    Owner user;
    PropertyCard admin;
    const CardReading reading = decodeCard(card, lookups, user, admin);
    if (!dbErrors.isEmpty()) {
        for (const QString& e : dbErrors)
            io.err << e << "\n";
        return 1;
    }
    for (const QString& line : reading.lines)
        io.out << line << "\n";
    for (const ReadMessage& message : reading.messages)
        io.err << message.text << "\n";
    return 0;
}
