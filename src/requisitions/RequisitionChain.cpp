#include "requisitions/RequisitionChain.h"

#include "core/LibFun01.h"
#include "platform/db/Db.h"

namespace requisitions::br {

using namespace orders;

namespace {

const Currency kZero;
const Currency kHundred(100);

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
        if (value > kZero && line.amount <= kZero) return zeroBase(QStringLiteral("Amount is zero."));
        return ValidColDiscVal(line, value);
    case ColSTaxRate:
        return ValidColTaxRate(line, value);
    case ColSTaxVal:
        if (value > kZero && line.amount <= kZero) return zeroBase(QStringLiteral("Amount is zero."));
        if (value > kZero && line.subTotal <= kZero)
            return zeroBase(QStringLiteral("Sub total is zero: the sales tax can not be worked out."));
        return ValidColTaxVal(line, value);
    default:
        return CellResult::accept();
    }
}

bool BoxTypable(const Footer& footer, int box) {
    return !BoxBase(footer, box).isZero();
}

quint32 CalcReqTotals(const QList<OrderLine>& rows, Footer& f, ChainState& st, const NetRounder& roundNet) {
    quint32 written = FTotQty | FTotAmt | FTotDisc | FTotStax | FGross;
    Currency qty, amt, disc, stax, gross;
    for (const OrderLine& l : rows) {
        qty += l.qty;
        amt += l.amount;
        disc += l.discVal;
        stax += l.staxVal;
        gross += l.total;
    }
    f.totQty = qty;
    f.totAmt = R2(amt);
    f.totDisc = R2(disc);
    f.totStax = R2(stax);
    f.gross = R2(gross);

    auto& b = f.box;
    auto setBox = [&](int box, const Currency& v) {
        b[box] = v;
        st.lastVal[box] = v;
        written |= BoxBit(box);
    };
    auto D = [&] { setBox(DiscVal, PercentOf(gross, b[DiscRate])); };
    auto P = [&] { setBox(PackVal, PercentOf(f.totAmt, b[PackRate])); };
    auto S1 = [&] {
        f.subTot1 = R2(f.gross + b[PackVal] - b[DiscVal]);
        written |= FSubTot1;
    };
    auto E = [&] {
        f.dutyVal = PercentOf(f.subTot1, f.dutyRate);
        written |= FDutyVal;
    };
    auto C = [&] { setBox(ETVal, MulDiv2(b[ETRate], f.dutyVal, kHundred)); };
    auto L = [&] { setBox(LOVal, PercentOf(gross, b[LORate])); };
    auto S2 = [&] {
        f.subTot2 = R2(f.subTot1 + f.dutyVal + b[ETVal] - b[LOVal]);
        written |= FSubTot2;
    };
    auto onSub2 = [&](int rateBox) { setBox(rateBox + 1, PercentOf(f.subTot2, b[rateBox])); };
    auto rateBack = [&](int rateBox, const Currency& base) { setBox(rateBox, RateOf(b[rateBox + 1], base)); };
    auto fromS2 = [&] {
        S2();
        onSub2(STaxRate);
        onSub2(OctrRate);
        onSub2(AORate);
        onSub2(Add2Rate);
    };
    auto fromS1 = [&] {
        S1();
        E();
        C();
        fromS2();
    };

    switch (st.editFld) {
    case -1:
        D();
        P();
        S1();
        E();
        C();
        L();
        fromS2();
        break;
    case PackRate:
        P();
        fromS1();
        break;
    case PackVal:
        if (f.totAmt > kZero) {
            rateBack(PackRate, f.totAmt);
            fromS1();
        }
        break;
    case DiscRate:
        if (f.gross > kZero) {
            D();
            fromS1();
        }
        break;
    case DiscVal:
        if (f.gross > kZero) {
            rateBack(DiscRate, f.gross);
            fromS1();
        }
        break;
    case ETRate:
        C();
        fromS2();
        break;
    case ETVal:
        if (f.dutyVal > kZero) {
            rateBack(ETRate, f.dutyVal);
            fromS2();
        }
        break;
    case LORate:
        if (f.gross > kZero) {
            L();
            fromS2();
        }
        break;
    case LOVal:
        if (f.gross > kZero) {
            rateBack(LORate, f.gross);
            fromS2();
        }
        break;
    case STaxRate:
    case OctrRate:
    case AORate:
    case Add2Rate:
        onSub2(st.editFld);
        break;
    case STaxVal:
    case OctrVal:
    case AOVal:
    case Add2Val:
        if (f.subTot2 > kZero) rateBack(st.editFld - 1, f.subTot2);
        break;
    default:
        break;
    }

    f.net = R2(f.subTot2 + b[STaxVal] + b[OctrVal] + b[AOVal] + b[Add2Val]);
    f.rndNet = R2(roundNet ? roundNet(f.net) : f.net);
    f.round = f.rndNet - f.net;
    return written | FNet | FRndNet | FRound;
}

// ------------------------------------------------------------- rounding

RoundSetting ReadRoundSetting(db::Connection& cnSys, int newId) {
    RoundSetting s;
    db::Recordset rs =
        cnSys.query(QStringLiteral("SELECT coalesce(NewRes1, '') FROM NewMst WHERE NewId = ?"), {newId});
    if (rs.eof()) return s;
    s.companyFound = true;
    const QString res1 = rs.value(0).toString();
    s.step = res1.mid(3, 1).trimmed();
    s.method = res1.mid(4, 1);
    return s;
}

Currency RoundNet(const RoundSetting& s, const Currency& net, QString* problem) {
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
    return whole + LibFun01::RoundFrac(Currency::fromRaw(steps[c - u'0']), net - whole, method);
}

Currency OnceRounder::operator()(const Currency& net) {
    QString problem;
    const Currency r = RoundNet(m_setting, net, &problem);
    if (!problem.isEmpty() && !m_warned) {
        m_warned = true;
        if (m_warn) m_warn(problem);
    }
    return r;
}

} // namespace requisitions::br
