#include "terminal/shell/DialogSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include <algorithm>
#include <map>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/image.h>
#include <wx/minifram.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/window.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/util/WriteLog.h"

namespace {
CWriteLog* g_log = nullptr;
} // namespace

CWriteLog* AppModuleLog() { return g_log; }
void SetAppModuleLog(CWriteLog* log) { g_log = log; }

void LogDialogCreation(const char* file, int line, wxWindow* dialog) {
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog ? dialog->GetHandle() : nullptr));
    CWriteLog::WriteLog(g_log, "wxDialog:Create", 2, "[%s][%d]:HWND=[%08X],ID=[%d]", file, line, handle,
                        dialog ? dialog->GetId() : 0);
}

void AdjustHeightForCaption(wxWindow* dialog) {
    const int caption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, dialog);
    if (caption <= 0) return;
    const wxSize size = dialog->GetSize();
    dialog->SetSize(size.GetWidth(), size.GetHeight() + caption - 26);
}

namespace {
void CentreOn(wxWindow* control, const wxRect& given, const wxSize& size) {
    control->SetSize(given.x + (given.width - size.x) / 2, given.y + (given.height - size.y) / 2, size.x, size.y);
}
} // namespace

void TakeNaturalHeight(wxWindow* control) {
    const wxRect given = control->GetRect();
    control->SetMinSize(wxDefaultSize);
    CentreOn(control, given, wxSize(given.width, control->GetBestSize().y));
}

void TakeNaturalSize(wxWindow* control) {
    const wxRect given = control->GetRect();
    control->SetMinSize(wxDefaultSize);
    CentreOn(control, given, control->GetBestSize());
}

void GiveToolkitRoom(wxWindow* window) {
    for (wxWindow* w : window->GetChildren()) {
        if (w->IsTopLevel()) continue;
        if (!wxIsKindOf(w, wxCheckBox) && !wxIsKindOf(w, wxRadioButton)) {
            GiveToolkitRoom(w);
            continue;
        }
        const wxRect given = w->GetRect();
        const wxSize best = w->GetBestSize();
        if (given.width >= best.x && given.height >= best.y) continue;
        const int height = std::max(given.height, best.y);
        w->SetMinSize(wxDefaultSize);
        w->SetSize(given.x, std::max(0, given.y - (height - given.height) / 2), std::max(given.width, best.x), height);
    }
}

namespace {

enum class Grow { Right, Left, Both };

bool HasText(wxWindow* w) {
    return (wxIsKindOf(w, wxStaticText) || wxIsKindOf(w, wxCheckBox) || wxIsKindOf(w, wxRadioButton) ||
            wxIsKindOf(w, wxButton)) &&
           !w->GetLabel().empty();
}

wxSize TextExtent(wxWindow* w) {
    wxString text = wxControl::RemoveMnemonics(w->GetLabel());
    int width = 0, height = 0;
    wxClientDC dc(w);
    dc.SetFont(w->GetFont());
    dc.GetMultiLineTextExtent(text, &width, &height);
    return wxSize(width, height);
}

// A label box of two lines or more whose text is one line: the text wraps inside it.
bool WrapsInside(wxWindow* w, const wxSize& text) {
    if (!wxIsKindOf(w, wxStaticText) || w->GetLabel().Find('\n') != wxNOT_FOUND || text.y <= 0) return false;
    const wxSize box = w->GetSize();
    const int lines = box.y / text.y;
    return lines >= 2 && text.x <= box.x * lines;
}

Grow Direction(wxWindow* w) {
    if (wxIsKindOf(w, wxButton)) return Grow::Both;
    if (wxIsKindOf(w, wxStaticText)) {
        if (w->HasFlag(wxALIGN_RIGHT)) return Grow::Left;
        if (w->HasFlag(wxALIGN_CENTRE_HORIZONTAL)) return Grow::Both;
    }
    return Grow::Right;
}

wxSize TextNeed(wxWindow* w, const wxSize& text);
wxRect TextSpan(wxWindow* w, const wxSize& need);

// A shown panel inside the window being fitted grows right and down until it holds the texts of
// its shown controls, which it would cut off at its edge.
void HoldTexts(wxWindow* panel, wxString& changes) {
    if (!panel->IsShown()) return;
    const wxSize was = panel->GetClientSize();
    wxSize client = was;
    for (wxWindow* w : panel->GetChildren()) {
        if (w->IsTopLevel() || !HasText(w) || !w->IsShown()) continue;
        const wxSize text = TextExtent(w);
        if (WrapsInside(w, text)) continue;
        // One that lies wholly outside is parked there on purpose.
        const wxRect span = TextSpan(w, TextNeed(w, text));
        if (!wxRect(was).Intersects(span)) continue;
        client.x = std::max(client.x, span.GetRight() + 1);
        client.y = std::max(client.y, span.GetBottom() + 1);
    }
    if (client == was) return;
    panel->SetClientSize(client);
    changes += wxString::Format("%s %dx%d -> %dx%d\n", panel->GetClassInfo()->GetClassName(), was.x, was.y, client.x,
                                client.y);
}

void FitChildren(wxWindow* parent, wxString& changes) {
    std::vector<wxWindow*> children(parent->GetChildren().begin(), parent->GetChildren().end());
    std::stable_sort(children.begin(), children.end(),
                     [](wxWindow* a, wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
    for (wxWindow* w : children) {
        if (w->IsTopLevel()) continue;
        if (!HasText(w)) {
            if (w->GetChildren().empty()) continue;
            FitChildren(w, changes);
            HoldTexts(w, changes);
            continue;
        }
        const wxRect was = w->GetRect();
        const wxSize text = TextExtent(w);
        if (WrapsInside(w, text)) continue;
        // A check box or radio button needs its mark beside the text; a button's frame may
        // touch its text, and its best size asks for the toolkit's wide default; a label's best
        // size keeps the size it was created with.
        const wxSize best = wxIsKindOf(w, wxButton)       ? text + wxSize(4, 0)
                            : wxIsKindOf(w, wxStaticText) ? text
                                                             : w->GetBestSize();
        const wxSize mark = TextNeed(w, text);
        const wxSize need(std::max(best.x, mark.x), std::max(best.y, mark.y));
        wxRect now = was;
        if (was.width < need.x) {
            const int more = need.x - was.width;
            const Grow grow = Direction(w);
            now.x -= grow == Grow::Left ? more : grow == Grow::Both ? more / 2 : 0;
            now.x = std::max(0, now.x);
            now.width = need.x;
        }
        if (was.height < need.y) {
            now.y = std::max(0, was.y - (need.y - was.height) / 2);
            now.height = need.y;
        }
        if (now != was) {
            w->SetMinSize(wxDefaultSize);
            w->SetSize(now);
            changes += wxString::Format("%s '%s' %d,%d %dx%d -> %d,%d %dx%d\n", w->GetClassInfo()->GetClassName(),
                                        w->GetLabel(), was.x, was.y, was.width, was.height, now.x, now.y, now.width,
                                        now.height);
        }
        if (Direction(w) != Grow::Right || !w->IsShown()) continue;
        // A control shown on its text (one about as high as the row, not a list or a frame) moves
        // right until it leaves the text free, and so does each one it then runs into.
        const int end = now.x + need.x, rowHeight = std::max(was.height, need.y);
        const wxRect span(now.x, now.y + (now.height - need.y) / 2, need.x, need.y);
        const auto onRow = [&](wxWindow* o) {
            const wxRect r = o->GetRect();
            return o != w && !o->IsTopLevel() && o->IsShown() && !wxIsKindOf(o, wxStaticBox) &&
                   !wxIsKindOf(o, wxStaticLine) && r.x > was.x && r.height <= 2 * rowHeight &&
                   r.Intersects(wxRect(r.x, span.y, r.width, span.height)) &&
                   r.Intersect(wxRect(r.x, span.y, r.width, span.height)).height * 2 >= span.height;
        };
        int reach = 0;
        for (wxWindow* o : children)
            if (onRow(o) && o->GetPosition().x < end) reach = std::max(reach, end + 2 - o->GetPosition().x);
        if (reach <= 0) continue;
        int pushedTo = end;
        for (wxWindow* o : children) {
            if (!onRow(o) || o->GetPosition().x > pushedTo + 1) continue;
            o->Move(o->GetPosition().x + reach, o->GetPosition().y);
            pushedTo = std::max(pushedTo, o->GetRect().GetRight());
            changes += wxString::Format("%s '%s' +%d\n", o->GetClassInfo()->GetClassName(), o->GetLabel(), reach);
        }
    }
}

// Shown with every window it lies in (the window being shown may not be mapped yet).
bool ShownInWindow(wxWindow* w) {
    for (; w && !w->IsTopLevel(); w = w->GetParent())
        if (!w->IsShown()) return false;
    return true;
}

// The size a control's text takes in it: a check box or radio button puts a mark about as high
// as its text and a gap before it.
wxSize TextNeed(wxWindow* w, const wxSize& text) {
    const bool marked = wxIsKindOf(w, wxCheckBox) || wxIsKindOf(w, wxRadioButton);
    return marked ? wxSize(text.x + text.y + 6, text.y) : text;
}

// Where the text of a control stands within it, by its alignment.
wxRect TextSpan(wxWindow* w, const wxSize& need) {
    const wxRect r = w->GetRect();
    const Grow side = Direction(w);
    const int x = side == Grow::Left ? r.GetRight() + 1 - need.x : side == Grow::Both ? r.x + (r.width - need.x) / 2 : r.x;
    return wxRect(x, r.y + (r.height - need.y) / 2, need.x, need.y);
}

// Counts in checked the shown texts it measured. A panel inside the window checked cuts off
// what lies across its edge (what lies wholly outside is parked there on purpose).
void CollectCut(wxWindow* parent, wxString& out, int& checked, bool inner = false) {
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel()) continue;
        if (!HasText(w)) {
            CollectCut(w, out, checked, true);
            continue;
        }
        if (!ShownInWindow(w)) continue;
        ++checked;
        const wxSize text = TextExtent(w);
        if (WrapsInside(w, text)) continue;
        const wxSize need = TextNeed(w, text);
        const wxSize box = w->GetSize();
        if (box.x < need.x || box.y < need.y)
            out += wxString::Format("%s '%s' %d x %d < %d x %d\n", w->GetClassInfo()->GetClassName(), w->GetLabel(),
                                    box.x, box.y, need.x, need.y);
        const wxRect inside(parent->GetClientSize());
        if (inner && inside.Intersects(TextSpan(w, need)) && !inside.Contains(TextSpan(w, need)))
            out += wxString::Format("%s '%s' beyond the edge of %s %d x %d\n", w->GetClassInfo()->GetClassName(),
                                    w->GetLabel(), parent->GetClassInfo()->GetClassName(), parent->GetClientSize().x,
                                    parent->GetClientSize().y);
        // Covered: another control drawn after it (a later sibling) stands on the text across half
        // its height or more (frames and lines around it, and neighbours above and below that
        // touch it, are no cover).
        const wxRect span = TextSpan(w, need);
        const wxWindowList& siblings = parent->GetChildren();
        for (auto it = siblings.Find(w)->GetNext(); it; it = it->GetNext())
            if (wxWindow* o = it->GetData(); !o->IsTopLevel() && ShownInWindow(o) && !wxIsKindOf(o, wxStaticBox) &&
                !wxIsKindOf(o, wxStaticLine) && o->GetRect().Intersects(span) &&
                o->GetRect().Intersect(span).height * 2 >= span.height && !o->GetRect().Contains(w->GetRect()))
                out += wxString::Format("%s '%s' covered by %s '%s'\n", w->GetClassInfo()->GetClassName(), w->GetLabel(),
                                        o->GetClassInfo()->GetClassName(), o->GetLabel());
    }
}

} // namespace

wxString FitTexts(wxWindow* window, bool growWindow) {
    wxString changes;
    if (!window) return changes;
    std::vector<std::pair<wxWindow*, wxRect>> before;
    for (wxWindow* w : window->GetChildren()) before.emplace_back(w, w->GetRect());
    FitChildren(window, changes);
    if (!growWindow || !window->IsTopLevel()) return changes;
    wxSize client = window->GetClientSize();
    const wxSize was = client;
    // Only controls the fitting grew or moved widen the window: a window may show part of its
    // controls on purpose (a narrow form of a dialog).
    for (const auto& [w, rect] : before) {
        if (w->IsTopLevel() || !w->IsShown() || w->GetRect() == rect) continue;
        const wxRect r = w->GetRect();
        client.x = std::max(client.x, r.GetRight() + 1);
        client.y = std::max(client.y, r.GetBottom() + 1);
    }
    if (client != was) {
        window->SetClientSize(client);
        changes += wxString::Format("window %dx%d -> %dx%d\n", was.x, was.y, client.x, client.y);
    }
    return changes;
}

namespace {
void LogFit(const char* kind, const wxString& name, const wxString& changes, const wxString& cut) {
    const wxScopedCharBuffer title = name.utf8_str();
    if (!changes.empty())
        CWriteLog::WriteLog(g_log, kind, 2, "[%s] fitted:\n%s", title.data(), static_cast<const char*>(changes.utf8_str()));
    if (!cut.empty())
        CWriteLog::WriteLog(g_log, kind, 2, "[%s] texts cut off:\n%s", title.data(), static_cast<const char*>(cut.utf8_str()));
}

void FitTopLevel(wxWindow* window) {
    if (!wxIsKindOf(window, wxDialog)) return;
    const wxRect was = window->GetRect();
    const wxString changes = FitTexts(window, true);
    const wxRect now = window->GetRect();
    if (now.GetSize() != was.GetSize())
        window->Move(std::max(0, was.x - (now.width - was.width) / 2), std::max(0, was.y - (now.height - was.height) / 2));
    LogFit("wxDialog:Fit", static_cast<wxTopLevelWindow*>(window)->GetTitle(), changes, CutOffTexts(window));
}

bool IsPageHost(wxWindow* w) { return wxIsKindOf(w, wxBookCtrlBase) || wxIsKindOf(w, wxSplitterWindow); }

// A page of a window's layout: a notebook's page, a pane of a splitter, or what a small tool
// frame holds (the notebooks and splitters of the layout are none).
bool IsPage(wxWindow* w) {
    wxWindow* parent = w->IsTopLevel() ? nullptr : w->GetParent();
    return parent && !IsPageHost(w) && (IsPageHost(parent) || wxIsKindOf(parent, wxMiniFrame));
}

// The innermost page w lies in (w itself when it is one); null outside pages.
wxWindow* PageOf(wxWindow* w) {
    for (; w && !w->IsTopLevel(); w = w->GetParent())
        if (IsPage(w)) return w;
    return nullptr;
}

wxString PageName(wxWindow* page) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*page).name(), nullptr, nullptr, &status);
    const wxString text = status == 0 && name ? wxString(name) : wxString(page->GetClassInfo()->GetClassName());
    std::free(name);
    return text;
}

// A page of a main window's layout is fitted in place; what it shows is checked once it is
// shown, and logged when it differs from what was logged last for a page of its kind.
void FitPage(wxWindow* page) {
    static std::map<wxString, wxString> logged;
    const wxString changes = FitTexts(page, false);
    if (!ShownInWindow(page)) return;
    wxString cut;
    int checked = 0;
    CollectCut(page, cut, checked);
    if (checked == 0) return;
    const wxString name = PageName(page);
    wxString& last = logged[name];
    const wxString now = changes + cut + wxString::Format("%d", checked);
    if (now == last) return;
    last = now;
    LogFit("wxPanel:Fit", name, changes, cut);
    if (cut.empty())
        CWriteLog::WriteLog(g_log, "wxPanel:Fit", 2, "[%s] %d texts whole", static_cast<const char*>(name.utf8_str()),
                            checked);
}
} // namespace

bool CloseOnEscape(wxEvent& event) {
    if (event.GetEventType() != wxEVT_CHAR_HOOK) return false;
    const wxKeyEvent& key = static_cast<wxKeyEvent&>(event);
    if (key.GetKeyCode() != WXK_ESCAPE || key.GetModifiers() != wxMOD_NONE) return false;
    wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxDialog* dialog = w ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(w)) : nullptr;
    if (!dialog || dialog->IsBeingDeleted() || dialog->GetEscapeId() == wxID_NONE) return false;
    const int escape = dialog->GetEscapeId();
    for (int id : {escape == wxID_ANY ? int(wxID_CANCEL) : escape, escape == wxID_ANY ? dialog->GetAffirmativeId() : escape}) {
        wxButton* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        if (button && button->IsEnabled() && button->IsShown()) return false;
    }
    dialog->Close();
    return true;
}

void FitTextsOnEvent(wxEvent& event) {
    static std::vector<wxWeakRef<wxWindow>> pending;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SIZE) {
        // A top-level window's size event before it is shown comes before the toolkit lays it out.
        wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (w && w->IsTopLevel() && !w->IsShown() && !w->IsBeingDeleted()) GiveToolkitRoom(w);
        return;
    }
    if (type != wxEVT_CREATE && type != wxEVT_SHOW) return;
    wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!w || w->IsBeingDeleted()) return;
    if (type == wxEVT_SHOW) {
        if (!static_cast<wxShowEvent&>(event).IsShown()) return;
        if (w->IsTopLevel()) return FitTopLevel(w);
        // A page shown again (a tab chosen, a form of a panel shown) is checked as it is now.
    }
    if (!wxTheApp) return;
    for (const wxWeakRef<wxWindow>& p : pending)
        if (p.get() == w) return;
    pending.emplace_back(w);
    if (pending.size() > 1) return;
    // Where a window ends up is known once the events pending now are handled (a page may be
    // built under one window and then put into a pane).
    wxTheApp->CallAfter([] {
        std::vector<wxWeakRef<wxWindow>> now;
        now.swap(pending);
        std::vector<wxWindow*> done;
        for (const wxWeakRef<wxWindow>& p : now) {
            wxWindow* top = p.get() ? wxGetTopLevelParent(p.get()) : nullptr;
            if (!top || top->IsBeingDeleted() || !top->IsShown()) continue;
            wxWindow* target = wxIsKindOf(top, wxDialog) ? top : PageOf(p.get());
            if (!target || std::find(done.begin(), done.end(), target) != done.end()) continue;
            done.push_back(target);
            if (target == top)
                FitTopLevel(target);
            else
                FitPage(target);
        }
    });
}

wxString CutOffTexts(wxWindow* window) {
    wxString out;
    int checked = 0;
    if (window) CollectCut(window, out, checked);
    return out;
}

wxBitmap LoadResourceBitmap(const char* name, const char* type) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    size_t size = 0;
    const void* data = LoadResourceData(name, type, &size);
    if (!data) return wxBitmap();
    wxMemoryInputStream in(data, size);
    wxImage img;
    const wxBitmapType kind = std::string(type) == "XML" ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_ANY;
    if (!img.LoadFile(in, kind) || !img.IsOk()) return wxBitmap();
    return wxBitmap(img);
}

wxIcon LoadMainIcon() {
    wxIcon icon;
    wxBitmap bmp = LoadResourceBitmap("ybICON_MAIN", "ICON");
    if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
    return icon;
}
