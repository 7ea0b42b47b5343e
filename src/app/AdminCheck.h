#pragma once
// The administrator check that guarded commands begin with.

#include <QString>

struct Session;
class QWidget;

// The refusal shown to an operator.
QString noRightsText();

// True for an administrator. For an operator shows the refusal (caption "提示") and returns
// false; the command then does nothing else.
bool requireAdmin(const Session& session, QWidget* parent);
