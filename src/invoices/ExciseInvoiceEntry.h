#pragma once
// The excise purchase invoice without widgets: what the window typed (header,
// lines, footer, TDS), the stored invoices of the series, the display of a
// stored one, and the save, edit and delete through the invoice store.

#include "docservices/DocEntry.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceChecks.h"
#include "invoices/InvoiceStore.h"

#include <functional>
#include <optional>

namespace invoices {

// The purchase invoices of the current company and year as a document window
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

} // namespace invoices

namespace invoices::excise {

// A stored invoice as the window shows it.
struct StoredExciseInvoice {
    InvoiceHeader header;
    QList<ExciseLine> lines;
    FooterInput footer; // the other charges as stored
    Currency round;
    Currency dutyRate;
    QString narration;
    TdsFigures tds;
    PostingIds ids;
};

// Reads the invoice of the company and year; none when it is not there.
// Throws db::DbError.
std::optional<StoredExciseInvoice> LoadInvoice(db::Connection& cnYear, const InvoiceContext& ctx,
                                               qint32 spId);

// The company's settings of the window: strict checks and the note of its
// mandatory-field switches, and the positional document settings.
struct WindowSettings {
    bool strict = false;
    QString note;
    QString set1;
    // Position `pos` (from 1) of the settings holds "0".
    bool hides(int pos) const { return pos >= 1 && pos <= set1.size() && set1.at(pos - 1) == u'0'; }
};
// The first of the settings positions that hide a row of header fields.
constexpr int kFirstOptionalRow = 12;

// Throws db::DbError.
WindowSettings ReadWindowSettings(db::Connection& cnMaster, db::Connection& cnFormDef, int newId, int locId);

// The excisable goods named `name` (compared folded and trimmed); 0 when none.
qint32 FindExciseGoods(db::Connection& cnMaster, const QString& name);
// Adds the name to the excisable goods under the next key and returns it.
// Throws db::DbError; nothing is written then.
qint32 AddExciseGoods(db::Connection& cnMaster, const QString& name);

class ExciseInvoiceEntry : public InvoiceEntry {
public:
    using InvoiceEntry::InvoiceEntry;

    // What the save writes, filled by the window before the save.
    InvoiceDoc doc;
    QList<ExciseLine> lines;
    qint32 agQDefId = 0;

    docservices::DocOutcome save(bool isNew, qint32 id) override;

    // The last save's result (ids, amount in words for the print hand-over).
    const SaveResult& lastSave() const { return m_lastSave; }

private:
    SaveResult m_lastSave;
};

} // namespace invoices::excise
