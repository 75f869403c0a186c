/*
 * Holds the password rules of two dialogs as plain functions on GBK texts. Each check answers with
 * the first rule broken, so the order of the tests decides which message the user sees.
 */
#include "terminal/app/ChangePwdRules.h"

#include <cstring>

#include "terminal/util/GbkField.h"

// "a1bc" passes and "1abc" does not. A GBK double-byte character fails at its first byte, which
// lies above the ASCII range.
bool CheckPasswordChars(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) return false;
        if (digit && i == 0) return false;
    }
    return true;
}

// The empty fields are sorted out first, so NotSame means two typed texts that differ. The
// character rule applies to the new password alone; an old one that breaks it can still be
// replaced.
ChangePwdCheck CheckChangePwd(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm) {
    if (oldPwd.empty()) return ChangePwdCheck::OldEmpty;
    if (newPwd.empty()) return ChangePwdCheck::NewEmpty;
    if (confirm.empty()) return ChangePwdCheck::ConfirmEmpty;
    if (newPwd != confirm) return ChangePwdCheck::NotSame;
    if (newPwd == oldPwd) return ChangePwdCheck::NotChanged;
    if (!CheckPasswordChars(newPwd)) return ChangePwdCheck::NotAlpha;
    return ChangePwdCheck::OK;
}

const char* ChangePwdCheckKey(ChangePwdCheck check) {
    switch (check) {
    case ChangePwdCheck::OldEmpty:
    case ChangePwdCheck::NewEmpty:
    case ChangePwdCheck::ConfirmEmpty: return "PWDNOTEMPTY";
    case ChangePwdCheck::NotSame: return "PWDNOTSAME";
    case ChangePwdCheck::NotChanged: return "PWDNOTCHANGE";
    case ChangePwdCheck::NotAlpha: return "PWNNOTALPHA";
    case ChangePwdCheck::OK: break;
    }
    return "";
}

// With all three texts empty the answer is NotChanged; NewEmpty needs an old password that is not
// empty. The character rule is not applied here.
FirstLoginCheck CheckFirstLoginPwd(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm) {
    if (newPwd != confirm) return FirstLoginCheck::NotSame;
    if (newPwd == oldPwd) return FirstLoginCheck::NotChanged;
    if (newPwd.empty()) return FirstLoginCheck::NewEmpty;
    return FirstLoginCheck::OK;
}

CThostFtdcUserPasswordUpdateField BuildFirstLoginPwdUpdate(const std::string& brokerID, const std::string& account,
                                                           const std::string& oldPwd, const std::string& newPwd) {
    CThostFtdcUserPasswordUpdateField field;
    std::memset(&field, 0, sizeof field);
    PutGbk(field.BrokerID, brokerID);
    PutGbk(field.UserID, account);
    PutGbk(field.OldPassword, oldPwd);
    PutGbk(field.NewPassword, newPwd);
    return field;
}
