#include "sales/ChallanMatch.h"

#include "bills/InvoiceDoc.h"
#include "docservices/PickDialog.h"
#include "docservices/ReportList.h"
#include "platform/db/Values.h"
#include "platform/ui/Twips.h"

namespace sales {

namespace {

// "Select the Challan": the challans one typed number names.
class frmPickChallan : public docservices::PickDialog {
public:
    frmPickChallan(QWidget* parent, const QList<ChallanMatch>& matches) : PickDialog(parent, 4) {
        setObjectName(QStringLiteral("frmPickChallan"));
        setWindowTitle(QStringLiteral("Select the Challan"));
        ui::Twips::place(this, 3000, 1500, 6570, 4000);
        // Prefix and number apart: together they read alike, which is why the user chooses.
        lvwDoc()->setColumns({{QStringLiteral("Prefix"), 1200},
                              {QStringLiteral("No"), 900},
                              {QStringLiteral("DC Date"), 1400},
                              {QStringLiteral("Party name"), 2600},
                              {QStringLiteral("SPId"), 0}});
        resetList();
        for (const ChallanMatch& m : matches)
            lvwDoc()->addRow({m.prefix, QString::number(m.no), m.date.toString(QStringLiteral("dd/MMM/yyyy")),
                              m.party, QString::number(m.spId)});
        finishList(QStringLiteral("There is no Document."), QStringLiteral("Select the Challan"));
    }
};

} // namespace

QList<ChallanMatch> MatchChallans(db::Connection& cnYear, db::Connection* cnMaster, int newId, int oldId,
                                  const QString& prefixAndNo) {
    QList<ChallanMatch> out;
    if (prefixAndNo.trimmed().isEmpty()) return out;
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT SPId, ifnull(DocPref, ''), DocNo, DocDate, Act1Id FROM SP WHERE NewId = ? "
                       "AND OldId = ? AND DocId = ? "
                       "AND fold(trim(ifnull(DocPref, '') || ifnull(CAST(DocNo AS INTEGER), ''))) = ? "
                       "ORDER BY fold(trim(ifnull(DocPref, ''))), DocNo, SPId"),
        {newId, oldId, bills::kDeliveryChallan, db::fold(prefixAndNo.trimmed())});
    QList<qint32> parties;
    for (; !rs.eof(); rs.next()) {
        ChallanMatch m;
        m.spId = qint32(db::readId(rs, 0));
        m.prefix = rs.value(1).toString();
        m.no = db::readId(rs, 2);
        m.date = db::readDate(rs, 3);
        parties.append(qint32(db::readId(rs, 4)));
        out.append(m);
    }
    rs = db::Recordset();
    if (cnMaster)
        for (int i = 0; i < out.size(); ++i)
            out[i].party =
                cnMaster->scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {parties[i]})
                    .toString();
    return out;
}

qint32 ChooseChallan(const QList<ChallanMatch>& matches, QWidget* parent) {
    frmPickChallan dlg(parent, matches);
    dlg.exec();
    return dlg.chosenId();
}

} // namespace sales
