#pragma once
// What the pending-line picker shows: the offers of a party for one link
// step dated on or before the new document, and for each of them the offered
// lines of the products still pending over the company's year files.

#include "core/Currency.h"
#include "docservices/DocEntry.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace docservices {

struct PendingDoc {
    qint32 lnkNew1Id = 0;
    QDate docDate;
    QString docNo; // prefix immediately followed by the number
    QString dcNo;  // a bill's challan number
    QString docType;
    qint32 trnId = 0;
};

// One offered line with its share of its product's pending quantity.
struct PendingLine {
    qint32 prdId = 0;
    QString prdCode;
    QString prdName;
    Currency balance; // the line's share of the product's pending quantity
    Currency rate;    // of the offered line
    qint32 lnkNew2Id = 0;
    qint32 lnkNew1Id = 0;
    int poSrNo = 0; // the line's position in its source
};

// Shares a product's pending quantity out over its offered lines, given in
// their source order: what was taken used up the first lines first, so the
// pending quantity sits on the last lines, each holding at most its own
// quantity. The shares add up to the pending quantity (none when it is not
// above zero); a pending quantity above what the lines offer puts the excess
// on the first line that offers any.
QList<Currency> ShareOut(const QList<Currency>& offered, const Currency& pending);

class PendingLines {
public:
    // Reads the offers; their lines are read when first asked for, so that
    // opening the list costs the documents, not every pending line. Throws
    // db::DbError when a year file cannot be read.
    void load(int newId, int oldId, qint32 agQDefId, qint32 actId, const QDate& date);

    const QList<PendingDoc>& docs() const { return m_docs; }
    // Lines of one listed offer that hold a share of their product's pending
    // quantity (products pending above zero only), in the order of their
    // lines in the source. Throws db::DbError when a year file cannot be read.
    QList<PendingLine> lines(qint32 lnkNew1Id) const { return offer(lnkNew1Id).lines; }
    bool hasOfferedLines(qint32 lnkNew1Id) const { return offer(lnkNew1Id).offered; }
    // A listed offer as it was read, with the mark of its rows once its lines
    // were read; none when it was not listed.
    std::optional<DocNumber> listed(qint32 lnkNew1Id) const;

private:
    struct Offer {
        bool offered = false;
        QList<PendingLine> lines;
        QByteArray mark; // of the offer's rows the lines came from
    };
    const Offer& offer(qint32 lnkNew1Id) const;

    int m_newId = 0;
    int m_oldId = 0;
    QList<PendingDoc> m_docs;
    QHash<qint32, DocNumber> m_listed; // each listed offer as it was read
    mutable QHash<qint32, Offer> m_offers;
};

} // namespace docservices
