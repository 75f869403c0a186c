/*
 * Shows web pages in a view that lives in a separately loaded library. Module() resolves the
 * library's two functions once, and both window calls go through it: CreateWebPage makes the view,
 * NavigateWebPage hands it a small page built by WebPageLoaderHtml. That page's script fetches the
 * address with the wanted method, headers and body, then rewrites the document with the answer.
 * Text enters the script through JsString.
 */
#include "platform/webview/WebPage.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace qm {
namespace {

// A JavaScript string literal that is safe inside a <script> element.
std::string JsString(const std::string& utf8) {
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    std::string out = "\"";
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        const unsigned v = static_cast<unsigned>(c.GetValue());
        // Escaping '<' keeps a "</script>" in the data from ending the script element early; quote
        // and backslash would end or bend the literal itself.
        if (v >= 0x20 && v < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
            out += static_cast<char>(v);
            continue;
        }
        char buf[16];
        if (v > 0xFFFF) {
            const unsigned u = v - 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD800 + (u >> 10), 0xDC00 + (u & 0x3FF));
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04x", v);
        }
        out += buf;
    }
    return out + "\"";
}

// The web view module beside the program, loaded at the first use.
struct WebViewModule {
    wxWindow* (*create)(wxWindow*, int, int, int, int) = nullptr;
    bool (*setPage)(wxWindow*, const char*, const char*) = nullptr;
};

const WebViewModule& Module() {
    static WebViewModule module;
    static std::once_flag once;
    // A failed load is not tried again: the pointers stay null for the rest of the run and callers
    // must test them.
    std::call_once(once, [] {
        const char kName[] = "libqm_webview_module.so";
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string path = kName;
        if (n > 0) {
            std::string dir(exe, static_cast<size_t>(n));
            // Keeps the slash: "/opt/qm/app" becomes "/opt/qm/". Without a slash, npos + 1 is 0
            // and the bare name remains.
            dir.resize(dir.rfind('/') + 1);
            path = dir + kName;
        }
        void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A bare name makes the loader look in its usual library folders.
        if (!lib) lib = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "web view: %s\n", ::dlerror());
            return;
        }
        module.create = reinterpret_cast<wxWindow* (*)(wxWindow*, int, int, int, int)>(::dlsym(lib, "QmWebViewCreate"));
        module.setPage = reinterpret_cast<bool (*)(wxWindow*, const char*, const char*)>(::dlsym(lib, "QmWebViewSetPage"));
        // Both functions or neither, so a half-matching library counts as absent.
        if (!module.create || !module.setPage) module = WebViewModule();
    });
    return module;
}

} // namespace

std::string WebPageLoaderHtml(const std::string& url, const std::string& postBody, const std::string& headers) {
    std::string head = "{";
    size_t start = 0;
    // Turns "A: 1\r\nB: 2" into {"A":"1","B":"2"}. A last line without CR LF still counts, and a
    // line without a colon is dropped.
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        // Longer than the opening brace means a pair is already there.
        if (head.size() > 1) head += ",";
        head += JsString(line.substr(0, colon)) + ":" + JsString(line.substr(v));
    }
    head += "}";
    std::string options = "{method:" + std::string(postBody.empty() ? "\"GET\"" : "\"POST\"") + ",headers:" + head +
                          ",cache:\"no-store\",credentials:\"include\"";
    if (!postBody.empty()) options += ",body:" + JsString(postBody);
    options += "}";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>"
           "fetch(" + JsString(url) + "," + options + ")"
           ".then(function(r){return r.text();})"
           ".then(function(t){document.open();document.write(t);document.close();})"
           ".catch(function(){document.body.textContent=\"\";});"
           "</script></body></html>";
}

wxWindow* CreateWebPage(wxWindow* parent, const wxPoint& pos, const wxSize& size) {
    const WebViewModule& module = Module();
    return module.create ? module.create(parent, pos.x, pos.y, size.x, size.y) : nullptr;
}

bool NavigateWebPage(wxWindow* page, const std::string& url, const std::string& postBody,
                     const std::string& headers) {
    const WebViewModule& module = Module();
    if (!page || url.empty() || !module.setPage) return false;
    // The loader page is placed at the address itself, so that its fetch is a same-origin one
    // and the answer's relative links resolve against the address.
    return module.setPage(page, WebPageLoaderHtml(url, postBody, headers).c_str(), url.c_str());
}

} // namespace qm
