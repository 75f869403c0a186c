// The live information of the order entry view: available funds, the volume they could open,
// the closable volume (of which today's) and the default volume with its multiplier.
#pragma once
#include <string>

#include <vector>

#include <wx/control.h>
#include <wx/panel.h>

// The panel's lines, drawn by the program (the toolkit's list box cannot lay out its scroll
// bars in 64 pixels).
class LinesBox : public wxControl {
public:
    LinesBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    unsigned GetCount() const { return (unsigned)m_lines.size(); }
    wxString GetString(unsigned i) const { return i < m_lines.size() ? m_lines[i] : wxString(); }
    void Append(const wxString& line);
    void SetString(unsigned i, const wxString& line);

private:
    void OnPaint(wxPaintEvent& event);
    std::vector<wxString> m_lines;
};

class COrderRealMsgPanel : public wxPanel {
public:
    COrderRealMsgPanel(wxWindow* parent, const wxString& name);
    void ShowAvailableVolumes(const std::string& contract, int buy, int hedge, double price, int defaultVolume,
                              int multiplier, int market, const std::string& account, int refreshClosable);
    // The text of a line (for tests); empty outside the list.
    wxString Line(unsigned index) const;

private:
    void SetLine(unsigned index, const wxString& text);
    // The cost of one unit of volume of an ordinary contract bought or sold at the price; false
    // when a rate is missing.
    bool UnitCost(const std::string& contract, double price, bool buy, double& cost);

    LinesBox* m_list = nullptr;
};
