// The FAK/FOK input of the order entry view (order mode 5): FAK or FOK, and the minimum
// volume of an FAK order.
#pragma once
#include <string>
#include <vector>

#include <wx/panel.h>

class wxRadioButton;
class wxTextCtrl;

enum { ID_FAK_RADIO = 31900, ID_FOK_RADIO = 31901, ID_FAK_MIN_VOLUME = 31902, ID_FAK_LABEL = 31903 };

class COrderFAKFOKPanel : public wxPanel {
public:
    COrderFAKFOKPanel(wxWindow* parent, const wxString& name);
    void ReloadText();
    // 0 FAK, 1 FOK, -1 neither.
    int GetFakFokType() const;
    // The minimum volume, 0 to 9999.
    int GetMinVolume() const;
    void SetMinVolume(int volume);
    std::string GetUserInputText() const;
    const std::vector<int>& FocusList() const { return m_focus; }

private:
    void OnType(wxCommandEvent& event);
    // Up and Down of a forwarded key walk the focus list without wrapping.
    void OnFrameKeyDown(wxCommandEvent& event);

    wxRadioButton* m_fak = nullptr;
    wxRadioButton* m_fok = nullptr;
    wxTextCtrl* m_minVolume = nullptr;
    std::vector<int> m_focus;
};
