/*
 * Links documents in two ways: takeLinkedLines works the dialogs as a user would, while recordTake
 * saves one link through LnkMdl::SaveLinks without them, for a document such as takingDocument
 * fills in.
 */
#ifdef BREVIX_HAVE_MKDATA

#include "Links.h"

#include "Modal.h"

#include "docservices/ReportList.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "platform/db/Db.h"

#include <QPushButton>
#include <QTest>

namespace testsupport {

void takeLinkedLines(const QString& step, const QList<int>& lines) {
    onNextModal([step, lines](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        // Set up before the click below, because the picker opens as a result of it.
        onNextModal([lines](QWidget* w2) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
            QVERIFY(picker);
            picker->ChooseDocument();
            for (int line : lines)
                picker->setLineTicked(line, true);
            picker->CmdDone_Click();
        });
        // Looks through three columns of every row; if several rows contain the step's text, the
        // last one stays current.
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (chooser->lvwDoc()->text(r, c).contains(step)) chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
}

LnkMdl::LinkDoc takingDocument(int docId, qint32 trnId, const QString& pref, qint64 docNo, const QDate& date,
                               qint32 actId) {
    LnkMdl::LinkDoc doc;
    doc.docType = QStringLiteral("1");
    doc.trnId = trnId;
    doc.docId = docId;
    // Company 1 and year 2 are also what openCompany opens by default.
    doc.newId = 1;
    doc.oldId = 2;
    doc.docPref = pref;
    doc.docNo = docNo;
    doc.docDate = date;
    doc.actId = actId;
    return doc;
}

void recordTake(db::Connection& cnYear, db::Connection& cnMaster, const LnkMdl::LinkDoc& doc,
                qint32 lnkNew1Id, int srNo, qint32 prdId, const Currency& qty, const Currency& rate,
                qint32 step) {
    LnkMdl::LinkLine take;
    // Each call saves a single line, numbered 1; the srNo passed in is that of the line taken
    // from.
    take.srNo = 1;
    take.prdId = prdId;
    take.qty = qty;
    take.rate = rate;
    take.lnkNew1Id = lnkNew1Id;
    // Turns the source document's id and line number into the id of the row itself, which the link
    // stores.
    take.lnkNew2Id =
        cnYear
            .scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = ?"),
                    {lnkNew1Id, srNo})
            .toInt();
    LnkMdl::SaveOptions opt;
    opt.offer = false;
    opt.useStep = step;
    // The commit is reached only if SaveLinks returns without throwing.
    db::Transaction tx(cnYear);
    LnkMdl::SaveLinks(cnYear, cnMaster, doc, {take}, opt);
    tx.commit();
}

} // namespace testsupport

#endif
