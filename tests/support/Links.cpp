#ifdef BREVIX_HAVE_MKDATA

#include "Links.h"

#include "Modal.h"

#include "docservices/ReportList.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"

#include <QPushButton>
#include <QTest>

namespace testsupport {

void takeLinkedLines(const QString& step, const QList<int>& lines) {
    onNextModal([step, lines](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        onNextModal([lines](QWidget* w2) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
            QVERIFY(picker);
            picker->ChooseDocument();
            for (int line : lines)
                picker->setLineTicked(line, true);
            picker->CmdDone_Click();
        });
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (chooser->lvwDoc()->text(r, c).contains(step)) chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
}

} // namespace testsupport

#endif
