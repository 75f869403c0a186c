// What the local orders window's road tests share: the front started for a keyboard user, the
// window opened on a page of the local orders tab, its context menu and the pop-ups over it.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "terminal/localorder/LocalOrderRecords.h"

class ProgramRun;

// Readies the run for a user of the keyboard without the login check whose boxes are answered
// yes, and starts the front with the switches; the front's trading day, "" when it did not start.
std::string StartFrontForKeys(ProgramRun& run, const std::vector<std::string>& frontSwitches);
// Closes the trade-information pop-ups and the order-placed box that stand over the window.
void ClosePopups();
// Makes the main window 1270 by 1000 at the screen's corner and opens the local orders tab on its
// condition page; the window's rectangle, empty when it did not take that size or the tab did
// not show.
wxRect ShowLocalOrders(unsigned long window);
// Logs in, makes the main window 1270 by 1000 at the screen's corner and opens the local orders
// tab; its X id (0 when a step failed) and rectangle.
unsigned long OpenLocalOrders(ProgramRun& run, wxRect& main);
// The page radio buttons in the bar of the local orders tab, at the window's size above.
inline wxPoint ParkedRadio(const wxRect& main) { return wxPoint(main.x + 265, main.y + 966); }
inline wxPoint BatchRadio(const wxRect& main) { return wxPoint(main.x + 338, main.y + 966); }
// The shown page's controls take a row above the radio buttons there: its "已发送" box (the
// box's mark) and its cancel button.
inline wxPoint SentBox(const wxRect& main) { return wxPoint(main.x + 110, main.y + 945); }
inline wxPoint CancelButton(const wxRect& main) { return wxPoint(main.x + 229, main.y + 943); }
// The demo user's file of the day with one active condition order that no quote fires (rb2510
// at 3000 when the last price falls to 1).
void WriteConditionOrder(const ProgramRun& run, const std::string& day);
// A local parked order of the demo user, active: buy a lot of the SHFE contract at the price, sent
// at the open when autoSend is 1.
LocalParkedOrder ParkedBuy(const char* contract, double price, int autoSend);
// The demo user's file of the day with the parked orders, saved by an engine of the test's own.
void WriteParkedOrders(const ProgramRun& run, const std::string& day, std::vector<LocalParkedOrder> orders);
// The order entry switched to its condition mode (toolbar) and a condition order typed: the
// contract at 3000 when its last price falls to the trigger, "在服务器上运行" ticked for a server
// one. The input panel's rectangle, empty when it did not show within a minute.
wxRect TypeConditionOrder(const wxRect& main, const std::string& contract, const std::string& trigger, bool server);
// TypeConditionOrder of a server condition order of rb2510 at 3000 when its last price falls to 3000.
wxRect TypeServerConditionOrder(const wxRect& main);
// Sends what the condition panel holds, the pop-ups over the window closed first.
void SendConditionOrder(const wxRect& panel);
// OpenLocalOrders, then the parked page (0 when its radio button did not show chosen).
unsigned long OpenMainWindow(ProgramRun& run, wxRect& main);

// The stored records of one table of the saved file.
template <class Record>
std::vector<Record> ReadRecords(const std::string& file, LocalOrderDataFileArray LocalOrderDataFileHeader::*table)
{
    std::vector<Record> out;
    LocalOrderDataFileHeader h;
    if (file.size() < sizeof h) return out;
    std::memcpy(&h, file.data(), sizeof h);
    for (int i = 0; i < (h.*table).nCount; ++i) {
        const size_t at = static_cast<size_t>((h.*table).nOffset) + i * sizeof(Record);
        if (at + sizeof(Record) > file.size()) break;
        Record o;
        std::memcpy(static_cast<void*>(&o), file.data() + at, sizeof o);
        out.push_back(o);
    }
    return out;
}
