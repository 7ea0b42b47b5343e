// An .xlsx workbook: a zip of XML parts, read with minizip and Qt's XML reader. The first sheet is
// found through the workbook and its relations; cells keep text in the shared strings, and a date
// is a number whose style's number format shows a date.

#include "sheets/CellText.h"
#include "sheets/Sheet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <optional>

namespace Sheets {

namespace {

    // The workbook's zip, closed with this value.
    class Zip {
    public:
        explicit Zip(const QString& path)
            : m_file(unzOpen64(QFile::encodeName(path).constData()))
        {
        }
        ~Zip()
        {
            if (m_file)
                unzClose(m_file);
        }
        Zip(const Zip&) = delete;
        Zip& operator=(const Zip&) = delete;
        bool isOpen() const { return m_file != nullptr; }

        // The bytes of one member (its name compared without regard to case, as writers differ);
        // false when it is missing or damaged.
        bool member(const QString& name, QByteArray* bytes)
        {
            if (unzLocateFile(m_file, name.toUtf8().constData(), 2) != UNZ_OK
                || unzOpenCurrentFile(m_file) != UNZ_OK)
                return false;
            QByteArray out;
            char chunk[65536];
            int read = 0;
            while ((read = unzReadCurrentFile(m_file, chunk, sizeof chunk)) > 0)
                out.append(chunk, read);
            // Closing checks the member's CRC.
            if (unzCloseCurrentFile(m_file) != UNZ_OK || read < 0)
                return false;
            *bytes = out;
            return true;
        }

    private:
        unzFile m_file;
    };

    // Skips to the end of the element the reader stands on, collecting the text of its <t>
    // children outside phonetic runs (<rPh>), as the sheet shows the string.
    QString stringItem(QXmlStreamReader& xml)
    {
        QString text;
        int phonetic = 0;
        for (int depth = 1; depth > 0 && !xml.atEnd();) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                    text += xml.readElementText();
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
            }
        }
        return text;
    }

    QStringList sharedStrings(const QByteArray& bytes)
    {
        QStringList strings;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                strings << stringItem(xml);
        }
        return strings;
    }

    // What a number format shows of a number: nothing of a date, or a date, a time or both.
    // Quoted texts, escaped characters and [bracketed] parts (colours, locales) say nothing.
    std::optional<DateParts> datePartsOf(const QString& format)
    {
        static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
        const QString code = QString(format).remove(noise).toLower();
        const bool date = code.contains(u'y') || code.contains(u'd');
        const bool time = code.contains(u'h') || code.contains(u's');
        if (date)
            return time ? DateParts::DateTime : DateParts::Date;
        if (time)
            return DateParts::Time;
        return std::nullopt;
    }

    // The built-in number formats that show dates and times, Chinese ones included.
    std::optional<DateParts> builtInDateParts(int id)
    {
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36)
            || (id >= 50 && id <= 58))
            return DateParts::Date;
        if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
            return DateParts::Time;
        if (id == 22)
            return DateParts::DateTime;
        return std::nullopt;
    }

    // For each cell style (the index a cell's s names), what its number format shows of a date.
    QVector<std::optional<DateParts>> cellStyles(const QByteArray& bytes)
    {
        QHash<int, QString> formats;
        QVector<std::optional<DateParts>> styles;
        QXmlStreamReader xml(bytes);
        bool inCellStyles = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellStyles = false;
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellStyles = true;
            } else if (inCellStyles && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                styles << (formats.contains(id) ? datePartsOf(formats.value(id)) : builtInDateParts(id));
            }
        }
        return styles;
    }

    // The zip path of the workbook's first sheet ("xl/worksheets/sheet1.xml" when the workbook
    // does not say otherwise) and whether its dates count from 1904.
    QString firstSheetPath(Zip& zip, bool* system1904)
    {
        QByteArray workbook, relations;
        QString relation;
        if (zip.member(QStringLiteral("xl/workbook.xml"), &workbook)) {
            QXmlStreamReader xml(workbook);
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("workbookPr")) {
                    const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                    *system1904 = v == QLatin1String("1") || v == QLatin1String("true");
                } else if (xml.name() == QLatin1String("sheet") && relation.isEmpty()) {
                    for (const QXmlStreamAttribute& a : xml.attributes())
                        if (a.name() == QLatin1String("id"))
                            relation = a.value().toString();
                }
            }
        }
        if (!relation.isEmpty() && zip.member(QStringLiteral("xl/_rels/workbook.xml.rels"), &relations)) {
            QXmlStreamReader xml(relations);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                    && xml.attributes().value(QLatin1String("Id")) == relation) {
                    const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                }
            }
        }
        return QStringLiteral("xl/worksheets/sheet1.xml");
    }

    // The 0-based column of a cell reference ("AB12" is 27); -1 when there is none.
    int columnOf(QStringView ref)
    {
        int column = 0;
        for (const QChar c : ref) {
            if (c < u'A' || c > u'Z')
                break;
            column = column * 26 + (c.unicode() - u'A' + 1);
        }
        return column - 1;
    }

    struct Context {
        QStringList strings;
        QVector<std::optional<DateParts>> styles;
        bool system1904 = false;
    };

    // The text of the cell the reader stands on (<c>), read to its end.
    QString cellText(QXmlStreamReader& xml, const Context& context)
    {
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView type = a.value(QLatin1String("t"));
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        bool inline_ = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                value = stringItem(xml);
                inline_ = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (inline_ || type == QLatin1String("str") || type == QLatin1String("e")
            || type == QLatin1String("inlineStr"))
            return value;
        if (type == QLatin1String("s"))
            return context.strings.value(value.toInt());
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        bool number = false;
        const double v = value.toDouble(&number);
        if (!number)
            return value;
        const std::optional<DateParts> parts = context.styles.value(style);
        return parts ? serialDateText(v, *parts, context.system1904) : numberText(v);
    }

    void readRows(const QByteArray& bytes, const Context& context, Sheet* sheet)
    {
        QXmlStreamReader xml(bytes);
        int row = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("row")) {
                const int number = xml.attributes().value(QLatin1String("r")).toInt();
                row = number > 0 ? number - 1 : row + 1;
                if (sheet->rows.size() <= row)
                    sheet->rows.resize(row + 1);
            } else if (xml.name() == QLatin1String("c") && row >= 0) {
                QStringList& cells = sheet->rows[row];
                const QStringView ref = xml.attributes().value(QLatin1String("r"));
                const int column = ref.isEmpty() ? int(cells.size()) : columnOf(ref);
                const QString text = cellText(xml, context);
                if (column < 0 || text.isEmpty())
                    continue;
                while (cells.size() <= column)
                    cells << QString();
                cells[column] = text;
            }
        }
    }

} // namespace

bool readXlsx(const QString& path, Sheet* sheet, QString* cause)
{
    Zip zip(path);
    if (!zip.isOpen()) {
        *cause = QStringLiteral("不是有效的 .xlsx 工作簿");
        return false;
    }
    Context context;
    QByteArray bytes;
    if (zip.member(QStringLiteral("xl/sharedStrings.xml"), &bytes))
        context.strings = sharedStrings(bytes);
    if (zip.member(QStringLiteral("xl/styles.xml"), &bytes))
        context.styles = cellStyles(bytes);
    const QString sheetPath = firstSheetPath(zip, &context.system1904);
    if (!zip.member(sheetPath, &bytes)) {
        *cause = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    readRows(bytes, context, sheet);
    return true;
}

} // namespace Sheets
