#pragma once
// Figures as the tests write them: decimal text, or a stored REAL.

#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>

namespace testsupport {

inline Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

inline Currency cur(const QVariant& v) {
    return Currency::fromDouble(v.toDouble());
}

} // namespace testsupport
