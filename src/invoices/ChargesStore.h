#pragma once
// Saving and showing the invoice with document-level charges. The save is
// the purchase-invoice save of InvoiceStore in its charges layout (no TDS,
// the fixed purchase account); delete and the edit rules are InvoiceStore's.

#include "bills/InvoiceStore.h"
#include "invoices/ChargesInvoice.h"
#include "invoices/ExciseInvoiceEntry.h"

#include <optional>

namespace invoices {

// Saves what the model shows, recomputing nothing: a new invoice, or the
// stored one (inv.header.spId) for an edit. `agQDefId` is the link step of
// an invoice taken from links, `picked` the offers its lines were picked
// from. One transaction; a failure leaves nothing.
SaveResult SaveChargesInvoice(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                              const InvoiceContext& ctx, const ChargesInvoice& inv, bool isNew,
                              qint32 agQDefId = 0,
                              const std::optional<docservices::DocNumber>& shown = std::nullopt,
                              const QHash<qint32, docservices::DocNumber>& picked = {});

// A stored invoice as its window shows it: the model with the stored
// figures (the footer chain does not run), the names the boxes show, and
// the rows it posted.
struct ChargesStored {
    ChargesInvoice inv;
    QString partyCode, partyName, exGoodName;
    PostingIds ids;
    QByteArray mark; // of the rows as read (docservices::MarkSum)
};

// The invoice of the current company and year; nullopt when there is none.
std::optional<ChargesStored> LoadChargesInvoice(db::Connection& cnYear, db::Connection& cnMaster,
                                                const InvoiceContext& ctx, qint32 spId);

// The invoice with document-level charges as its window saves it.
class ChargesInvoiceEntry : public InvoiceEntry {
public:
    using InvoiceEntry::InvoiceEntry;

    // What the save writes, kept by the window.
    ChargesInvoice inv;
    qint32 agQDefId = 0;

    docservices::DocOutcome save(bool isNew, qint32 id) override;
    const SaveResult& lastSave() const { return m_lastSave; }

private:
    SaveResult m_lastSave;
};

} // namespace invoices
