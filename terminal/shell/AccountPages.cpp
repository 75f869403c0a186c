/*
 * Keeps the account page makers in one map built on first use; an entry without Make is answered
 * as null.
 */
#include "terminal/shell/AccountPages.h"

std::map<int, AccountPageMaker>& AccountPageMakers() {
    static std::map<int, AccountPageMaker> makers;
    return makers;
}

const AccountPageMaker* FindAccountPageMaker(int commandId) {
    const auto it = AccountPageMakers().find(commandId);
    return it == AccountPageMakers().end() || !it->second.Make ? nullptr : &it->second;
}
