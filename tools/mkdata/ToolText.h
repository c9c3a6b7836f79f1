#pragma once
// What the tools print of a database error that changed nothing: the clerk's
// words for a change, never a window's.

#include "platform/db/ClerkText.h"

#include <QString>

namespace tools {

// The clerk's words for `e` and, where they do not say so, that nothing was changed.
inline QString unchangedText(const std::exception& e) {
    const QString why = db::ClerkText(e, db::Undone::Change);
    if (why.contains(QLatin1String("nothing was changed"), Qt::CaseInsensitive)) return why;
    return why + QStringLiteral("\nNothing was changed.");
}

} // namespace tools
