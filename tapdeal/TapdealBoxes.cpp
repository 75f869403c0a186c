/*
 * Shows Tapdeal's message boxes and lets its open dialogs be ended together. Each dialog adds
 * itself to one shared set when constructed and leaves it when destroyed, and CloseProcessDialogs
 * goes through that set. A message box is such a dialog, run modally, whose pressed button's id
 * becomes the return value.
 */
#include "tapdeal/TapdealBoxes.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <vector>

namespace tapdeal {

namespace {

BoxHook g_hook;

class CTapdealBox : public CTapdealOwnDialog {
public:
    CTapdealBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
        : CTapdealOwnDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP) {
        auto* top = new wxBoxSizer(wxHORIZONTAL);
        const wxArtID art = (style & wxICON_ERROR) ? wxART_ERROR : (style & wxICON_WARNING) ? wxART_WARNING
                            : (style & wxICON_QUESTION) ? wxART_QUESTION : wxART_INFORMATION;
        top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxALL, 12);
        top->Add(new wxStaticText(this, wxID_ANY, text), 1, wxALIGN_CENTER_VERTICAL | wxALL, 12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto add = [&](int id, const wxString& label) {
            auto* b = new wxButton(this, id, label);
            buttons->Add(b, 0, wxALL, 4);
            // The id is captured by value because the handler outlives this constructor; EndModal
            // makes it ShowModal's result.
            b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); });
            return b;
        };
        wxButton* def = nullptr;
        if (style & wxYES_NO) {
            def = add(wxID_YES, wxString::FromUTF8("是(&Y)"));
            add(wxID_NO, wxString::FromUTF8("否(&N)"));
        } else {
            def = add(wxID_OK, wxString::FromUTF8("确定"));
        }
        if (style & wxCANCEL) add(wxID_CANCEL, wxString::FromUTF8("取消"));
        def->SetDefault();
        def->SetFocus();
        // Escape answers with a button the box has: wxYES_NO alone gives wxID_NO, and a plain OK
        // box gives wxID_OK.
        SetEscapeId((style & wxCANCEL) ? wxID_CANCEL : (style & wxYES_NO) ? wxID_NO : wxID_OK);
        auto* all = new wxBoxSizer(wxVERTICAL);
        all->Add(top, 1, wxEXPAND);
        all->Add(buttons, 0, wxALIGN_CENTER | wxBOTTOM, 8);
        SetSizerAndFit(all);
        // Centred after the fit, which sets the final size.
        CentreOnScreen();
    }
};

} // namespace

std::set<CTapdealOwnDialog*>& OwnDialogs() {
    // Built on first use; it holds pointers it doesn't own.
    static std::set<CTapdealOwnDialog*> dialogs;
    return dialogs;
}

CTapdealOwnDialog::CTapdealOwnDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    OwnDialogs().insert(this);
}

CTapdealOwnDialog::~CTapdealOwnDialog() { OwnDialogs().erase(this); }

void CTapdealOwnDialog::EndByQuit() {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

bool IsOwnDialogWindow(wxWindow* window) {
    for (CTapdealOwnDialog* d : OwnDialogs())
        if (d == window) return true;
    return false;
}

void CloseProcessDialogs() {
    // Works on a copy because ending a dialog may destroy it or others and so change the set; the
    // count check skips those already gone before the virtual call.
    const std::vector<CTapdealOwnDialog*> open(OwnDialogs().begin(), OwnDialogs().end());
    for (CTapdealOwnDialog* d : open)
        if (OwnDialogs().count(d)) d->EndByQuit();
}

int TapdealMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    // With a hook set, no dialog is built and the parent is unused.
    if (g_hook) return g_hook(text, caption, style);
    // A local object, so the box leaves the set on return.
    CTapdealBox box(parent, text, caption, style);
    return box.ShowModal();
}

void SetBoxHookForTest(BoxHook hook) { g_hook = std::move(hook); }

} // namespace tapdeal
