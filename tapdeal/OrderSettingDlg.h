// The click-order settings dialog, the quantity pop-up of the one-click window and the colour
// button of the cancel dialogs. Layouts are the templates' dialog units turned into pixels by
// the toolkit's dialog-unit rule (a quarter of the average character width, an eighth of the
// character height) on the dialog's 9-point font.
#pragma once
#include <cstdint>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/textctrl.h>

#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealSettings.h"

// What a ladder click does with the modifier keys: key values 0 none, 1 Shift, 2 Ctrl, 3 Alt;
// price type 0 market, 1 limit at the row, 2 the opposite best price; offset in ticks.
struct OrderClickSettings {
    int32_t autoKey = 0;
    int32_t openKey = 2;
    int32_t closeKey = 1;
    int32_t priceType = 1;
    int32_t offset = 0;
};

namespace tapdeal {
// A template rectangle in dialog units as pixels of the window's font.
wxRect DialogRect(wxWindow* window, int x, int y, int w, int h);
// The dialogs' 9-point font ("新宋体").
wxFont DialogFont();
} // namespace tapdeal

class CDlgOrderSetting : public tapdeal::CTapdealOwnDialog {
public:
    explicit CDlgOrderSetting(wxWindow* parent);
    // Fills the lists and selects the result values; call before ShowModal.
    void OnInitDialog();
    // Button 1: checks and stores the choices; false when the dialog stays open.
    bool OnConfirm();
    void OnClose();

    wxChoice* m_comboAuto = nullptr;   // 1034
    wxChoice* m_comboOpen = nullptr;   // 1035
    wxChoice* m_comboClose = nullptr;  // 1036
    wxChoice* m_comboPrice = nullptr;  // 1038
    wxTextCtrl* m_editOffset = nullptr;  // 1032
    wxCheckBox* m_checkOwn = nullptr;    // 1033
    int32_t m_nOffset = 0;
    int32_t m_bOwnSettings = 0;
    OrderClickSettings m_result;
};

class CQtyListDialog : public tapdeal::CTapdealOwnDialog {
public:
    explicit CQtyListDialog(wxWindow* parent);
    void OnInitDialog();
    // Writes the nine quantities on the buttons.
    void SetQuantities(const int32_t quantities[9]);
    void OnQtyButton(wxButton* button);
    void OnShowWindow(bool shown);
    void EndByQuit() override { Hide(); }

    wxButton* m_buttons[9] = {};
    wxTextCtrl* m_pTargetEdit = nullptr;
    int32_t m_quantities[9] = {1, 2, 3, 4, 5, 10, 20, 30, 50};
};

// A push button with its own text and background colours (0x00BBGGRR), drawn by the program.
// Pressed and dragged out it shows raised again, and a release outside does not click it.
class CColorButton : public wxControl {
public:
    CColorButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);
    void SetColors(uint32_t text, uint32_t back);
    bool Pressed() const { return m_bPressed != 0; }
    void DrawItem(wxDC& dc);
    static void DrawRaisedFrame(wxDC& dc, const wxRect& r);
    static void DrawSunkenFrame(wxDC& dc, const wxRect& r);
    static void DrawLine(wxDC& dc, int x1, int y1, int x2, int y2, uint32_t color);
    static void FillRectWithColor(wxDC& dc, const wxRect& r, uint32_t color);

    uint32_t m_textColor = 0x000000;
    uint32_t m_backColor = 0xFFFFFF;
    int32_t m_bPressed = 0;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& e);
    void OnMouse(wxMouseEvent& e);
};
