/*
 * Opens web page frames on the GUI thread for requests made on any thread. ShowWebPopup appends to
 * a queue under g_lock and posts a callback if none is waiting; ProcessWebPopupQueue then takes
 * the whole queue and builds a frame for each request. g_windows holds the live frames until they
 * are destroyed. StopWebPopupThread refuses later requests first and destroys the frames after
 * that, so none can be added behind it.
 */
#include "terminal/util/gui/WebPopup.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "platform/webview/WebPage.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// A web window never keeps the program running.
class WebPopupFrame : public wxFrame {
public:
    using wxFrame::wxFrame;
    bool ShouldPreventAppExit() const override { return false; }
};

std::mutex g_lock;
std::vector<WebPopupRequest> g_queue;
// True from the posting of the callback until it takes the queue, so a burst of requests posts one
// callback.
bool g_scheduled = false;
bool g_stopped = false; // no web window after the end at exit
std::vector<wxFrame*> g_windows; // GUI thread only
wxIcon g_icon;                   // GUI thread only

// Length of the longest GBK prefix of text within max bytes that does not split a character.
size_t GbkCut(const std::string& text, size_t max) {
    // A byte of 0x81 or more takes the next byte with it. For the bytes 41 B0 A1 B0 A1 and max 4,
    // i goes 0, 1, 3 and stops, as 5 is over 4.
    size_t i = 0;
    while (i < text.size()) {
        const size_t step = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    return i;
}

void CopyField(char* dst, size_t size, const std::string& src) {
    const size_t n = GbkCut(src, size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

void OnWindowDestroyed(wxWindowDestroyEvent& e) {
    e.Skip();
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), e.GetEventObject()), g_windows.end());
}

void ProcessWebPopupQueue() {
    std::vector<WebPopupRequest> queue;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // Swapped out so that the frames are built without the lock; the flag falls under the same
        // lock, so a later request posts a new callback.
        queue.swap(g_queue);
        g_scheduled = false;
    }
    const wxSize screen = wxGetDisplaySize();
    for (const WebPopupRequest& r : queue) {
        wxPoint pos = wxDefaultPosition;
        wxSize size = wxDefaultSize;
        if (r.Width != 0) {
            size = wxSize(r.Width, r.Height);
            pos = wxPoint((screen.x - r.Width) / 2, (screen.y - r.Height) / 2);
        }
        wxFrame* frame = new WebPopupFrame(nullptr, wxID_ANY, qm::GbkToWx(r.Title), pos, size);
        if (g_icon.IsOk()) frame->SetIcon(g_icon);
        g_windows.push_back(frame);
        frame->Bind(wxEVT_DESTROY, &OnWindowDestroyed);
        wxWindow* page = qm::CreateWebPage(frame, wxPoint(0, 0), frame->GetClientSize());
        if (page) qm::NavigateWebPage(page, r.Url, r.PostData, kWebPopupHeaders);
        frame->Show();
    }
}

void DestroyAll() {
    std::vector<wxFrame*> windows;
    windows.swap(g_windows);
    for (wxFrame* w : windows) {
        // Unbound first, so that OnWindowDestroyed does not run for frames already taken off the
        // list.
        w->Unbind(wxEVT_DESTROY, &OnWindowDestroyed);
        w->Destroy();
    }
}

} // namespace

WebPopupRequest MakeWebPopupRequest(const std::string& title, const std::string& url, int32_t width,
                                    int32_t height, const std::string& postData) {
    WebPopupRequest r;
    std::memset(&r, 0, sizeof r);
    r.Width = width;
    r.Height = height;
    CopyField(r.Title, sizeof r.Title, title);
    CopyField(r.Url, sizeof r.Url, url);
    CopyField(r.PostData, sizeof r.PostData, postData);
    return r;
}

void ShowWebPopup(int32_t width, int32_t height, const std::string& title, const std::string& url,
                  const std::string& postData) {
    if (!wxTheApp) return;
    std::lock_guard<std::mutex> g(g_lock);
    if (g_stopped) return;
    g_queue.push_back(MakeWebPopupRequest(title, url, width, height, postData));
    if (g_scheduled) return;
    g_scheduled = true;
    wxTheApp->CallAfter([]() { ProcessWebPopupQueue(); });
}

void StopWebPopupThread() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_queue.clear();
        g_stopped = true;
    }
    if (wxThread::IsMain()) {
        DestroyAll();
        return;
    }
    if (!wxTheApp) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    wxTheApp->CallAfter([done]() {
        DestroyAll();
        done->set_value();
    });
    // Bounded, because the GUI thread may not reach the callback. The lambda shares the promise,
    // so a late run after this function has returned still finds it alive.
    f.wait_for(std::chrono::seconds(1));
}

void SetWebPopupIcon(const wxIcon& icon) { g_icon = icon; }

std::vector<wxFrame*> WebPopupWindows() { return g_windows; }
