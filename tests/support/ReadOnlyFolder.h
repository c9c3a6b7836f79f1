#pragma once
// Makes a folder look read-only to the permission checks of this process
// (access(2), faccessat(2), euidaccess(3) asked for write access) while the
// object lives, whatever the rights of the user: the way to test a folder that
// cannot be written when the tests run as root, who may write anywhere.
// Reading, and writing that does not ask first, are not affected.

#include <QString>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder); // the folder and everything below it
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
};

} // namespace testsupport
