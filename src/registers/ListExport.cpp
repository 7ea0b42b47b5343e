#include "registers/ListExport.h"

#include "cards/Clock.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Column width in the sheet's character units: a CJK character takes two.
double displayWidth(const QString& text)
{
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString failure(lxw_error code, const QString& path)
{
    return QStringLiteral("无法写入文件：%1（%2）").arg(path, QString::fromUtf8(lxw_strerror(code)));
}

QString oneLine(QString cell)
{
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cell;
}

} // namespace

namespace ListExport {

QString pathNextToDatabase(const QString& listName, const QString& extension)
{
    const QString database = Db::isOpen() ? Db::connection().databaseName() : QString();
    const QDir folder = database.isEmpty() ? QDir::current() : QFileInfo(database).absoluteDir();
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    return folder.filePath(listName + stamp + QLatin1Char('.') + extension);
}

bool writeXlsx(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);

    QVector<double> widths(header.size(), 0);
    const auto put = [&](lxw_row_t row, const QStringList& cells, lxw_format* format) {
        for (int c = 0; c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            worksheet_write_string(sheet, row, lxw_col_t(c), cells.at(c).toUtf8().constData(), format);
            if (c >= widths.size())
                widths.resize(c + 1);
            widths[c] = std::max(widths[c], displayWidth(cells.at(c)));
        }
    };
    put(0, header, bold);
    for (int r = 0; r < rows.size(); ++r)
        put(lxw_row_t(r + 1), rows.at(r), nullptr);
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 80.0), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        if (error)
            *error = failure(closed, path);
        return false;
    }
    return true;
}

bool writeTsv(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, file.errorString());
        return false;
    }
    const auto line = [](const QStringList& cells) {
        QStringList clean;
        clean.reserve(cells.size());
        for (const QString& c : cells)
            clean << oneLine(c);
        return (clean.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    };
    file.write("\xEF\xBB\xBF");
    file.write(line(header));
    for (const QStringList& row : rows)
        file.write(line(row));
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ListExport
