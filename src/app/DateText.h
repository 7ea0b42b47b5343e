#pragma once
// Dates as the database keeps them: "yyyy-MM-dd"; unpadded parts ("2007-6-5") and "/" as
// separator are read too.

#include <QDate>

QDate dateFromText(const QString& text);
