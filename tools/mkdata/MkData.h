#pragma once
// Builds the sample program folder: the template files of platform_datafiles,
// the installation files copied from them, and a demo company with its masters
// and documents, whose seed rows only this library carries.

#include "platform/datafiles/DataFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// The sample is made in a new folder of its own inside `folder`, then moved
// in file by file; a file it replaces is set aside in another new folder until
// every file is in place. A run that fails puts the folder back as it was
// (the brevix.ini it wrote goes too); a run that is killed leaves what it set
// aside there, and a later run refuses the folder, naming it, until it has
// been put back. A later run removes the folders of runs that were stopped
// before they placed a file, with what they had made; one that holds anything
// else is left as it is. Returns what is to be said of each folder so left.
QStringList buildSample(const QString& folder, bool replaceInstallationFiles = true);

// Tests: called after each step of buildSample that changes the folder, with
// its number from 1 (a step may throw, or end the process); none when empty.
void setSampleStepHook(std::function<void(int step)> hook);
// Tests: fills the staging folder (which holds brevix.ini) in place of the
// sample build; the sample build when empty.
void setSampleMaker(std::function<void(const QString& staging)> maker);

} // namespace mkdata
