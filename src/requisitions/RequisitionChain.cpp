/*
 * Checks typed line figures, totals a requisition and rounds its net, leaving the arithmetic to
 * the order chain. ValidCol picks the order routine for the column and first refuses a value that
 * has no base. CalcReqTotals runs the order's totals under two changed rules and rounds through
 * the rounder it is given. That rounder can be a OnceRounder, which applies RoundNet with a
 * setting read once by ReadRoundSetting.
 */
#include "requisitions/RequisitionChain.h"

#include "core/LibFun01.h"
#include "platform/db/Db.h"

namespace requisitions::br {

using namespace orders;

namespace {

const Currency kZero;

CellResult zeroBase(const QString& what) {
    return CellResult::refuse(what, QStringLiteral("validation Message"));
}

} // namespace

CellResult ValidCol(OrderLine& line, int col, const Currency& value, bool linked) {
    switch (col) {
    case ColQty:
        return ValidColQty(line, value, linked);
    case ColRate:
        return ValidColRate(line, value);
    case ColAmount:
        return ValidColAmount(line, value);
    case ColDiscRate:
        return ValidColDiscRate(line, value);
    case ColDiscVal:
        // Only a value above zero needs a base, so a typed 0 still reaches the order routine on a
        // line without an amount.
        if (value > kZero && line.amount <= kZero) return zeroBase(QStringLiteral("Amount is zero."));
        return ValidColDiscVal(line, value);
    case ColSTaxRate:
        return ValidColTaxRate(line, value);
    case ColSTaxVal:
        if (value > kZero && line.amount <= kZero) return zeroBase(QStringLiteral("Amount is zero."));
        if (value > kZero && line.subTotal <= kZero)
            return zeroBase(
                QStringLiteral("Sub total is negative or zero: the sales tax can not be worked out."));
        return ValidColTaxVal(line, value);
    default:
        return CellResult::accept();
    }
}

bool BoxTypable(const Footer& footer, int box) {
    return !BoxBase(footer, box).isZero();
}

quint32 CalcReqTotals(const QList<OrderLine>& rows, Footer& f, ChainState& st, const NetRounder& roundNet) {
    ChainRules rules;
    rules.countOpenQty = true;
    rules.workBackOverGross = true;
    return CalcTotalsWith(rows, f, st, roundNet, rules);
}

RoundSetting ReadRoundSetting(db::Connection& cnSys, int newId) {
    RoundSetting s;
    db::Recordset rs =
        cnSys.query(QStringLiteral("SELECT coalesce(NewRes1, '') FROM NewMst WHERE NewId = ?"), {newId});
    if (rs.eof()) return s;
    s.companyFound = true;
    const QString res1 = rs.value(0).toString();
    // The step is trimmed, so a blank counts as missing; the method is not, because a space is a
    // valid method.
    s.step = res1.mid(3, 1).trimmed();
    s.method = res1.mid(4, 1);
    return s;
}

Currency RoundNet(const RoundSetting& s, const Currency& net, QString* problem) {
    // An unknown company leaves the net as it is without a message, unlike a missing or wrong
    // step.
    if (!s.companyFound) return net;
    auto fail = [&](const char* text) {
        if (problem) *problem = QString::fromLatin1(text);
        return net;
    };
    if (s.step.isEmpty()) return fail("Rounding value is not given in database");
    static const qint64 steps[] = {0, 500, 1000, 2000, 2500, 5000, 10000};
    const ushort c = s.step.at(0).unicode();
    if (s.step.size() != 1 || c < u'0' || c > u'6') return fail("Rounding value is not given properly");
    if (c == u'0') return net;
    const int method = int(LibFun01::Val(s.method));
    const Currency whole = net.floor();
    // Raw values count ten-thousandths, so 500 is 0.05. With step "2" (0.1) and method "2" (half
    // up), 123.37 splits into 123 and 0.37 and comes back as 123.40.
    return whole + LibFun01::RoundFrac(Currency::fromRaw(steps[c - u'0']), net - whole, method);
}

Currency OnceRounder::operator()(const Currency& net) {
    QString problem;
    const Currency r = RoundNet(m_setting, net, &problem);
    if (!problem.isEmpty() && !m_warned) {
        // Set before the call, so a recomputation while the message is open does not warn again.
        m_warned = true;
        if (m_warn) m_warn(problem);
    }
    return r;
}

} // namespace requisitions::br
