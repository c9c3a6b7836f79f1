#pragma once
// The challan print window ("Report View"): prints one delivery challan that
// the challan window hands over (kind, SPId and net in words) with the company's print format of the kind.
// Modal over its caller. Printer prints through the report engine.

#include "platform/db/Db.h"
#include "reports/BillPrintFrame.h"

class RptWIPBill : public BillPrintFrame {
    Q_OBJECT
public:
    explicit RptWIPBill(const DocHandOver& doc, QWidget* parent = nullptr);

    // The figures no table holds, worked out from the stored challan:
    //   DcDoc  SPId, DocNoText ("DC/12"), Net
    //   DcLine SPDetId, SPId, Amt (Qty x Rate, two places)
    // False when the year holds no such challan of the company and year.
    static bool writeFigures(db::Connection& figures, db::Connection& cnYear, qint32 spId, int newId,
                             int oldId);

protected:
    void RunReport() override;
};
