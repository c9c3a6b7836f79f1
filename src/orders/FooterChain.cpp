/*
 * Recalculates a document's footer from its charge boxes, following the blocks and box numbers
 * that a layout supplies. RunChain picks the blocks matching the edited-field code and the box
 * that set it, and has a Chain carry out their steps one after another on shared figures and
 * boxes. Order matters, because each step reads what earlier steps left there, and the net is
 * added up only after the last block. BoxReruns decides beforehand whether a changed box deserves
 * a run, using the same last values that the chain updates. RebuildStoredFigures takes no part in
 * a run: it derives the subtotals and net of a saved document from stored values.
 */
#include "orders/FooterChain.h"

#include "orders/ChargeChain.h"

namespace orders {

namespace {

const Currency kZero;

// The charges added after SubTotal II, in the order the net adds them.
constexpr Charge kAdded[] = {Charge::STax, Charge::Sur, Charge::TOT, Charge::AO, Charge::Octr, Charge::Add2};

class Chain {
public:
    // Keeps references to the layout and figures and views of the boxes, so a Chain must not
    // outlive the caller's data.
    Chain(const ChainLayout& layout, ChainFigures& fig, std::span<Currency> box, std::span<Currency> lastVal)
        : m_layout(layout), f(fig), m_box(box), m_last(lastVal) {}

    ChainWrites written;

    // Judged on the figures as they stand at the moment of the call, including those that earlier
    // blocks of the same run have changed.
    bool holds(When when) const {
        switch (when) {
        case When::Always:
            return true;
        case When::AmountAbove0:
            return f.amount > kZero;
        case When::GrossAbove0:
            return f.gross > kZero;
        case When::ExactLessPackNot0:
            return !(f.exactGross - val(Charge::Pack)).isZero();
        case When::GrossAbove0ExactLessPackNot0:
            return f.gross > kZero && !(f.exactGross - val(Charge::Pack)).isZero();
        case When::GrossLessPackAbove0:
            return f.gross - val(Charge::Pack) > kZero;
        case When::DutyAbove0:
            return f.dutyVal > kZero;
        case When::SubTot2Above0:
            return f.subTot2 > kZero;
        case When::STaxAbove0:
            return val(Charge::STax) > kZero;
        }
        // Reached only by a value outside the enum; such a block does not run.
        return false;
    }

    // With gross 1000, packing 20 and discount 100, Sub1 gives 920. Duty at 10 gives 92, cess at 2
    // on that gives 1.84, and with a less-other value of 10 Sub2 gives 920 + 92 + 1.84 - 10 =
    // 1003.84.
    void run(Step s) {
        switch (s) {
        case Step::Disc:
            return setVal(Charge::Disc, PercentOf(f.exactGross, rate(Charge::Disc)));
        case Step::Pack:
            return setVal(Charge::Pack, PercentOf(f.amount, rate(Charge::Pack)));
        case Step::Sub1:
            f.subTot1 = R2(f.gross + val(Charge::Pack) - val(Charge::Disc));
            written.subTot1 = true;
            return;
        case Step::Exc:
            f.dutyVal = PercentOf(f.subTot1, f.dutyRate);
            written.dutyVal = true;
            return;
        case Step::Cess:
            return setVal(Charge::Cess, PercentOf(f.dutyVal, rate(Charge::Cess)));
        case Step::LO:
            return setVal(Charge::LO, PercentOf(f.exactGross, rate(Charge::LO)));
        case Step::Sub2:
            f.subTot2 = R2(f.subTot1 + f.dutyVal + val(Charge::Cess) - val(Charge::LO));
            written.subTot2 = true;
            return;
        case Step::STax:
            return onSub2(Charge::STax);
        case Step::Sur:
            // Works on the sales-tax value box, so a block that changes the sales tax must list
            // STax before Sur.
            return setVal(Charge::Sur, PercentOf(val(Charge::STax), rate(Charge::Sur)));
        case Step::TOT:
            return onSub2(Charge::TOT);
        case Step::Octr:
            return onSub2(Charge::Octr);
        case Step::AO:
            return onSub2(Charge::AO);
        case Step::Add2:
            return onSub2(Charge::Add2);
        case Step::RDisc:
            return back(Charge::Disc, f.exactGross - val(Charge::Pack));
        case Step::RDiscOnGross:
            return back(Charge::Disc, f.gross);
        case Step::RPack:
            return back(Charge::Pack, f.amount);
        case Step::RCess:
            return back(Charge::Cess, f.dutyVal);
        case Step::RLO:
            return back(Charge::LO, f.exactGross);
        case Step::RLOOnGross:
            return back(Charge::LO, f.gross);
        case Step::RSTax:
            return back(Charge::STax, f.subTot2);
        case Step::RSur:
            return back(Charge::Sur, val(Charge::STax));
        case Step::RTOT:
            return back(Charge::TOT, f.subTot2);
        case Step::ROctr:
            return back(Charge::Octr, f.subTot2);
        case Step::RAO:
            return back(Charge::AO, f.subTot2);
        case Step::RAdd2:
            return back(Charge::Add2, f.subTot2);
        }
    }

private:
    int rateBox(Charge c) const { return m_layout.rateBox[size_t(c)]; }
    Currency rate(Charge c) const { return rateBox(c) < 0 ? kZero : m_box[rateBox(c)]; }
    // The value box sits directly after the rate box. A charge the layout lacks counts as zero, so
    // the subtotal formulas need no special case for it.
    Currency val(Charge c) const { return rateBox(c) < 0 ? kZero : m_box[rateBox(c) + 1]; }

    // Copies the figure into lastVal as well, so that BoxReruns does not take a figure written by
    // the chain for a new entry. The box index must stay below 32 to fit the mask; box 5, for
    // example, sets bit value 32.
    void set(int b, const Currency& v) {
        m_box[b] = v;
        m_last[b] = v;
        written.boxes |= 1u << b;
    }
    void setVal(Charge c, const Currency& v) {
        if (rateBox(c) >= 0) set(rateBox(c) + 1, v);
    }
    void onSub2(Charge c) { setVal(c, PercentOf(f.subTot2, rate(c))); }
    // Overwrites the rate and leaves the typed value alone. The base is not tested here; a block's
    // When condition is the place to require a usable one.
    void back(Charge c, const Currency& base) {
        if (rateBox(c) >= 0) set(rateBox(c), RateOf(val(c), base));
    }

    const ChainLayout& m_layout;
    ChainFigures& f;
    std::span<Currency> m_box;
    std::span<Currency> m_last;
};

// Reads the value boxes, so it must follow the steps that fill them. SubTotal II of 1000 with
// sales tax 40 and surcharge 4 gives 1044; charges without a box are skipped.
Currency addedCharges(const ChainLayout& layout, const ChainFigures& f, std::span<const Currency> box) {
    Currency sum = f.subTot2;
    for (Charge c : kAdded)
        if (const int b = layout.rateBox[size_t(c)]; b >= 0) sum += box[b + 1];
    return R2(sum);
}

} // namespace

ChainWrites RunChain(const ChainLayout& layout, int code, int editBox, ChainFigures& fig,
                     std::span<Currency> box, std::span<Currency> lastVal, const NetRounder& roundNet) {
    Chain chain(layout, fig, box, lastVal);
    for (const ChainBlock& block : layout.blocks) {
        // The condition is tested just before the block runs, not for all blocks up front, so an
        // earlier block can enable or disable a later one.
        if (block.code != code || (block.byBox >= 0 && block.byBox != editBox) || !chain.holds(block.when))
            continue;
        for (Step s : block.steps)
            chain.run(s);
    }
    fig.net = addedCharges(layout, fig, box);
    fig.rndNet = R2(roundNet ? roundNet(fig.net) : fig.net);
    // Holds the signed difference: a net of 1043.60 rounded to 1044 leaves 0.40, and one of
    // 1044.40 leaves -0.40.
    fig.round = fig.rndNet - fig.net;
    return chain.written;
}

bool BoxReruns(bool editedField, const Currency& base, bool leaving, const Currency& value,
               Currency& lastVal) {
    // Returns before lastVal is touched. If 7 is typed over a remembered 5 while the base is zero,
    // 5 stays remembered, and leaving the box with 7 still counts as a change.
    if (!leaving && base.isZero()) return false;
    if (!editedField || value == lastVal) return false;
    lastVal = value;
    return true;
}

// Gross, duty value and round-off must already be in the figures, since they are inputs here. No
// box is written, so the stored charges stay as saved.
void RebuildStoredFigures(const ChainLayout& layout, ChainFigures& f, std::span<const Currency> box) {
    auto val = [&](Charge c) {
        const int b = layout.rateBox[size_t(c)];
        return b < 0 ? kZero : box[b + 1];
    };
    f.subTot1 = R2(f.gross + val(Charge::Pack) - val(Charge::Disc));
    f.subTot2 = R2(f.subTot1 + f.dutyVal + val(Charge::Cess) - val(Charge::LO));
    f.net = addedCharges(layout, f, box);
    f.rndNet = R2(f.net + f.round);
}

} // namespace orders
