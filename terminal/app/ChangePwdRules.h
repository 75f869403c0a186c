// What the password dialogs check before anything leaves the terminal, and the first-login
// change request they build; no window is needed for either.
#pragma once
#include <string>

#include "platform/ctp/CtpFields.h"

// Every character an ASCII letter or digit, no digit in the first place; the empty text passes.
bool CheckPasswordChars(const std::string& text);

// The first failing check of the change-password dialog, in the order it runs them.
enum class ChangePwdCheck { OK, OldEmpty, NewEmpty, ConfirmEmpty, NotSame, NotChanged, NotAlpha };
ChangePwdCheck CheckChangePwd(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm);
// The language key of a failed check (empty for OK).
const char* ChangePwdCheckKey(ChangePwdCheck check);

// The checks of the forced first-login change: differing confirmation, an unchanged password,
// then an empty new password.
enum class FirstLoginCheck { OK, NotSame, NotChanged, NewEmpty };
FirstLoginCheck CheckFirstLoginPwd(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm);

// The 109-byte request: zeroed, each text cut to its field (broker 10, account 15, passwords 40
// bytes, never half a double-byte character) and terminated.
CThostFtdcUserPasswordUpdateField BuildFirstLoginPwdUpdate(const std::string& brokerID, const std::string& account,
                                                           const std::string& oldPwd, const std::string& newPwd);
