/*
 * Sends a file to the xlsx, xls or text reader by its lower-cased extension and wraps any cause
 * into one message naming the file. Also gives spreadsheet column letters.
 */
#include "sheets/Sheet.h"

#include <QFile>
#include <QFileInfo>

namespace Sheets {

bool encodingFromName(const QString& name, Encoding* encoding)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8")) {
        *encoding = Encoding::Utf8;
        return true;
    }
    if (n == QLatin1String("gb18030") || n == QLatin1String("gbk") || n == QLatin1String("gb2312")) {
        *encoding = Encoding::Gb18030; // GB2312 and GBK are subsets of GB18030
        return true;
    }
    return false;
}

bool read(const QString& path, Sheet* sheet, QString* error, Encoding encoding)
{
    *sheet = Sheet();
    // fail always returns false, so "reader || fail(cause)" returns false and sets the message.
    // error may be null.
    const auto fail = [&](const QString& cause) {
        if (error)
            *error = QStringLiteral("无法读取文件：%1（%2）").arg(path, cause);
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("文件不存在"));
    const QString suffix = info.suffix().toLower();
    QString cause;
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(path, sheet, &cause) || fail(cause);
    if (suffix == QLatin1String("xls"))
        return readXls(path, sheet, &cause) || fail(cause);
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("tsv") && suffix != QLatin1String("txt"))
        return fail(QStringLiteral("只能读取 .xlsx、.xls、.csv、.tsv 或 .txt 文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Text files always read once they open; decoding never fails here.
    readText(file.readAll(), encoding, sheet);
    return true;
}

QString columnName(int column)
{
    QString name;
    // Bijective base 26 with no zero digit: column 27 gives c = 28, whose last letter is 'B', then
    // c = 1 gives 'A', so "AB"; column 25 gives "Z".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace Sheets
