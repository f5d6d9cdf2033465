// The login dialog and the failed-logon message a connection shows when no
// BeforeLogin handler answers: the engine has no widgets, so the application
// installs them (db/dialogs: InstallLoginDialog).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace udb {

// The login dialog (database password, user name, user password), shown
// when no BeforeLogin handler gives the master key. Flags bit 0 enables the
// master key, bit 1 the user name and password. Answers false when
// cancelled; there is no dialog until the application installs one.
using TLoginDialog =
    std::function<bool(const std::string& DatabaseName, int32_t Flags, std::string& MasterKey,
                       std::string& Password, std::string& UserName)>;
// Set by InstallLoginDialog (db/dialogs) and by tests that answer for it.
extern TLoginDialog ShowLoginDialog;
// Shows why a logon failed (an error message box with an OK button) before
// the login dialog asks again; nothing is shown until the application
// installs it.
using TLoginErrorBox = std::function<void(const std::string& Message)>;
// Set with ShowLoginDialog by InstallLoginDialog, and by tests.
extern TLoginErrorBox ShowLoginError;

} // namespace udb
