// The multi-account account list. Nothing adds accounts yet, so every answer is empty.
#pragma once
#include <string>
#include <utility>
#include <vector>

class CMultiAccountCore {
public:
    struct Account {
        std::string name;
        bool enabled;
        bool checked;
    };

    static CMultiAccountCore* GetInstance();

    std::string GetFirstEnabledAccount() const;
    std::vector<std::string> GetAllAccountNames() const;
    std::vector<std::string> GetCheckedAccountNames() const;

    // Replaces the list; nothing in the terminal calls it, tests fill the list with it.
    void SetAccounts(std::vector<Account> accounts) { m_accounts = std::move(accounts); }

private:
    CMultiAccountCore() = default;
    std::vector<Account> m_accounts;
};
