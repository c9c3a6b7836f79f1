#pragma once
// The excise purchase invoice without widgets: what the window typed (header,
// lines, footer, TDS), the display of a stored one, the window's settings,
// and the save through the bill store.

#include "bills/InvoiceEntry.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceChecks.h"

#include <functional>
#include <optional>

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
    QByteArray mark; // of the rows as read (docservices::MarkSum)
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
