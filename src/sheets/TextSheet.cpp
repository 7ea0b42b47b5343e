// CSV and TSV as spreadsheet programs save them: Chinese Excel and WPS write GB18030 (GBK) or
// UTF-8 with a byte-order mark, "Unicode text" is UTF-16 with one.

#include "sheets/Sheet.h"

#include <QStringDecoder>

namespace Sheets {

namespace {

    QString decoded(QStringDecoder&& decoder, const QByteArray& bytes, bool* valid = nullptr)
    {
        QString text = decoder.decode(bytes);
        if (valid)
            *valid = !decoder.hasError();
        return text;
    }

    QString gb18030(const QByteArray& bytes)
    {
        return decoded(QStringDecoder("GB18030"), bytes);
    }

    // The text of the bytes and the name of the encoding they were read in.
    QString decodeText(const QByteArray& bytes, Encoding encoding, QString* name)
    {
        const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
        if (encoding == Encoding::Gb18030) {
            *name = QStringLiteral("GB18030");
            return gb18030(bytes);
        }
        if (encoding == Encoding::Utf8 || utf8Mark) {
            *name = QStringLiteral("UTF-8");
            return decoded(QStringDecoder(QStringDecoder::Utf8), utf8Mark ? bytes.mid(3) : bytes);
        }
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            const bool little = bytes.startsWith("\xFF\xFE");
            *name = little ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
            return decoded(
                QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE), bytes.mid(2));
        }
        // Chinese text in GB18030 is hardly ever also valid UTF-8.
        bool valid = false;
        const QString text = decoded(QStringDecoder(QStringDecoder::Utf8), bytes, &valid);
        if (valid) {
            *name = QStringLiteral("UTF-8");
            return text;
        }
        *name = QStringLiteral("GB18030");
        return gb18030(bytes);
    }

    // The separator the first line uses most outside quotes; a comma when it has none.
    QChar separatorOf(const QString& text)
    {
        int tabs = 0, commas = 0, semicolons = 0;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'\n' || c == u'\r'))
                break;
            else if (!quoted) {
                tabs += c == u'\t' ? 1 : 0;
                commas += c == u',' ? 1 : 0;
                semicolons += c == u';' ? 1 : 0;
            }
        }
        if (tabs >= commas && tabs >= semicolons && tabs > 0)
            return u'\t';
        return semicolons > commas ? QChar(u';') : QChar(u',');
    }

} // namespace

void readText(const QByteArray& bytes, Encoding encoding, Sheet* sheet)
{
    const QString text = decodeText(bytes, encoding, &sheet->encoding);
    const QChar separator = separatorOf(text);
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowStarted = false;
    bool cellStarted = false; // a quote opens a quoted cell only as its first character
    const auto endRow = [&] {
        row << cell;
        // A row of one empty cell is an empty row of the sheet.
        sheet->rows << (row.size() == 1 && row.first().isEmpty() ? QStringList() : row);
        row.clear();
        cell.clear();
        rowStarted = false;
        cellStarted = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                cell += c;
            else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                cell += text.at(++i);
            else
                quoted = false;
            continue;
        }
        rowStarted = true;
        if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (rowStarted)
        endRow();
}

} // namespace Sheets
