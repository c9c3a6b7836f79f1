/*
 * Shows the challans one typed number can mean in a modal list and returns the SPId of the chosen
 * one. The rows are filled in the dialog's constructor, so the list of matches has to be complete
 * before ChooseChallan is called.
 */
#include "sales/ChallanPick.h"

#include "docservices/PickDialog.h"
#include "docservices/ReportList.h"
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
        // The cells follow the column order set above. SPId goes last, into the column of width 0,
        // so the id travels with its row without being seen.
        for (const ChallanMatch& m : matches)
            lvwDoc()->addRow({m.prefix, QString::number(m.no), m.date.toString(QStringLiteral("dd/MMM/yyyy")),
                              m.party, QString::number(m.spId)});
        finishList(QStringLiteral("There is no Document."), QStringLiteral("Select the Challan"));
    }
};

} // namespace

qint32 ChooseChallan(const QList<ChallanMatch>& matches, QWidget* parent) {
    frmPickChallan dlg(parent, matches);
    // The return value of exec is not needed, since chosenId already tells a choice from a cancel.
    dlg.exec();
    return dlg.chosenId();
}

} // namespace sales
