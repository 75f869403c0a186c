/*
 * Shows a message box, or answers it without a window. A hook set through SetModalBoxHook comes
 * first, then the environment variable, which logs the box to stderr; otherwise the toolkit's box
 * opens. ShowModalBoxByKey looks both texts up through LangText before taking the same path.
 */
#include "terminal/app/ModalBox.h"

#include <cstdio>
#include <cstdlib>

#include <wx/msgdlg.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"

namespace {
ModalBoxHook g_hook;

int DefaultAnswer(long style) {
    if (style & wxYES_NO) return wxYES;
    return wxOK;
}
} // namespace

void SetModalBoxHook(ModalBoxHook hook) { g_hook = std::move(hook); }

bool ModalBoxesAnswered() { return g_hook || std::getenv("QM_ANSWER_MODAL_BOXES"); }

int ShowModalBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    if (g_hook) return g_hook(text, caption, style);
    if (std::getenv("QM_ANSWER_MODAL_BOXES")) {
        wxString flat = text;
        // Line breaks become spaces so that a text of several lines stays one record on stderr.
        flat.Replace("\n", " ");
        std::fprintf(stderr, "MODALBOX\t%s\t%s\n", caption.utf8_str().data(), flat.utf8_str().data());
        std::fflush(stderr);
        return DefaultAnswer(style);
    }
    return wxMessageBox(text, caption, style, parent);
}

wxString LangText(const char* key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Until the configuration is loaded the key itself is shown.
    if (!cfg || !cfg->IsLoaded()) return wxString::FromUTF8(key);
    return qm::LanguageTextToWx(cfg->GetText(key));
}

int ShowModalBoxByKey(const char* textKey, const char* captionKey, long style, wxWindow* parent) {
    return ShowModalBox(LangText(textKey), LangText(captionKey), style, parent);
}
