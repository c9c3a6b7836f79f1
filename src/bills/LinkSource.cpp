#include "bills/LinkSource.h"

namespace bills {

SourceKind KindOfWord(const QString& word) {
    const QString w = word.trimmed().toUpper();
    if (w == QLatin1String("SALE")) return SourceKind::Sale;
    if (w == QLatin1String("DLCH")) return SourceKind::Challan;
    if (w == QLatin1String("MRNS") || w == QLatin1String("PURC") || w == QLatin1String("SLRT") ||
        w == QLatin1String("PRRT"))
        return SourceKind::Receipt;
    return SourceKind::Other;
}

QString KindWord(db::Connection& cnDatSet, int docId) {
    return cnDatSet.scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = ? LIMIT 1"), {docId})
        .toString()
        .trimmed()
        .toUpper();
}

SourceKind KindOf(db::Connection& cnDatSet, int docId) {
    return KindOfWord(KindWord(cnDatSet, docId));
}

qint32 ScheduleOrder(db::Connection& cnYear, qint32 spOrdSchId) {
    return cnYear.scalar(QStringLiteral("SELECT SPOrdId FROM SPOrdSch WHERE SPOrdSchId = ?"), {spOrdSchId})
        .toInt();
}

} // namespace bills
