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

// One offered line with what it still holds.
struct PendingLine {
    qint32 prdId = 0;
    QString prdCode;
    QString prdName;
    Currency balance; // what the line still holds (LnkMdl::Pending::lineRemainders)
    Currency rate;    // of the offered line
    qint32 lnkNew2Id = 0;
    qint32 lnkNew1Id = 0;
    int poSrNo = 0; // the line's position in its source
};

class PendingLines {
public:
    // Reads the offers; their lines are read when first asked for, so that
    // opening the list costs the documents, not every pending line. Product
    // codes and names come from `cnMaster`, which must outlive the lines read.
    // Throws db::DbError when a year file cannot be read.
    void load(db::Connection& cnMaster, int newId, int oldId, qint32 agQDefId, qint32 actId,
              const QDate& date);

    const QList<PendingDoc>& docs() const { return m_docs; }
    // Lines of one listed offer that still hold some of their product's
    // pending quantity, each with what it holds, in the order of their lines
    // in the source. Throws db::DbError when a year file cannot be read.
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

    db::Connection* m_cnMaster = nullptr;
    int m_newId = 0;
    int m_oldId = 0;
    QList<PendingDoc> m_docs;
    QHash<qint32, DocNumber> m_listed; // each listed offer as it was read
    mutable QHash<qint32, Offer> m_offers;
};

} // namespace docservices
