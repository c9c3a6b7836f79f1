#pragma once
// Builds the sample program folder: the template files of platform_datafiles,
// the installation files copied from them, and a demo company with its masters
// and documents, whose seed rows only this library carries.

#include "platform/datafiles/DataFiles.h"

#include <QString>

namespace mkdata {

// Writes the template files into a folder (datafiles::buildTemplates); a new
// folder, one without brevix.ini, first gets brevix.ini with the password an
// installation ships with.
void buildTemplates(const QString& folder);

// Builds the complete sample program folder: the templates, the installation
// files copied from them, and the sample companies (NewId 1, years 2025-26 and
// 2026-27, with its users, masters and a few documents; NewId 6) into a folder
// that holds no company: a DbError naming what it holds, and nothing changed,
// when its company list names a company or cannot be read, or it holds files of
// companies or years (M1.sdb, Y1_2026.mdb ...). Installation files already in
// the folder (a company list naming no company, VLDATSet1.mdb, DataWork.mdb)
// are replaced only when `replaceInstallationFiles` is set, refused otherwise.
// The sample is made apart and moved in when whole.
void buildSample(const QString& folder, bool replaceInstallationFiles = true);

} // namespace mkdata
