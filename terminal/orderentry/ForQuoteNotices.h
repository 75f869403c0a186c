// The order entry's quote-request notice window "询价通知": the answers to quote-request
// (un)subscriptions and the quote requests themselves, appended with their time.
#pragma once
#include <cstddef>
#include <memory>

#include <wx/string.h>

class CPopMsgWin;

// The text of a notice package (business id 61, 62 or 63 at its full size); empty otherwise.
wxString ForQuoteNoticeText(const char* package, size_t size);

class ForQuoteNoticeWindow {
public:
    // The window exists only while "ReceiveForQuote" is on, created hidden; when it has not
    // come up (within 4 s) by the first notice, the panel goes on without it.
    ForQuoteNoticeWindow();
    ~ForQuoteNoticeWindow();
    // Appends the notice and shows the window; false for another package or without a window.
    bool Show(const char* package, size_t size);
    CPopMsgWin* Window() const { return m_win.get(); }

private:
    std::unique_ptr<CPopMsgWin> m_win;
};
