/*
 * Words the two refusals for a document number at its upper limit and works out the number that
 * follows the highest one in a series.
 */
#include "docservices/DocNumbers.h"

#include "docservices/DocEntry.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace docservices {

namespace {

QString withArticle(const QString& kind) {
    static const QString vowels = QStringLiteral("aeiou");
    // Looks at the first letter alone and in lower case: "invoice" gives "an invoice", "bill"
    // gives "a bill".
    return (!kind.isEmpty() && vowels.contains(kind.at(0)) ? QStringLiteral("an ") : QStringLiteral("a ")) +
           kind;
}

QString capitalised(const QString& kind) {
    return kind.isEmpty() ? kind : kind.at(0).toUpper() + kind.mid(1);
}

} // namespace

QString NumberTooLargeText(const QString& kind, const QString& prefix, qint64 no) {
    return QStringLiteral("%1 No. %2 can not be saved: %3 number can not be larger than %4.")
        .arg(capitalised(kind), DocNumberText(prefix, no), withArticle(kind))
        .arg(kMaxDocNo);
}

QString NoNumberLeftText(const QString& kind, const QString& prefix) {
    return QStringLiteral("No %1 number is left after %2: %3 number can not be larger than %4.")
        .arg(kind, DocNumberText(prefix, kMaxDocNo), withArticle(kind))
        .arg(kMaxDocNo);
}

qint64 NextDocNo(qint64 highest, const QString& kind, const QString& prefix) {
    // Tested before the addition, so 2147483646 still yields 2147483647, while 2147483647 itself
    // throws and no number past the limit is returned.
    if (highest >= kMaxDocNo)
        throw db::DbError(db::kOutOfRange, NoNumberLeftText(kind, prefix), QStringLiteral("DocNo"));
    return highest + 1;
}

} // namespace docservices
