// The command button row of the order entry view: send, cancel, market, parked and the send
// buttons of the other order modes. The clicks go up to the module panel.
#pragma once
#include <vector>

#include <wx/panel.h>

enum {
    ID_CMD_SEND = 31100,
    ID_CMD_CANCEL = 31101,
    ID_CMD_MARKET = 31102,
    ID_CMD_BATCH = 31103,
    ID_CMD_CONDITION = 31104,
    ID_CMD_PROFIT = 31105,
    ID_CMD_PARKED = 31106,
    ID_CMD_STOP = 31107,
    ID_CMD_NORV = 31108,
    ID_CMD_FAKFOK = 31109,
};

class COrderInsertCommandPanel : public wxPanel {
public:
    COrderInsertCommandPanel(wxWindow* parent, const wxString& name);
    void ReloadText();
    void ShowButtonsForMode(int mode);
    void GetButtonList(std::vector<int>& out) const;
    void SetStopPLMode(bool attached);

private:
    std::vector<int> m_shown;
};
