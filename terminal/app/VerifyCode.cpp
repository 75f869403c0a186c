/*
 * Makes the code the user must retype at login, draws it as red text on black and compares the
 * typed answer. Generate stores the text in m_code and Render reads it from there, so Render must
 * run second for the picture to match. Matches and Draw use no object state.
 */
#include "terminal/app/VerifyCode.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include <wx/dcmemory.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/FontFaces.h"

// n must be 1 to 32, the alphabet's length; 10 keeps to the leading digits.
std::string VerifyCode::Draw(int n) {
    std::string code;
    for (int i = 0; i < 4; ++i) code += kAlphabet[std::rand() % n];
    return code;
}

bool VerifyCode::Generate() {
    int n = 32;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (cfg && cfg->IsLoaded()) {
        MainWindowCfg* mw = cfg->GetMainWindowCfg();
        if (mw && mw->LogonVerify.value == 2) n = 10;
    }
    // Adding rand() to the time varies the seed between calls made within the same second.
    std::srand(static_cast<unsigned>(static_cast<uint32_t>(std::time(nullptr)) + static_cast<unsigned>(std::rand())));
    m_code = Draw(n);
    return true;
}

bool VerifyCode::Render() {
    wxBitmap bmp(45, 20);
    wxMemoryDC dc(bmp);
    if (!dc.IsOk()) return false;
    // The mapped face is taller than Fixedsys: smaller sizes until the code fits the picture.
    const wxString text = wxString::FromUTF8(m_code);
    for (int points = 12; points >= 7; --points) {
        dc.SetFont(MakeMappedFont(points, "Fixedsys"));
        if (dc.GetTextExtent(text).y <= 20) break;
    }
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetTextForeground(wxColour(255, 0, 0));
    const wxSize extent = dc.GetTextExtent(text);
    // Text 16 pixels high is drawn at y 3; at 18 pixels it would end at 21, past the picture, so
    // it is centred at y 1.
    dc.DrawText(text, 3, extent.y + 3 > 20 ? (20 - extent.y) / 2 : 3);
    dc.SelectObject(wxNullBitmap);
    m_bitmap = bmp;
    return true;
}

bool VerifyCode::Matches(const std::string& typed, const std::string& code) {
    std::string t = typed;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    if (t.size() != code.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(t[i])) != std::tolower(static_cast<unsigned char>(code[i])))
            return false;
    return true;
}
