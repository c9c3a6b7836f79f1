#pragma once
// Lists filled from the company's files. A read that fails leaves the list
// empty and says why; the list is read again when the clerk next goes into
// it (Tab, Shift+Tab, its access key, a click) or uses it (a key typed into
// it, F4 or Alt+Down to drop it), until a read goes through. A busy file is
// said in the busy box's words, with how to try again.

#include <QList>

#include <exception>
#include <functional>

class QWidget;

namespace ListFill {

// Empties and fills the lists; throws db::DbError (or db::ReadFailed, said
// already) when the read fails.
using Read = std::function<void()>;
// Says a failed read other than a busy file.
using ShowError = std::function<void(const std::exception&)>;

// Runs `read` for `lists` (combo boxes, list and tree views) filled by one
// read. When it fails the lists are emptied, the failure is said (a busy
// file by LibFun01::BusyListText; anything else by `showError`, else as
// LibFun01::ShowIfDataError says a read), and going into any of the lists
// runs `read` again. Returns true when the read went through.
bool fill(const QList<QWidget*>& lists, Read read, ShowError showError = {});
bool fill(QWidget* list, Read read, ShowError showError = {});

} // namespace ListFill
