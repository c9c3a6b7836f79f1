#pragma once
// The report windows that are opened by name.

#include "core/HandOver.h"

#include <QString>

#include <functional>

class QWidget;

namespace reports {

// Adds the report windows to the window registry: RptUnitMst and the order
// registers (RptSODatewise, RptSOPrtyWse, RptSOPrdWse) as child windows of
// the main window; RptTermMst, RptSO and RptSOSch as windows of
// their own that are modal over their caller.
void registerWindows();

// Shows a registered print window modally over the program (through the main
// window when there is one, so that it is found and closed with the others).
// `setup` runs before it is shown (intCanceled of RptSO, a caption). The call
// returns at once; the window stays until its Close. Returns the window, or
// nullptr when the name is not registered.
QWidget* showModal(const QString& name, const std::function<void(QWidget*)>& setup = {});
// The same for a print window, made for the document handed over.
QWidget* showModal(const QString& name, const DocHandOver& doc,
                   const std::function<void(QWidget*)>& setup = {});

} // namespace reports
