/*
 * Converts between comma lists, id lists and the placeholder text of an SQL statement.
 */
#include "docservices/NumberList.h"

#include <QStringList>

namespace docservices {

QList<qint64> numberList(const QString& text) {
    QList<qint64> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Words and numbers too large for 64 bits both clear ok, so "2, x,7" gives 2 and 7.
        const qint64 n = part.trimmed().toLongLong(&ok);
        if (ok) out.append(n);
    }
    return out;
}

QString bindNumbers(const QList<qint64>& values, QVariantList& params) {
    QStringList marks;
    for (qint64 v : values) {
        marks << QStringLiteral("?");
        params << v;
    }
    return marks.join(QStringLiteral(", "));
}

} // namespace docservices
