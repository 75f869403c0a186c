// Top-level windows that show a web page, optionally posting form data; any thread may ask
// for one. The requests are carried to the GUI thread in call order, where the windows live
// until the user closes them or StopWebPopupThread ends them at exit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class wxFrame;
class wxIcon;

struct WebPopupRequest {
    int32_t Width;  // 0: the system's default size and position
    int32_t Height;
    char Title[256]; // GBK
    char Url[256];
    char PostData[1024]; // empty: no POST
};
static_assert(sizeof(WebPopupRequest) == 1544, "WebPopupRequest is 1544 bytes");

// Zero-filled, each text cut to its field (at a character boundary for GBK).
WebPopupRequest MakeWebPopupRequest(const std::string& title, const std::string& url, int32_t width,
                                    int32_t height, const std::string& postData);

void ShowWebPopup(int32_t width, int32_t height, const std::string& title, const std::string& url,
                  const std::string& postData);
// Ends every web window, and later requests open none; waits at most about a second when
// called off the GUI thread.
void StopWebPopupThread();

// GUI thread: the icon the web windows made from now on carry (the application's).
void SetWebPopupIcon(const wxIcon& icon);

// GUI thread: the open web windows in the order they were made.
std::vector<wxFrame*> WebPopupWindows();

// The headers every page request carries.
constexpr const char* kWebPopupHeaders = "Content-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n";
