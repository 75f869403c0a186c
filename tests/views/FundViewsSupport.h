// What the tests of the funds, trade, instrument and option board windows share: pumping the
// toolkit until a condition holds, a top window that answers the main window's queries and
// records what the views post to it, and screenshots of a window.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/frame.h>

namespace fundviews {

bool HaveDisplay();
// Runs the toolkit's events until cond holds or ms pass.
bool PumpUntil(const std::function<bool()>& cond, int ms = 15000);
// Runs pending events for a short while (lets windows lay out and paint).
void Settle(int ms = 200);
// Saves the window's screen area as build/screenshots/<name>.png; the path, empty on failure.
std::string Screenshot(wxWindow* window, const std::string& name);

// The stand-in main window.
class TopFrame : public wxFrame {
public:
    explicit TopFrame(int layoutStyle);
    ~TopFrame() override;
    int layoutStyle;
    int configPage = -1;
    // (event kind, instrument id from the share-store entry, value of the entry, extra long).
    struct Posted {
        std::string kind;
        std::string instrument;
        int value;
        long extra;
    };
    std::vector<Posted> posted;

private:
    void OnLayoutInfo(wxCommandEvent& event);
    void OnSelected(wxCommandEvent& event);
    void OnMouseOrder(wxCommandEvent& event);
    void OnConfigPage(wxCommandEvent& event);
    void Take(const char* kind, wxCommandEvent& event);
};

} // namespace fundviews
