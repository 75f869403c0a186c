// What the order lists hand to the trade-information dialog, the main window's order log and
// its beep. The dialog belongs to the auxiliary dialogs; it registers itself here while it exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One field of an order log record. Kinds: 0 plain text, 1 language key, 2 message text,
// 3 order price type letter, 4 direction letter, 5 offset flag letter, 6 number (for "%d").
struct TradeInfoField {
    enum Kind { kText = 0, kKey = 1, kMessage = 2, kPriceType = 3, kDirection = 4, kOffsetFlag = 5, kNumber = 6 };
    std::string Text;
    int32_t Kind = kText;
    int32_t Number = 0;

    static TradeInfoField MakeText(const std::string& text, int kind = kText);
    // One character of the order, turned into a text by the log view.
    static TradeInfoField MakeCharFieldItem(char c, int kind);
    static TradeInfoField MakeNumber(int32_t n);
};

// An order log record: title key, format key (a language key, or a literal format) and fields.
struct TradeInfoLog {
    std::string TitleKey;
    std::string FormatKey;
    std::vector<TradeInfoField> Fields;
};

// The trade-information dialog as the order lists use it. Texts are GBK.
class ITradeInfoDlg {
public:
    virtual ~ITradeInfoDlg() = default;
    // With the flag set: queues "title:message" and shows the dialog; clear: nothing.
    virtual void AddMessage(const std::string& message, const std::string& title, bool popup) = 0;
    virtual void AddMessageWithKey(const std::string& message, const std::string& title, bool popup,
                                   const std::string& key) = 0;
};
// The dialog while it exists (null before and after).
ITradeInfoDlg* GetTradeInfoDlg();
void SetTradeInfoDlg(ITradeInfoDlg* dlg);

// Posts wxEVT_TRADE_INFO_LOG to the application's top window with a heap copy of the record as
// the event's client data (the receiver deletes it as a TradeInfoLog*). Nothing without a top window.
void PostTradeInfo(const TradeInfoLog& record);
// Posts wxEVT_PROMPT_SOUND with the code to the top window: 1 or 4 one long beep, 0, 2 or 3
// two short beeps.
void PostOrderBeep(int code);
