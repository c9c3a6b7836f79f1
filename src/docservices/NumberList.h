#pragma once
// Numbers given as a comma list ("2, 5,7"): document kinds, product ids.

#include <QList>
#include <QString>
#include <QVariant>

namespace docservices {

// The whole numbers of the list; parts that are not numbers are skipped.
QList<qint64> numberList(const QString& text);
// "?, ?, ?" for the values, each value appended to `params`.
QString bindNumbers(const QList<qint64>& values, QVariantList& params);

} // namespace docservices
