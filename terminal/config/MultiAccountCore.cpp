/*
 * Answers questions about one shared account list by scanning it in its stored order. With no
 * match the results are an empty string or an empty vector.
 */
#include "terminal/config/MultiAccountCore.h"

CMultiAccountCore* CMultiAccountCore::GetInstance() {
    // Created at the first call and not deleted, so the pointer stays valid until the process
    // ends.
    static CMultiAccountCore* instance = new CMultiAccountCore;
    return instance;
}

std::string CMultiAccountCore::GetFirstEnabledAccount() const {
    for (const Account& a : m_accounts)
        if (a.enabled)
            return a.name;
    return std::string();
}

std::vector<std::string> CMultiAccountCore::GetAllAccountNames() const {
    std::vector<std::string> out;
    for (const Account& a : m_accounts)
        out.push_back(a.name);
    return out;
}

std::vector<std::string> CMultiAccountCore::GetCheckedAccountNames() const {
    std::vector<std::string> out;
    for (const Account& a : m_accounts)
        if (a.checked)
            out.push_back(a.name);
    return out;
}
