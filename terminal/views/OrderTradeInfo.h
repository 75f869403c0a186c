// What the order lists hand to the trade-information dialog, the main window's order log and
// its beep. Log records are the main window's LogMessage; besides its kinds 0 (text) and 1
// (language key) the order lists use 2 message text, 3 order price type letter, 4 direction
// letter, 5 offset flag letter and 6 a decimal number for an integer conversion.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/shell/AuxDialogs.h"

enum OrderLogKind { kLogText = 0, kLogKey = 1, kLogMessage = 2, kLogPriceType = 3, kLogDirection = 4,
                    kLogOffsetFlag = 5, kLogNumber = 6 };

LogParam MakeTextItem(const std::string& text, int kind = kLogText);
// One character of the order, turned into a text by the log view.
LogParam MakeCharFieldItem(char c, int kind);
LogParam MakeNumberItem(int32_t n);

// The trade-information dialog as the order lists use it. Texts are GBK.
class ITradeInfoDlg {
public:
    virtual ~ITradeInfoDlg() = default;
    // With the flag set: queues "title:message" and shows the dialog; clear: nothing.
    virtual void AddMessage(const std::string& message, const std::string& title, bool popup) = 0;
    virtual void AddMessageWithKey(const std::string& message, const std::string& title, bool popup,
                                   const std::string& key) = 0;
};
// The dialog while it exists: the one set here, else the main window's pop-up; null when none.
ITradeInfoDlg* GetTradeInfoDlg();
void SetTradeInfoDlg(ITradeInfoDlg* dlg);

// Posts wxEVT_PROMPT_SOUND with the code to the top window: 1 or 4 one long beep, 0, 2 or 3
// two short beeps.
void PostOrderBeep(int code);
