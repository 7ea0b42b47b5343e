#include "registers/ListExport.h"

#include "cards/Clock.h"
#include "db/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace {

// Column width in the sheet's character units: a CJK character takes two.
double displayWidth(const QString& text)
{
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString oneLine(QString cell)
{
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cell;
}

// A whole number as the sheet keeps it: digits only, no leading zero (a number such as "0201"
// would lose it), and few enough digits that the sheet holds the value exactly.
bool wholeNumber(const QString& cell, double* value)
{
    if (cell.isEmpty() || cell.size() > 15 || (cell.size() > 1 && cell.at(0) == QLatin1Char('0')))
        return false;
    for (const QChar c : cell)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *value = cell.toDouble();
    return true;
}

// A moment as the sheet keeps it; false for a cell that does not read as one.
bool moment(const QString& cell, lxw_datetime* value)
{
    QDateTime at = QDateTime::fromString(cell, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid())
        at = QDateTime::fromString(cell, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return false;
    *value = { at.date().year(), at.date().month(), at.date().day(), at.time().hour(), at.time().minute(),
        double(at.time().second()) };
    return true;
}

bool fail(QString* error, const QString& path, const QString& cause)
{
    if (error)
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(path, cause);
    return false;
}

// The cause of a failed open or write; code is errno taken right after the call that failed.
// The rare ones keep the system's own text.
QString causeOf(int code, const QString& systemText)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘为只读");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EFBIG:
        return QStringLiteral("文件超过系统允许的大小");
    default:
        return systemText;
    }
}

// A device or a pipe (/dev/stdout) cannot be replaced by a finished file: it is written directly.
bool writeDirectly(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, path, causeOf(errno, file.errorString()));
    if (file.write(bytes) != bytes.size())
        return fail(error, path, causeOf(errno, file.errorString()));
    file.close();
    return file.error() == QFileDevice::NoError || fail(error, path, file.errorString());
}

// Puts bytes at path whole or not at all: a file is written beside its place and moved there
// once every byte is on the disk, so that a failed export leaves neither a partial file nor a
// damaged older file of that name.
bool putFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(path);
    if (target.isDir())
        return fail(error, path, QStringLiteral("这是一个文件夹"));
    if (!target.absoluteDir().exists())
        return fail(error, path, QStringLiteral("文件夹不存在"));
    if (target.exists() && !target.isFile())
        return writeDirectly(path, bytes, error);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, path, causeOf(errno, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString cause = causeOf(errno, file.errorString());
        file.cancelWriting();
        return fail(error, path, cause);
    }
    return file.commit() || fail(error, path, causeOf(errno, file.errorString()));
}

QString workbookFailure(lxw_error code)
{
    switch (code) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格文字超过32767个字符");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数超过工作表的上限");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建临时文件");
    default:
        return QStringLiteral("生成工作簿失败：%1").arg(QString::fromUtf8(lxw_strerror(code)));
    }
}

// Fills the workbook's one sheet; the first cell refused stops it.
lxw_error fillSheet(lxw_workbook* book, const QStringList& header, const QVector<QStringList>& rows)
{
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* minutes = workbook_add_format(book);
    format_set_num_format(minutes, "yyyy-mm-dd hh:mm");
    lxw_format* seconds = workbook_add_format(book);
    format_set_num_format(seconds, "yyyy-mm-dd hh:mm:ss");
    QVector<bool> numbers;
    QVector<bool> dates;
    for (const QString& head : header) {
        numbers << ListExport::isNumberColumn(head);
        dates << ListExport::isDateColumn(head);
    }

    QVector<double> widths(header.size(), 0);
    const auto put = [&](lxw_row_t row, const QStringList& cells, bool isHeader) {
        for (int c = 0; c < cells.size(); ++c) {
            const QString& cell = cells.at(c);
            if (cell.isEmpty())
                continue;
            double value = 0;
            lxw_datetime at {};
            lxw_error written;
            if (!isHeader && numbers.value(c) && wholeNumber(cell, &value))
                written = worksheet_write_number(sheet, row, lxw_col_t(c), value, nullptr);
            else if (!isHeader && dates.value(c) && moment(cell, &at))
                written = worksheet_write_datetime(
                    sheet, row, lxw_col_t(c), &at, cell.size() > 16 ? seconds : minutes);
            else
                written = worksheet_write_string(
                    sheet, row, lxw_col_t(c), cell.toUtf8().constData(), isHeader ? bold : nullptr);
            if (written != LXW_NO_ERROR)
                return written;
            if (c >= widths.size())
                widths.resize(c + 1);
            widths[c] = std::max(widths[c], displayWidth(cell));
        }
        return LXW_NO_ERROR;
    };
    lxw_error status = put(0, header, true);
    for (int r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r)
        status = put(lxw_row_t(r + 1), rows.at(r), false);
    for (int c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c)
        status
            = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 80.0), nullptr);
    if (status == LXW_NO_ERROR)
        worksheet_freeze_panes(sheet, 1, 0);
    return status;
}

// The workbook is built in a temporary file and read back, so that it reaches its place
// through the same checked write as every other export. false with *cause.
bool buildWorkbook(
    const QStringList& header, const QVector<QStringList>& rows, QByteArray* bytes, QString* cause)
{
    QTemporaryFile temp(QDir::temp().filePath(QStringLiteral("liftcard-XXXXXX.xlsx")));
    if (!temp.open()) {
        *cause = causeOf(errno, temp.errorString());
        return false;
    }
    const QByteArray name = QFile::encodeName(temp.fileName());
    lxw_workbook* book = workbook_new(name.constData());
    if (!book) {
        *cause = workbookFailure(LXW_ERROR_CREATING_XLSX_FILE);
        return false;
    }
    const lxw_error filled = fillSheet(book, header, rows);
    const lxw_error closed = workbook_close(book); // frees the workbook, finished or not
    if (filled != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *cause = workbookFailure(filled != LXW_NO_ERROR ? filled : closed);
        return false;
    }
    QFile back(temp.fileName());
    if (!back.open(QIODevice::ReadOnly)) {
        *cause = back.errorString();
        return false;
    }
    *bytes = back.readAll();
    return true;
}

} // namespace

namespace ListExport {

QString pathNextToDatabase(const QString& listName, const QString& extension)
{
    const QDir folder(Db::folder());
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    return folder.filePath(listName + stamp + QLatin1Char('.') + extension);
}

bool isNumberColumn(const QString& head)
{
    // The number columns of the exported lists: row numbers, owner and property card numbers
    // (用户编号/扇区/状态 holds the card number of a ride), and use counts.
    static const QSet<QString> heads { QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("卡号"),
        QStringLiteral("用户卡号"), QStringLiteral("物业卡号"), QStringLiteral("用户编号/扇区/状态"),
        QStringLiteral("次数"), QStringLiteral("有效次数"), QStringLiteral("电梯编号") };
    return heads.contains(head);
}

bool isDateColumn(const QString& head)
{
    static const QSet<QString> heads { QStringLiteral("乘梯时间"), QStringLiteral("读取时间") };
    return heads.contains(head);
}

bool writeXlsx(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    QByteArray bytes;
    QString cause;
    if (!buildWorkbook(header, rows, &bytes, &cause))
        return fail(error, path, cause);
    return putFile(path, bytes, error);
}

bool writeTsv(
    const QString& path, const QStringList& header, const QVector<QStringList>& rows, QString* error)
{
    const auto line = [](const QStringList& cells) {
        QStringList clean;
        clean.reserve(cells.size());
        for (const QString& c : cells)
            clean << oneLine(c);
        return (clean.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    };
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += line(header);
    for (const QStringList& row : rows)
        bytes += line(row);
    return putFile(path, bytes, error);
}

} // namespace ListExport
