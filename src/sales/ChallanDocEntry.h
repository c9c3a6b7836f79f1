#pragma once
// The delivery challan as the document window sees it: the series for the
// browse arrows, the number of a stored challan, its edit and delete
// refusals, the delete and the save, over ChallanStore.

#include "docservices/DocEntry.h"
#include "sales/ChallanStore.h"

namespace sales {

class ChallanDocEntry : public docservices::DocEntry {
public:
    ChallanDocEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                    ChallanContext (*context)());

    // What the window fills in before a save.
    ChallanSaveRequest request;
    // The last save's result.
    ChallanSaveResult lastSave;

    QString docName() const override { return QStringLiteral("Delivery Challan"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QByteArray storedMark(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

private:
    db::Connection& m_cnYear;
    db::Connection& m_cnMaster;
    db::Connection& m_cnFormDef;
    ChallanContext (*m_context)();
};

} // namespace sales
