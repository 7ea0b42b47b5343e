#pragma once
// Saving the usage record list: the list's seven column heads and every cell of every row.

#include <QStringList>
#include <QVector>

enum class ExportFormat { Xlsx, Tsv };

// Writes the rows to path, or when path is empty to "使用记录<yyyy-MM-dd HHmmss>" next to the
// database. Returns the path written; an empty text with *error when the file cannot be written.
QString saveUsageRecords(const QVector<QStringList>& rows, ExportFormat format = ExportFormat::Xlsx,
    const QString& path = QString(), QString* error = nullptr);

// The message shown once the rows are saved: "使用记录保存完成!" with the file's path below it.
QString usageRecordsSavedText(const QString& path);
