#pragma once
// Whether a record dialog or command adds a new record or edits one already stored: what the
// registers' saves and the record dialogs are told.

enum class SaveMode { Add, Edit };
