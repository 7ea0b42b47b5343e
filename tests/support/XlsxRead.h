#pragma once
// Reads the cells of the first sheet of a workbook back for tests, through the unzip program.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace XlsxRead {

inline QByteArray member(const QString& file, const QString& name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), file, name });
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// Column letters of a cell reference ("AB12") to a 0-based index.
inline int columnIndex(const QString& ref)
{
    int column = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Every row of the first sheet as texts, the header row first; shared and inline strings.
inline QVector<QStringList> rows(const QString& file)
{
    QStringList shared;
    QXmlStreamReader sst(member(file, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si"))
            current.clear();
        else if (sst.isStartElement() && sst.name() == QLatin1String("t"))
            current += sst.readElementText();
        else if (sst.isEndElement() && sst.name() == QLatin1String("si"))
            shared << current;
    }
    QVector<QStringList> out;
    QXmlStreamReader sheet(member(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = -1;
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("row")) {
            row = sheet.attributes().value(QLatin1String("r")).toInt() - 1;
            while (out.size() <= row)
                out.append(QStringList());
        } else if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t")) {
            const QString value = sheet.readElementText();
            QStringList& cells = out[row];
            const int column = columnIndex(ref);
            while (cells.size() <= column)
                cells << QString();
            cells[column] = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
        }
    }
    return out;
}

// The references ("A2") of the first sheet's number cells: the cells without a text type.
inline QStringList numberCells(const QString& file)
{
    QStringList refs;
    QXmlStreamReader sheet(member(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")
            && !sheet.attributes().hasAttribute(QLatin1String("t")))
            refs << sheet.attributes().value(QLatin1String("r")).toString();
    }
    return refs;
}

} // namespace XlsxRead
