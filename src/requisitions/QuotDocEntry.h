#pragma once
// The quotation received as the document window sees it: the series for the
// browse arrows, the number of a stored quotation, the delete and the save,
// over QuotStore. A quotation takes part in no link, so nothing forbids its
// edit or delete beyond the edit/delete password the window asks.

#include "docservices/DocEntry.h"
#include "requisitions/QuotStore.h"

#include <QDate>

namespace db {
class Connection;
}

namespace requisitions {

class QuotDocEntry : public docservices::DocEntry {
public:
    QuotDocEntry(db::Connection& cnYear, db::Connection& cnMaster, QuotContext (*context)());

    // What the window fills in before a save; after a save it holds the stored prefix and number.
    QuotDoc doc;
    QDate yearFrom, yearTo;
    // The last save's result.
    QuotSaveResult lastSave;

    QString docName() const override { return QStringLiteral("Quotation"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QByteArray storedMark(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

private:
    db::Connection& m_year;
    db::Connection& m_master;
    QuotContext (*m_context)();
};

} // namespace requisitions
