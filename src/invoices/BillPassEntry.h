#pragma once
// The bill-passing list as the document window saves it: the pass marks of
// the listed bills, each bill written in a transaction of its own; a bill
// another user changed since it was listed is left alone.

#include "docservices/DocEntry.h"
#include "invoices/BillPass.h"

#include <QHash>
#include <QList>
#include <QString>

class BillPassEntry : public docservices::DocEntry {
public:
    QList<invoices::billpass::PassMark> marks;
    QHash<qint32, QString> listed; // SP.TermsDelevary as each bill was listed
    invoices::billpass::PassSaveResult last;

    QString docName() const override { return QStringLiteral("Bill passing"); }
    docservices::DocOutcome save(bool isNew, qint32 id) override;
};
