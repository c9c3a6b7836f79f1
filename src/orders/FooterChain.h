#pragma once
// The document-level charge chain of the layouts that charge discount,
// packing, excise with cess, a deduction, sales tax and further additions on
// the document as a whole (the order and the invoice with charges at
// document level). The steps are written once here; a layout gives which
// boxes it has and which blocks of steps an edited-field code runs.
//
// Every step rounds its figure to two places, and later steps read the
// rounded figure back.

#include "platform/db/Currency.h"

#include <QList>

#include <array>
#include <functional>
#include <span>

namespace orders {

// The charges of the chain, each a rate box and a value box.
enum class Charge : quint8 { Disc, Pack, Cess, LO, STax, Sur, TOT, Octr, AO, Add2 };
constexpr int kChargeCount = 10;

// Forward steps work a value from its rate (or a subtotal); the R- steps work
// a rate back from its typed value.
enum class Step : quint8 {
    Disc,  // discount on the exact gross
    Pack,  // packing on the amount total
    Sub1,  // SubTotal I = Gross + packing - discount
    Exc,   // duty = SubTotal I x duty rate
    Cess,  // cess on the duty
    LO,    // less other (discount on gross) on the exact gross
    Sub2,  // SubTotal II = SubTotal I + duty + cess - less other
    STax,  // sales tax, on SubTotal II
    Sur,   // surcharge, on the sales-tax value
    TOT,   // turnover tax, on SubTotal II
    Octr,  // octroi, on SubTotal II
    AO,    // add other 1, on SubTotal II
    Add2,  // add other 2, on SubTotal II
    RDisc, // over the exact gross less packing
    RDiscOnGross,
    RPack,
    RCess,
    RLO, // over the exact gross
    RLOOnGross,
    RSTax,
    RSur,
    RTOT,
    ROctr,
    RAO,
    RAdd2,
};

// What a block needs, besides its code, to run.
enum class When : quint8 {
    Always,
    AmountAbove0,
    GrossAbove0,
    ExactLessPackNot0,            // exact gross - packing value not zero
    GrossAbove0ExactLessPackNot0, // both
    GrossLessPackAbove0,          // Gross - packing value > 0
    DutyAbove0,
    SubTot2Above0,
    STaxAbove0, // the sales-tax value
};

struct ChainBlock {
    int code = -1;
    When when = When::Always;
    int byBox = -1; // the box that must have set the code; -1 any
    QList<Step> steps;
};

struct ChainLayout {
    // The layout's rate box of each charge, -1 where it has none; the value
    // box is the one after it.
    std::array<int, kChargeCount> rateBox{};
    // The blocks in their order: every block of the current code runs.
    QList<ChainBlock> blocks;
};

// The footer figures the chain reads and writes besides the boxes.
struct ChainFigures {
    Currency amount;     // amount total, two places
    Currency exactGross; // the lines' totals added, not rounded
    Currency gross;      // the same with two places
    Currency dutyRate;
    Currency subTot1, dutyVal, subTot2;
    Currency net, rndNet, round; // rndNet less net is the round-off
};

// What a run wrote: the boxes as bits of their index, and the subtotals.
struct ChainWrites {
    quint32 boxes = 0;
    bool subTot1 = false, dutyVal = false, subTot2 = false;
};

// The net before rounding gives the rounded net; none keeps it.
using NetRounder = std::function<Currency(const Currency& net)>;

// Runs the blocks of `code` (set by `editBox`), remembering each box it
// writes in `lastVal`; then the net, the rounded net and the round-off.
ChainWrites RunChain(const ChainLayout& layout, int code, int editBox, ChainFigures& fig,
                     std::span<Currency> box, std::span<Currency> lastVal, const NetRounder& roundNet);

// Whether a charge box's new value reruns the chain: only while the box
// holds the edited-field code, only on a value other than the one it last
// ran with (which it then remembers), and, while typing, only on a base (the
// figure the box's charge works on) other than zero; leaving the box runs it
// whatever the base.
bool BoxReruns(bool editedField, const Currency& base, bool leaving, const Currency& value,
               Currency& lastVal);

// The footer of a saved document from its stored charges, without the
// chain: SubTotal I and II, the net, and the rounded net as the net plus the
// stored round-off.
void RebuildStoredFigures(const ChainLayout& layout, ChainFigures& fig, std::span<const Currency> box);

} // namespace orders
