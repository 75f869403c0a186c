// The web view itself, in a library of its own that the program loads the first time it shows a
// web page: WebKitGTK and its dependencies are not loaded at start.
#include <wx/string.h>
#include <wx/webview.h>

extern "C" {

__attribute__((visibility("default"))) wxWindow* QmWebViewCreate(wxWindow* parent, int x, int y, int width,
                                                                   int height) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return nullptr;
    return wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(x, y), wxSize(width, height));
}

// Shows html (UTF-8) as the page at url (UTF-8); false for a window that is no web view.
__attribute__((visibility("default"))) bool QmWebViewSetPage(wxWindow* page, const char* html, const char* url) {
    wxWebView* view = dynamic_cast<wxWebView*>(page);
    if (!view) return false;
    view->SetPage(wxString::FromUTF8(html), wxString::FromUTF8(url));
    return true;
}

}
