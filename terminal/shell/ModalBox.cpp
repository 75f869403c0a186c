#include "terminal/shell/ModalBox.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/msgbox/MessageBoxDlg.h"

namespace {
ModalBoxHook g_hook;

// QM_ANSWER_MODAL_BOXES may list the answers of the Yes/No boxes in turn ("no,yes"); a box
// past the list, or any other value but "show", takes the default button.
int DefaultAnswer(long style, const char* answers) {
    static size_t next = 0;
    if (!(style & wxYES_NO)) return wxOK;
    const std::string list = answers;
    size_t at = 0;
    for (size_t i = 0; i < next && at != std::string::npos; ++i) {
        at = list.find(',', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return wxYES;
    const std::string word = list.substr(at, list.find(',', at) - at);
    if (word != "no" && word != "yes") return wxYES;
    ++next;
    return word == "no" ? wxNO : wxYES;
}
} // namespace

void SetModalBoxHook(ModalBoxHook hook) { g_hook = std::move(hook); }

bool ModalBoxesAnswered() { return g_hook || std::getenv("QM_ANSWER_MODAL_BOXES"); }

int ShowModalBox(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    if (g_hook) return g_hook(text, caption, style);
    if (const char* answers = std::getenv("QM_ANSWER_MODAL_BOXES")) {
        wxString flat = text;
        flat.Replace("\n", " ");
        std::fprintf(stderr, "MODALBOX\t%s\t%s\n", caption.utf8_str().data(), flat.utf8_str().data());
        std::fflush(stderr);
        // "show": the line is written and the box shown, for tests that look at it.
        if (std::string(answers) != "show") return DefaultAnswer(style, answers);
    }
    return ShowMessageBoxDlg(text, caption, style, parent);
}

wxString LangText(const char* key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    const wxString utf8 = wxString::FromUTF8(key);
    if (!cfg || !cfg->IsLoaded()) return utf8;
    // Keys written as Chinese texts are UTF-8 here and GBK in the table.
    return qm::LanguageTextToWx(cfg->GetText(qm::WxToGbk(utf8)));
}

int ShowModalBoxByKey(const char* textKey, const char* captionKey, long style, wxWindow* parent) {
    return ShowModalBox(LangText(textKey), LangText(captionKey), style, parent);
}
