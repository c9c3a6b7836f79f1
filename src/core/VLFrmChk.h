#pragma once
// The open-window check run before a log-out.

#include <QString>

namespace VLFrmChk {

// Lists the captions of every loaded window other than `except` in one
// information box; sets Globals::bFormsOpen and Globals::arrOpenForms.
// True when any such window is open.
bool ChkOpenForms(const QString& except);
// The same check with another closing sentence after the list (the words
// after "Please close all these opened Window(s)/Report(s) ").
bool ChkOpenForms(const QString& except, const QString& closing);
// The closing of the check a change of company runs.
QString companyClosing();

} // namespace VLFrmChk
