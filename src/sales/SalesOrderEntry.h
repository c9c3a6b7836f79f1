#pragma once
// The entry state of the sales order, without widgets. Its lines carry
// discount, excise duty and sales tax as the per-line-tax order does, on a
// grid of their own (23 columns, no per-line cess, packing or remark), with
// the sales order's own rules: a zero excise percent only when the company
// allows it, no value typed over a zero base, the duty looked up for lines
// taken from links, and the education cess of the header added to the net.

#include "orders/LineTaxEntry.h"

namespace sales {

// Columns of the sales-order line grid.
enum SoCol {
    SoSrNo = 0,
    SoCode,
    SoName,
    SoUnit,
    SoQty,
    SoRate,
    SoAmount,
    SoDiscRate,
    SoDiscVal,
    SoEDRate,
    SoEDVal,
    SoSubTotal,
    SoTaxType,
    SoTaxRate,
    SoTaxVal,
    SoTotal,
    SoUnitId,
    SoPrdId,
    SoLnkNew2Id,
    SoLnkNew1Id,
    SoSpare20,
    SoSpare21,
    SoBalance,
    SoColCount
};

// 0 text, 1 number, 2 list, 3 locked.
int SoColumnKind(int col);
// The column of the per-line-tax layout that holds the same field.
int LineTaxColumn(int soCol);

// What the checks before save read from the header boxes.
struct SalesHeaderInputs {
    QString docNo;
    QString jobWork;
    QString color;
    QString remarks;
};

// A refused check; `toCustomer` sends the focus to the customer code box.
struct SalesCheck : orders::CheckResult {
    bool toCustomer = false;
};

class SalesOrderEntry : public orders::LineTaxEntry {
public:
    explicit SalesOrderEntry(orders::EntryLookups& lookups);

    bool zeroEDOk = false; // the company accepts a line without excise duty
    qint32 customerId = 0;

    const orders::LineColumns& columns() const override;
    orders::GridGate gridKey(int row, int col, QString* message, QString* title) override;
    orders::CellResult commitText(int row, int col, const QString& text) override;
    orders::CellResult rowCheck(int row) const override;
    // A stored order with its cess rate and value as stored.
    void showDocument(const orders::OrderDoc& doc) override;

    // The cess boxes: a typed rate or value drives the cess until the next
    // accepted key on the lines. True when the totals changed.
    bool cessRateTyped(const Currency& rate, bool leaving);
    bool cessValueTyped(const Currency& value, bool leaving);

    // Line totals plus the cess value.
    Currency netAmount() const;
    SalesCheck checkBeforeSave(const SalesHeaderInputs& header) const;
    // The order to save: lines, filled terms, extras, cess and net.
    orders::OrderDoc salesDocument(const orders::OrderHeader& header) const;

protected:
    // A line taken from a link carries the product's excise duty.
    void pickedDuty(orders::OrderLine& l) override;
    // Every way of naming a product looks its excise percent up.
    bool looksUpDuty() const override { return true; }
    // Every way of naming a product takes its rate, on an open-quantity line too.
    bool keepsOpenLineRate() const override { return false; }

private:
    orders::EntryLookups* m_masters;
};

} // namespace sales
