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
// files copied from them, and the sample company (NewId 1, years 2025-26 and
// 2026-27) with its users, masters and a few documents of 2026-27. Database
// files of an earlier sample in the folder are replaced.
void buildSample(const QString& folder);

} // namespace mkdata
