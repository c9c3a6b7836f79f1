#pragma once
// Line chain and footer of the excise purchase invoice. Each line carries its
// own discount, packing charge, excise duty, education and higher-education
// cess on the duty, and sales tax, all part of its amount. Every step rounds
// to two places and the next step reads the rounded figure; quantity x rate
// itself is not rounded (LineFigures).

#include "bills/LinkSource.h"
#include "invoices/Bills.h"
#include "orders/ChargeChain.h"

#include <QDate>
#include <QList>
#include <QString>

namespace invoices::excise {

using orders::CellResult;

// Grid columns of the line grid.
enum Col {
    ColSrNo = 0,
    ColCode,
    ColName,
    ColNos,
    ColPack,
    ColQty,
    ColUnit,
    ColRate,
    ColDiscRate,
    ColDiscVal,
    ColPackRate,
    ColPackVal,
    ColAssValue,
    ColExcSt,
    ColExRate,
    ColDuty,
    ColECessRate,
    ColECessVal,
    ColHECessRate,
    ColHECessVal,
    ColTaxType,
    ColTaxRate,
    ColTaxVal,
    ColAmount,
    ColRemark,
    ColPrdId,
    ColPackId,
    ColLnkNew2Id,
    ColLnkNew1Id,
    ColBalQty,
    ColLinkRate,
    ColUnitId,
    ColSrcSrNo,
    ColTaxCode,
    ColCount
};

// 0 text, 1 number, 2 list, 3 locked, 4 hidden.
int ColumnKind(int col);

// One grid line: the stored figures plus what the grid keeps beside them.
struct ExciseLine : InvoiceLine {
    Currency balanceQty; // of the source line, for a line taken from a link
    Currency linkRate;   // the rate taken over from the link
    // The duty was typed (or stored) apart from its rate: a party of MType 3
    // keeps it. A duty never typed is worked from the line's rate.
    bool dutyTyped = false;
    bool hasProduct() const { return prdId != 0; }
};

// A stored line as the grid shows it on row `srNo`: the figures to two
// places (quantity and numbers in full), its excise flag "1" or "0", no link
// ids, balance or link rate beyond the rate it was bought at.
ExciseLine ShownLine(const ExciseLine& stored, int srNo);

// The party's MType 3 keeps a duty typed on a line: it is not worked out
// again from the assessable value until an excise rate is typed or given.
struct LineRules {
    bool keepDuty = false; // party MType 3
    bool linked = false;   // entry status "2": quantities capped by the balance
};

// The chain from `firstStep` (1 discount .. 8 amount) to the amount.
void RunChain(ExciseLine& line, int firstStep, const LineRules& rules);

// Commits `value` typed into number column `col` of the line. Refused: the
// line is unchanged. Quantity and rate run the whole chain, so the amount
// always equals AV + duty + cesses + tax.
CellResult CommitNumber(ExciseLine& line, int col, const Currency& value, const LineRules& rules);

// "Duty Rate" of the header: every line takes the rate and its duty, cesses,
// tax and amount follow.
void ApplyDutyRate(QList<ExciseLine>& lines, const Currency& rate);

// The check of a line the cursor leaves; accepted or refused with its message.
CellResult CheckLine(const ExciseLine& line, bool linkedOrGrn);

// ---- header from a bill-family source

using bills::HeaderCopy;
using bills::SourceBill;
using SourceOffer = bills::OfferNumber;

// By the kind word of the source's document kind: a sale gives its DC as
// the GRN; a delivery challan its own number (even without its bill row);
// a receipt, purchase or return its own number, and its DC as the DC. Any
// other word copies nothing.
HeaderCopy CopyFromBill(const QString& kindWord, const SourceOffer& offer, const SourceBill* bill);

// ---- footer

// Which other-charge box the user typed in last: its figure stands and the
// partner figure follows. Lines decides nothing: the four keep their figures.
enum class EditedField { Lines = -1, AddRate = 14, AddVal = 15, LessRate = 16, LessVal = 17 };

struct FooterInput {
    EditedField edited = EditedField::Lines;
    Currency addOthRate, addOthVal;
    Currency lessOthRate, lessOthVal;
    Currency transIns;
};

struct Totals {
    Currency amount, discount, packing, duty, ecess, hecess, tax; // summary labels
    Currency gross;                                               // "Total"
    Currency addOthRate, addOthVal, lessOthRate, lessOthVal;
    Currency transIns;
    Currency round;
    Currency net;
};

// Sums of the lines, the other charges by the edited field, and the net
// rounded to the rupee (a fraction of 0.50 goes up). "Less Other" is deducted.
Totals CalcTotals(const QList<ExciseLine>& lines, const FooterInput& in);

// The round-off of a net to the whole rupee, and the rounded net.
struct Rounded {
    Currency round, net;
};
Rounded RoundToRupee(const Currency& net);

} // namespace invoices::excise
