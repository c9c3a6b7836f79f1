// Small lookups: a product's first detail field, the product of a number
// range, a company flag, and the two fixed sets of document kinds.

#include "core/LibFun01.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"

#include <QSet>

namespace LibFun01 {

QString GetPrdFldVal1(db::Connection& cnMaster, qint32 prdId) {
    return GetFieldVal(cnMaster,
                       QStringLiteral("SELECT PrdFldVal FROM PrdDetFld WHERE PrdId = ? AND PrdFldId = 1"),
                       {prdId})
        .toString();
}

QString GetPrdFldVal1(qint32 prdId) {
    return GetPrdFldVal1(Globals::cnMaster, prdId);
}

// This set and that of InDocIdSet2 are not opposites: kind 225 is in both and kind 14 in neither,
// so a false here does not imply a true there.
bool InDocIdSet1(int docId) {
    static const QSet<int> kinds = {1,   3,   6,   8,   9,   11,  13,  52,  78,  80,  83,  86,  88,
                                    90,  92,  94,  96,  101, 103, 107, 109, 111, 113, 115, 117, 119,
                                    121, 123, 125, 126, 127, 132, 134, 150, 151, 153, 166, 167, 168,
                                    169, 170, 172, 177, 180, 197, 199, 200, 223, 225};
    return kinds.contains(docId);
}

bool InDocIdSet2(int docId) {
    static const QSet<int> kinds = {2,   4,   5,   7,   10,  12,  53,  72,  73,  79,  81,  82,  87,
                                    89,  91,  93,  95,  97,  100, 102, 104, 105, 106, 108, 110, 112,
                                    114, 116, 118, 120, 122, 124, 128, 130, 131, 133, 135, 141, 146,
                                    148, 149, 152, 156, 157, 158, 159, 161, 162, 163, 164, 165, 171,
                                    173, 178, 179, 181, 186, 196, 201, 209, 210, 224, 225, 228};
    return kinds.contains(docId);
}

// The company row is looked up before the position is checked, so a missing company gives the box
// and "E" for any position. An empty text means a position other than 8 or 9, a setting too short
// to reach it, or a failure.
QString GetCompFlag(int newId, int position, db::Connection& cnSys) {
    try {
        db::Recordset rs = cnSys.query(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = ?"), {newId});
        if (rs.eof()) {
            ui::MsgBox(
                QStringLiteral("The requested company information can not be retrieved. (LibFun01/20)"),
                ui::mb::Critical, QStringLiteral("Internal working error"));
            return QStringLiteral("E");
        }
        if (position != 8 && position != 9) return {};
        // Positions count from 1 and mid() from 0, so position 8 reads index 7.
        return rs.value(0).toString().mid(position - 1, 1);
    } catch (const std::exception& e) {
        ShowInfoError(20, e);
        return {};
    }
}

// Field 6 holds the lower end of a product's range and field 7 the upper, both included. With
// ranges 100 to 199 and 200 to 299, the number 150 leaves just the first product as a candidate,
// and 199 >= 150 confirms it. Where ranges overlap, the lower-end row with the smallest rowid
// wins; no match gives 0.
qint32 FindPrdByRange(double number, db::Connection& cnMaster) {
    try {
        // Val() of a stored text is read here, so a text such as "12 kg" counts as 12.
        QList<qint32> candidates;
        db::Recordset low = cnMaster.query(
            QStringLiteral("SELECT PrdId, PrdFldVal FROM PrdDetFld WHERE PrdFldId = 6 ORDER BY rowid"));
        for (; !low.eof(); low.next())
            if (Val(low.value(1)) <= number) candidates << qint32(Val(low.value(0)));
        for (qint32 prdId : candidates) {
            db::Recordset high = cnMaster.query(
                QStringLiteral(
                    "SELECT PrdFldVal FROM PrdDetFld WHERE PrdFldId = 7 AND PrdId = ? ORDER BY rowid"),
                {prdId});
            // The first upper-end row alone is tested, and a product without one is passed over.
            if (!high.eof() && Val(high.value(0)) >= number) return prdId;
        }
        return 0;
    } catch (const std::exception& e) {
        ShowInfoError(19, e);
        return 0;
    }
}

} // namespace LibFun01
