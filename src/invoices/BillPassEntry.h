#pragma once
// The bill-passing list as the document window saves it: the pass marks of
// the listed bills, each bill written in a transaction of its own; a bill
// changed or deleted since it was listed is left alone, and the user is told
// which.

#include "docservices/DocEntry.h"
#include "invoices/BillPass.h"

#include <QHash>
#include <QList>
#include <QString>

class BillPassEntry : public docservices::DocEntry {
public:
    explicit BillPassEntry(db::Connection& cnYear) : m_cnYear(cnYear) {}

    QList<invoices::billpass::PassMark> marks;
    // Each listed bill as it was listed, by SPId; a save moves the bills it
    // wrote to what it wrote.
    QHash<qint32, invoices::billpass::BillRow> listed;
    invoices::billpass::PassSaveResult last;

    // The marks of the listed bills with the mark and remark the user set.
    void setMarks(const QList<invoices::billpass::PassMark>& userMarks);

    QString docName() const override { return QStringLiteral("Bill passing"); }
    docservices::DocOutcome save(bool isNew, qint32 id) override;

    // What the last save says of the bills it left alone, one line each in
    // list order, then (withSaved) how many bills it saved; empty when it
    // left none.
    QString leftAloneText(bool withSaved) const;

private:
    db::Connection& m_cnYear;
};
