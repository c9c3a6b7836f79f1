#pragma once
// What every bill window asks of its stored documents, and the header fields
// every bill layout reads alike.

#include "bills/InvoiceStore.h"
#include "docservices/DocEntry.h"

#include <functional>
#include <optional>

namespace bills {

// The bills of one kind in the current company and year as a document window
// asks for them: numbering, the series, the stored number, the use by later
// documents and the delete. Each layout adds its save.
class InvoiceEntry : public docservices::DocEntry {
public:
    using ContextFn = std::function<InvoiceContext()>;
    // docId: the bill kind the entry numbers, finds, browses and deletes.
    InvoiceEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                 ContextFn context, int docId = kPurchaseInvoice);

    QString docName() const override { return QStringLiteral("Purchase Invoice"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QByteArray storedMark(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    // The stored invoice of the prefix (compared trimmed, letter case folded)
    // and number; 0 when none. Throws db::DbError.
    qint32 find(const QString& prefix, qint64 docNo);
    // The prefix of the latest invoice; empty when none. Throws db::DbError.
    QString latestPrefix();

protected:
    // What a save answers the window.
    docservices::DocOutcome outcome(const SaveResult& r) const;

    db::Connection& m_cnYear;
    db::Connection& m_cnMaster;
    db::Connection& m_cnFormDef;
    ContextFn m_context;
    int m_docId;
};

// The stored SP row of a document of the company and year, with the header
// fields every invoice layout reads alike already in `hd`; none when it is not
// there. The layout reads its own fields from the row. Throws db::DbError.
std::optional<db::Recordset> ReadStoredHeader(db::Connection& cnYear, const InvoiceContext& ctx, int docId,
                                              qint32 spId, InvoiceHeader& hd);

} // namespace bills
