// Stand-in for the system web-browser control ("shell.Explorer.2" in its ActiveX host): a
// wxWebView over WebKitGTK. A page is fetched by the view itself with the given extra headers
// and, when a body is given, as a POST; the answer is then shown as the page at that address.
#pragma once
#include <string>

#include <wx/gdicmn.h>

class wxWindow;

namespace qm {

// A web view child of parent; null when the toolkit has no web view backend.
wxWindow* CreateWebPage(wxWindow* parent, const wxPoint& pos, const wxSize& size);

// Loads url into the page. headers: "Name: value" lines, each ended by CR LF. postBody empty:
// GET without a body; otherwise POST with exactly those bytes. False for an empty address or
// a window that is no web view.
bool NavigateWebPage(wxWindow* page, const std::string& url, const std::string& postBody,
                     const std::string& headers);

// The script page that performs the fetch (for tests of the quoting).
std::string WebPageLoaderHtml(const std::string& url, const std::string& postBody, const std::string& headers);

} // namespace qm
