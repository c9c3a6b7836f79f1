#pragma once
// The folders in the temporary folder that hold a run's work files (a
// register's rows, a print's figures). Each is named after the machine and
// the process that made it ("brevix-print-<machine>-<pid>-XXXXXX") and held
// by it with a lock for as long as it lives, so that a later start on the
// same machine can tell the folders of runs that were killed from those of
// runs still going, and remove only the former.

#include <QString>

#include <exception>

namespace reports {

class WorkFolder {
public:
    // Makes a new folder in `temp`; isValid() says whether that worked.
    explicit WorkFolder(const QString& temp);
    // Removes the folder with what it holds.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
    int m_lock = -1;
};

// Removes the work folders of this machine in `temp` whose process has
// ended (and that no process holds); the folders of live runs, of other
// users and of other machines (a shared temporary folder), and those whose
// name says no machine, stay. Returns how many were removed.
int RemoveDeadWorkFolders(const QString& temp);

// A machine as it goes into a work folder's name: its host name made safe
// for a path (every character but an ASCII letter or digit, ".", "_" and "-"
// becomes "_"; no name gives "localhost"), a ".", and 12 hex digits of a hash
// of the raw host name and the machine's id, so that two machines whose names
// read alike, or are alike, get tags of their own.
QString MachineTag(const QString& hostName, const QByteArray& machineId);
// This machine's: its host name and its machine id (/etc/machine-id).
QString ThisMachineTag();

// What to tell of a failed run that wrote work files: for a disk that filled
// up, the folder, how much the files had taken when it filled and the room
// left; otherwise the error's own text. The folder is the one of
// `liveFile` when given (its run's files are still there), else the last
// work folder this thread removed while the failure was thrown.
QString WorkFailureText(const std::exception& e, const QString& liveFile = {});

} // namespace reports
