#include "terminal/shell/DialogSupport.h"

#include <cstdint>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/settings.h>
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
