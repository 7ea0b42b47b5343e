#include "registers/UsageRecordExport.h"

#include "reading/UsageRecords.h"
#include "registers/ListExport.h"

QString saveUsageRecords(
    const QVector<QStringList>& rows, ExportFormat format, const QString& path, QString* error)
{
    const bool tsv = format == ExportFormat::Tsv;
    const QString file = !path.isEmpty() ? path
                                         : ListExport::pathNextToDatabase(QStringLiteral("使用记录"),
                                             tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx"));
    const bool written = tsv ? ListExport::writeTsv(file, recordListHeaders(), rows, error)
                             : ListExport::writeXlsx(file, recordListHeaders(), rows, error);
    return written ? file : QString();
}

QString usageRecordsSavedText(const QString& path)
{
    return QStringLiteral("使用记录保存完成!\n") + path;
}
