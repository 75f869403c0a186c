// What the funds panel shows, without a window: field texts, where each field goes in the list
// look, how the strip look is laid out, and which notices call for a redraw.
#pragma once
#include <string>

struct PlatformStru_TradingAccountInfo;

namespace FundAccount {

constexpr int kCmdRefresh = 701;
constexpr int kCmdQueryAnswered = 704;
constexpr int kMaxStripFields = 40;

// The text of column id for the account record and its companion; false for a column id that
// shows nothing (23, 25, above 33). Amounts have 2 decimals in the list look, none in the strip.
bool FieldText(const PlatformStru_TradingAccountInfo& account, const PlatformStru_TradingAccountInfo& companion,
               int columnId, bool listLook, std::string& out);

// List look: rows for n visible fields, and the cell (row, value column) of field position pos.
inline int ListRows(int fields) { return (fields + 1) / 2; }
void ListCell(int pos, int rows, int& row, int& labelColumn, int& valueColumn);

// Strip look: which fields are shown and where the buttons go.
struct StripPlan {
    int first = 0;            // leftmost shown field
    int shown = 0;            // number of shown fields
    bool scrollButtons = false;
    int scrollX = 0;          // x of both scroll buttons when shown
    int queryX = 0;           // x of the query button
    int cellWidth = 0;
};
StripPlan PlanStrip(int clientWidth, int queryWidth, int arrowWidth, int cellWidth, int fieldCount, int first);

// The command a package of the data center calls for (0: none).
int NoticeFor(int bid, const char* package);

} // namespace FundAccount
