#include "docservices/frmSearchLink.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/ReportList.h"
#include "platform/ui/Twips.h"

frmSearchLink::frmSearchLink(QWidget* parent) : PickDialog(parent, 2) {
    setObjectName(QStringLiteral("frmSearchLink"));
    setWindowTitle(QStringLiteral("Select Link"));
    ui::Twips::place(this, 3000, 1500, 6045, 6060);
    lvwDoc()->setColumns({{QStringLiteral("Link Name"), 2500},
                          {QStringLiteral("Base Document"), 2500},
                          {QStringLiteral("AgQDefId"), 0}});
}

void frmSearchLink::PopLinks(int VLDocType, int VLDocId) {
    resetList();
    const QList<LnkMdl::LinkStep> steps =
        LnkMdl::StepsToTarget(Globals::cnMaster, Globals::intNewId, QString::number(VLDocType), VLDocId);
    for (const LnkMdl::LinkStep& s : steps)
        lvwDoc()->addRow({s.linkName, LnkMdl::SourceKindName(s.docId1), QString::number(s.agQDefId)});
    finishList(QStringLiteral("There is no Link defined for this document."),
               QStringLiteral("Search for Document"));
}

namespace docservices {

qint32 ChooseLink(int docType, int docId, QWidget* parent) {
    Globals::lngSrchId = 0;
    frmSearchLink dlg(parent);
    dlg.PopLinks(docType, docId);
    dlg.exec();
    return Globals::lngSrchId;
}

} // namespace docservices
