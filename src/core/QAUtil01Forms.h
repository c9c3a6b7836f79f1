#pragma once
// The utility routines that work on windows and their controls: combo
// selection, default dates, form customisation, the product lists of open
// windows, tax cells of a grid and the product-group dialog. Included only by
// window files; the other routines are in QAUtil01.h.

#include "core/QAUtil01.h"

class QComboBox;
class QTableWidget;
class QWidget;

namespace QAUtil01 {

// With a text: walks the items from the first, selecting each in turn, and
// stops at the first whose text matches (trimmed, any case); with no match
// no item is left selected, and an editable box shows the text.
// With an empty text: id < 0 clears the selection; otherwise the first item
// whose item data is the id (no data counts as 0) is selected, and with none
// the selection stays.
void SelCombo(QComboBox* box, qint32 id, const QString& text);
// Adds an item; its item data is the id when above 0, else 0.
void AddComboItem(QComboBox* box, const QString& text, qint32 id);
// Adds the product to the product lists ("CBOPRD", "CMBPRD") of every open window.
void AddPrdToCombos(qint32 id, const QString& text);

// Every date picker (QDateEdit) of the window gets the default document date
// (LibFun01::GetDefDocDate).
void SetDefDates(QWidget* window);

// Hides controls and grid columns of a window by the company's
// customisation rows (FormDef1/FormDef2) for the document kind.
void ApplyFormCustom(db::Connection& cnFormDef, QWidget* window, int docId);
void ApplyFormCustom(QWidget* window, int docId); // on Globals::cnFormDef

// Writes TaxFromRate's values into the grid's current row at the two columns.
void FillTaxFromRate(QTableWidget* grid, const QVariant& unused, qint32 prdId, const QDate& date,
                     db::Connection& cn, int taxTypeCol, int taxRateCol);

// The modal group-choice dialog (combo box CboGroup) over the company's groups.
qint32 ChooseProductGroup(db::Connection& cnMaster, int newId);
// The same with the group chosen in the dialog (ChooseProductGroup).
qint32 AddProductParts(const QString& name, int newId, const QVariant& unused, db::Connection& cn);

} // namespace QAUtil01
