#pragma once
// Line routines and the document charge chain of the buying requisition, and
// the company's rounding of its net. Figures are rounded to two places once
// per step, like the order chain (orders/ChargeChain.h) whose numbers, line
// and footer types this reuses; where the requisition's rules differ (the
// back-computed discount and discount on gross, the zero-base refusals, the
// rounding message) the routines here hold.

#include "orders/ChargeChain.h"

#include <QString>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace requisitions::br {

using orders::CellResult;
using orders::ChainState;
using orders::Footer;
using orders::OrderLine;

// Grid columns a typed number reaches: Qty, Rate, Amount, Disc Rate, DiscVal,
// S.Tax% and STax Val (orders::LineCol numbering). Other columns are accepted
// unchanged. `linked` is the entry status "2": the quantity may not exceed the
// line's balance. A DiscVal typed on a line without an amount, or an STax Val
// on a line without an amount or sub total, is refused with a message, since
// no rate can be worked back over a zero base.
CellResult ValidCol(OrderLine& line, int col, const Currency& value, bool linked);

// The requisition's footer chain (CalcTotals): line sums, the branch of the edited-field
// code (-1 everything from the rates; 0..15 the box typed in last), then net
// and rounded net through `roundNet`. Returns the fields written
// (orders::FooterField bits and BoxBit).
quint32 CalcReqTotals(const QList<OrderLine>& rows, Footer& footer, ChainState& state,
                      const orders::NetRounder& roundNet);

// A box typed into: true when it may take typing, i.e. its blocking base is not
// zero (gross for packing, discount and discount on gross; duty value for the
// cess; sub total for the rest).
bool BoxTypable(const Footer& footer, int box);

// ---- rounding of the net

// Characters 4 and 5 of the company's NewMst.NewRes1.
struct RoundSetting {
    bool companyFound = false;
    QString step;   // "0" none, "1" 0.05, "2" 0.1, "3" 0.2, "4" 0.25, "5" 0.5, "6" 1; empty when missing
    QString method; // "1", " ", "0" or empty up; "2" half up; other digits drop the fraction
};
RoundSetting ReadRoundSetting(db::Connection& cnSys, int newId);

// The net rounded by the setting. The whole-rupee part stays and the fraction
// is brought to a multiple of the step. When the setting is missing or wrong
// the net is returned unchanged and `problem` receives the message to show.
Currency RoundNet(const RoundSetting& setting, const Currency& net, QString* problem = nullptr);

// A rounder for CalcTotals that reports a bad setting through `warn` the first
// time only, not at every recomputation.
class OnceRounder {
public:
    OnceRounder(RoundSetting setting, std::function<void(const QString&)> warn)
        : m_setting(std::move(setting)), m_warn(std::move(warn)) {}
    Currency operator()(const Currency& net);

private:
    RoundSetting m_setting;
    std::function<void(const QString&)> m_warn;
    bool m_warned = false;
};

} // namespace requisitions::br
