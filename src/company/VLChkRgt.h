#pragma once
// Menu rights on the main window, log-off and the edit/delete password.

#include "platform/db/Db.h"

#include <QString>

#include <functional>
#include <optional>

class MDIPur;
class QWidget;

namespace VLChkRgt {

// When true, ApplyRights hides the items without rights instead of disabling them.
extern bool bHideMenu;

// Disables every rights-controlled item; status panel 3 "User: Not log in".
void LockMenus(MDIPur* window);
// Shows and enables every menu, the toolbar and every control ending in X/x.
void UnlockMenus(MDIPur* window);
// Enables the items for which the user has rights rows of the section.
void ApplyRights(int userId, const QString& section, db::Connection& cn, MDIPur* window, int newId);
// Logs the user off unless other windows are open; false when refused.
bool LogOffUser(MDIPur* window);
// Reads CompPref1.hidemenu into bHideMenu.
void GetHideMenu(db::Connection& cn);

// Asks for the company's edit/delete password (frmEdtDelPass) and checks it;
// false after the refusal box, or at once when the prompt was cancelled. The
// user id is not used: everybody must type it.
bool ChkEdtDelPass(int userId);

// Replaces the password prompt (tests of entry windows): returns the text
// typed, nothing when cancelled. Cleared with an empty function.
using EdtDelPassPrompt = std::function<std::optional<QString>()>;
void setEdtDelPassPrompt(EdtDelPassPrompt prompt);

} // namespace VLChkRgt
