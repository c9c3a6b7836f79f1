/*
 * Shows the link steps that lead to a document kind and returns the id of the one picked.
 * ChooseLink keeps the dialog on its own stack, lets PopLinks fill it, waits in exec() and reads
 * chosenId() before the dialog goes away. The step id travels as text in a third column of width
 * 0.
 */
#include "docservices/frmSearchLink.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/ReportList.h"
#include "platform/ui/Twips.h"

#include <QLayout>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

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
    fitColumns();
    finishList(QStringLiteral("There is no Link defined for this document."),
               QStringLiteral("Search for Document"));
}

void frmSearchLink::fitColumns() {
    docservices::ReportList* list = lvwDoc();
    // Counts the frame on both sides and a vertical scroll bar, so that the bar has room when a
    // long list needs it.
    int needed = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (int c : {0, 1}) {
        // The present width is the floor: a column may grow to its contents but does not shrink
        // below it.
        const int least = list->columnWidth(c);
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, std::max(least, list->columnWidth(c)));
        needed += list->columnWidth(c);
    }
    // The dialog widens by what the list lacks, within the screen.
    if (layout()) layout()->activate();
    // The list's width is current only once the layout is activated. With 460 needed, a list of
    // 400 and a dialog of 420, 60 is lacking and the dialog goes to 480.
    const int lacking = needed - list->width();
    if (lacking <= 0) return;
    int wanted = width() + lacking;
    if (const QScreen* s = screen()) wanted = std::min(wanted, s->availableGeometry().width());
    // On a narrow screen the limit can be below the present width; the dialog then keeps its size.
    if (wanted > width()) resize(wanted, height());
}

namespace docservices {

qint32 ChooseLink(int docType, int docId, QWidget* parent) {
    frmSearchLink dlg(parent);
    dlg.PopLinks(docType, docId);
    dlg.exec();
    return dlg.chosenId();
}

} // namespace docservices
