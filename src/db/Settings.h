#pragma once
// The local settings: the one row of the config table.

#include "cards/Records.h"

#include <QList>
#include <QPair>

// Fills the record from the config row, applying the defaults and the sector rule. An empty
// table leaves the record as it was. Returns false with *error on a database error or a
// non-numeric sSec that the sector rule needs.
bool LoadSettings(LocalSettings& settings, QString* error = nullptr);

// Writes config columns of the one row, all in one transaction. Returns false with *error.
bool saveSettings(const QList<QPair<QString, QString>>& columnValues, QString* error = nullptr);
bool saveSetting(const QString& column, const QString& value, QString* error = nullptr);
