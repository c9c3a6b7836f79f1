#pragma once

#include <QString>

namespace db {

// Why `path` is no regular file that could be opened ("it does not exist",
// "it is a folder, not a file", "it is a link to /x, which does not exist",
// "it is a named pipe (FIFO), not a file" ...); empty when it is one (links
// followed). Looks at the file's kind only; nothing is opened.
QString notAFileReason(const QString& path);

} // namespace db
