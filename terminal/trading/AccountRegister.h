// One entry of the account register: the investor's bank account at a bank, keyed by the bank's
// name in the maps that hand the register out.
#pragma once

struct AccountregisterEntry {
    char BankID[4];
    char BankName[101];
    char BankAccount[41];
    char CurrencyID[4];
    char BankBranchID[5];
    char BrokerID[11];
};
