#include "terminal/views/ViewSupport.h"

#include "terminal/config/CfgMgr.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"

namespace views {

CServiceProxy* CurrentSvr()
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

wxFont FontFromDescription(const std::string& description, const wxFont& fallback)
{
    if (description.empty()) return fallback;
    wxFont font;
    if (!font.SetNativeFontInfoUserDesc(qm::GbkToWx(description)) || !font.IsOk()) return fallback;
    font.SetFaceName(MapFontFace(font.GetFaceName()));
    return font;
}

wxString Text(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return qm::LanguageTextToWx(cfg ? cfg->GetText(key) : std::string(key));
}

void LogUserOperation(const std::string& gbkText)
{
    CFileOpr::GetInstance()->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s", gbkText.c_str());
}

} // namespace views
