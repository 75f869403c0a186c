/*
 * Applies configured colours and fonts to a list, widens columns to fit their headings, and writes
 * user operations to a daily log. The functions keep no state of their own.
 */
#include "terminal/views/ViewSupport.h"

#include <algorithm>

#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace views {

int HeadingWidth(wxExtGenericListCtrl* list, const wxString& heading, int width)
{
    // Measured in the list's current font, so set the font first. A heading 70 pixels wide with
    // width 60 gives 86.
    return std::max(width, list->GetTextExtent(heading).x + 16);
}

void ApplyListLook(wxExtGenericListCtrl* list, const ListAppearance& look, bool font)
{
    list->SetBackgroundColour(ColourFromCfg(look.BgColor));
    list->SetHeadBgColour(ColourFromCfg(look.HeadBgColor));
    list->SetHeadTextColour(ColourFromCfg(look.HeadColor));
    list->SetForegroundColour(ColourFromCfg(look.TextColor));
    list->SetOddLineBgColour(ColourFromCfg(look.OddLineBgColor));
    list->SetEvenLineBgColour(ColourFromCfg(look.EvenLineBgColor));
    if (font) list->SetFont(FontFromCfg(look.Font));
}

void LogUserOperation(const std::string& gbkText)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    CFileOpr::GetInstance()->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s", gbkText.c_str());
}

} // namespace views
