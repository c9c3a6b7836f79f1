#pragma once
// The open-window check run before a log-out.

#include <QString>

namespace VLFrmChk {

// Lists the captions of every loaded window other than `except` in one
// information box; sets Globals::bFormsOpen and Globals::arrOpenForms.
void ChkOpenForms(const QString& except);

} // namespace VLFrmChk
