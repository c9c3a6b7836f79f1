#pragma once
// The purchase invoice with duty, taxes and charges at document level, as its
// window edits it: the line chain and column routines, the twenty charge
// boxes with their edited-field codes and the footer chain, the document
// tax with its CST rule, and the checks before save. No widgets: the window
// reads its controls into this model, calls a routine and shows the result.
//
// Every figure is rounded to two places (half away from zero on the exact
// decimal value) at each step, and the next step reads the rounded figure.

#include "invoices/Bills.h"
#include "orders/ChargeChain.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace invoices {

// Grid columns of the line grid (Fg).
enum ChargesCol {
    KColSrNo = 0,
    KColCode,
    KColName,
    KColNos,
    KColPack,
    KColUnit,
    KColQty,
    KColRate,
    KColAmount,
    KColDiscRate,
    KColDiscVal,
    KColEDRate,
    KColEDVal,
    KColSubTotal,
    KColTaxType,
    KColSTaxRate,
    KColSTaxVal,
    KColTotal,
    KColRemark,
    KColPrdId,
    KColPackId,
    KColLnkNew2Id,
    KColLnkNew1Id,
    KColBalance,
    KColRateTaken,
    KColUnitId,
    KColSrcSrNo,
    ChargesColCount
};

struct ChargesLine {
    int srNo = 0;
    QString prdCode, prdName;
    Currency nos; // "Nos."
    QString packName, unitName;
    Currency qty, rate, amount, discRate, discVal, edRate, edVal, subTotal;
    QString taxType; // "VAT", "CST", "LST", "RST" or empty
    Currency staxRate, staxVal, total;
    QString remark;
    qint32 prdId = 0; // -1: "As per DC detail"
    qint32 packId = 0;
    qint32 lnkNew2Id = 0, lnkNew1Id = 0;
    Currency balance;   // what a linked line may take at most
    Currency rateTaken; // the source's rate, or the stored rate of a displayed line
    qint32 unitId = 0;
    QString srcSrNo;  // the line's serial number in its source document
    QString ext3Rest; // PrdExt3 beyond its first character, as stored
    // A line of a stored invoice: its place as stored, which later documents'
    // takes name it by; 0 for a line typed or taken since.
    int storedSrNo = 0;

    bool hasProduct() const { return prdId != 0; }
};

// What a routine answers: accepted, or refused with a message (an empty
// message refuses silently).
using ChargesResult = orders::CellResult;

// Steps `from`..6 of the line chain: 1 Amount, 2 DiscVal, 3 ED Val,
// 4 SubTotal, 5 STax Val, 6 Total Amount.
void ChargesLineChain(ChargesLine& line, int from = 1);

// Looks up a product's tax rate (percent) on a base: prdId, base, tax id.
// The caller binds the company and the invoice date.
using TaxLookup = std::function<Currency(qint32 prdId, const Currency& base, int taxId)>;

// ---- footer

// The twenty charge boxes.
enum FooterBox {
    BDiscRate = 0,
    BDiscVal,
    BSTaxRate,
    BSTaxVal,
    BSurRate,
    BSurVal,
    BPackRate,
    BPackVal,
    BTOTRate,
    BTOTVal,
    BETRate,
    BETVal,
    BLORate,
    BLOVal,
    BOctrRate,
    BOctrVal,
    BAORate,
    BAOVal,
    BAdd2Rate,
    BAdd2Val,
    FooterBoxCount
};

// The edited-field code of a box; less-other shares packing's codes, octroi
// and add-other-1 share the education cess's.
int FooterEditCode(FooterBox box);

// The document-level tax of CboTax (item data).
enum class BillTax { VAT = 1, CST = 2, LST = 3, RST = 4 };
// The product-tax id a document tax is looked up under: VAT and LST the
// sales tax (2), CST 3, RST 4.
int BillTaxId(BillTax tax);

struct ChargesFooter {
    std::array<Currency, FooterBoxCount> box{};
    Currency dutyRate; // "Duty Rate"
    Currency amount;   // lblTotAmt
    Currency gross;    // LblGross
    Currency subTot1, excVal, subTot2;
    Currency round;    // TxtRound
    Currency net;      // LblNet, rounded to the rupee
    Currency transIns; // saved and shown, in no figure
    BillTax tax = BillTax::VAT;
};

// The edited-field code, the box that set it (three boxes share code 11),
// and the value each box last started a recalculation with.
struct ChargesChainState {
    int editFld = -1;
    int editBox = -1;
    std::array<Currency, FooterBoxCount> lastVal;
    ChargesChainState() { reset(); }
    void reset();
};

// Sums the lines, runs every block of the current edited-field code, then
// the net and its rounding to the rupee.
void ChargesCalcTotals(const QList<ChargesLine>& lines, ChargesFooter& footer, ChargesChainState& state);

// Net rounded to the rupee, half up: {rounded net, round-off}.
std::pair<Currency, Currency> ChargesRoundNet(const Currency& net);

// The outcome of the checks before save: the first failure's message, the
// control to focus (and the grid row for a line check), or ok.
struct ChargesCheck {
    bool ok = false;
    QString message;
    QString title;
    QString focus;  // control name
    int row = -1;   // grid line, from 0
    QString notice; // shown first when the receipt date was moved into the year
    QDate docDate;  // the receipt date the save uses
};

// A product named in a line, with its default rate for the party and date.
struct ChargesProduct {
    qint32 prdId = 0;
    QString code, name;
    qint32 unitId = 0;
    QString unitName;
    Currency rate;
};

class ChargesInvoice {
public:
    InvoiceHeader header;
    QDate dueDate;            // DTPDueDate
    QList<ChargesLine> lines; // filled lines only; the grid adds its entry row
    ChargesFooter footer;
    ChargesChainState chain;
    bool fillingLink = false; // lines and rates being copied from a source

    bool linked() const { return header.sttsId.trimmed() == kFromLinks; }

    // Grid cells. `value` is the number typed; on acceptance the line holds
    // the committed cell, the chain of the line and the footer are recomputed.
    // A typed amount gives the rate (two decimals) and the amount follows
    // that rate, with a note when it is not the amount typed (the order
    // lines' AmountGivesRate). A figure beyond the money range is refused with
    // orders::TooLarge() and the invoice stays as it was.
    ChargesResult commitCell(int row, int col, const Currency& value);
    // Line `row` (lines.size(): a new line) takes the product: unit,
    // quantity 1, its rate, the invoice's duty rate (looked up on the first
    // line's product), tax type LST with the product's rate; then the
    // document's cess, TOT, sales-tax and surcharge rates are looked up on the
    // first line's product, the footer recomputed between them. The line keeps
    // its packages, packing, discount rate and remark. Under CST surcharge and
    // TOT stay zero. Refused (TooLarge) when a figure goes beyond the money
    // range; the invoice then stays as it was.
    ChargesResult fillProduct(int row, const ChargesProduct& product, const TaxLookup& lookup);
    // The row tax type chosen in CboTaxType: LST and CST look their rate up.
    ChargesResult commitTaxType(int row, const QString& name, const TaxLookup& lookup);
    // Removes a line; the serial numbers stay where they stood.
    void deleteLine(int row);
    // Whether the cursor may leave the line.
    ChargesResult checkRow(int row) const;

    // Charge boxes: the key filter, a key typed (any but Enter, or Delete),
    // the text changed, and the box left. The last two return true when the
    // footer was recomputed. Leaving works on the figure with two decimals,
    // as the box shows it again.
    //
    // These and the other changes below throw std::overflow_error when a
    // figure goes beyond the money range, with the invoice as it was.
    bool boxTakesKey(FooterBox box, bool enter) const;
    void boxKey(FooterBox box);
    bool boxChanged(FooterBox box, const Currency& value);
    bool boxLeft(FooterBox box, const Currency& value);

    // The document tax chosen: its rate looked up on SubTotal II with the
    // product of the first line; CST clears surcharge and TOT. The answer
    // carries the message the window shows first (for CST).
    ChargesResult chooseTax(BillTax tax, const TaxLookup& lookup);
    // The duty-rate box changed: every line takes the rate when Gross is
    // above zero. Leaving it recomputes the footer.
    void dutyRateChanged(const Currency& rate);
    void dutyRateLeft(const Currency& rate);
    void transInsChanged(const Currency& value);

    void recalc() { ChargesCalcTotals(lines, footer, chain); }
    // A new document: no lines, empty footer, every box forgotten.
    void reset();

    // The checks before save with the year's first and last day; `strict`
    // asks for the header and line details too. Changes nothing: the window
    // applies `docDate` when the check passes.
    ChargesCheck checkBeforeSave(const QDate& yearFrom, const QDate& yearTo, bool strict) const;

    // The invoice as the save stores it; the figures are taken as shown.
    InvoiceDoc toDoc() const;

private:
    ChargesResult commitLineCell(int row, int col, const Currency& value);
    void fillLine(int row, const ChargesProduct& product, const TaxLookup& lookup);
    bool boxTyped(FooterBox box, const Currency& value);
    ChargesResult takeTax(BillTax tax, const TaxLookup& lookup);
    void dutyRateTyped(const Currency& rate);
    void forgetEditedBox();
    // The whole footer again, as after a line change.
    void recalcWhole();
};

// The footer of a saved invoice from its stored charges: sums of the lines,
// SubTotal I and II, and the net with the stored round-off.
void ChargesStoredFooter(const QList<ChargesLine>& lines, ChargesFooter& footer);

} // namespace invoices
