#include "tapdeal/TapdealDialog.h"

#include <cstring>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealState.h"
#include "terminal/util/gui/GbkText.h"

using namespace tapdeal;

CTapdealDialog::CTapdealDialog() {
    m_scheme = State().colorScheme;
}

CTapdealDialog::~CTapdealDialog() = default;

bool CTapdealDialog::CreateWindow() {
    const ProcessState& s = State();
    const wxSize size(s.dlgWidth > 0 ? s.dlgWidth : 420, s.dlgHeight > 0 ? s.dlgHeight : 300);
    if (!Create(nullptr, 130, wxString::FromUTF8("一键下单"), wxDefaultPosition, size)) return false;
    auto* panel = new wxPanel(this);
    m_caption = new wxStaticText(panel, 1030, wxString());
    m_editInstrument = new wxTextCtrl(panel, 1004, wxString());
    m_quote = new wxStaticText(panel, wxID_ANY, wxString());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_caption, 0, wxALL, 6);
    sizer->Add(m_editInstrument, 0, wxLEFT | wxRIGHT, 6);
    sizer->Add(m_quote, 0, wxALL, 6);
    panel->SetSizer(sizer);
    Bind(wxEVT_CLOSE_WINDOW, &CTapdealDialog::OnClose, this);
    return true;
}

void CTapdealDialog::OnClose(wxCloseEvent&) {
    if (m_bClosing) return;
    Hide();
    if (CMainFrame* frame = MainFrame())
        wxQueueEvent(frame, new ApiMsgEvent(EVT_TAPDEAL_DIALOG_CLOSE, ApiMsgBlock(), this));
}

void CTapdealDialog::SetInstrumentText(const std::string& instrument) {
    if (m_editInstrument) m_editInstrument->ChangeValue(qm::GbkToWx(instrument));
}

void CTapdealDialog::SetCaption(const wxString& caption) {
    if (m_caption) m_caption->SetLabel(caption);
    SetTitle(caption);
}

wxString CTapdealDialog::InstrumentText() const { return m_editInstrument ? m_editInstrument->GetValue() : wxString(); }
wxString CTapdealDialog::CaptionText() const { return m_caption ? m_caption->GetLabel() : wxString(); }

void CTapdealDialog::LayoutForClientSize() { Layout(); }

void CTapdealDialog::OnApiMessage(int command, int length, const char* payload, int status, int requestId) {
    if (command == PLUSIN_CMD_RSP_INSTRUMENT_INFO && status == 0 && payload && length == sizeof m_instrument) {
        std::memcpy(&m_instrument, payload, sizeof m_instrument);
    } else if ((command == PLUSIN_CMD_RSP_QUOTE || command == PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA) && status == 0 &&
               payload && length >= static_cast<int>(sizeof m_lastQuote)) {
        std::memcpy(&m_lastQuote, payload, sizeof m_lastQuote);
        if (m_quote)
            m_quote->SetLabel(wxString::FromUTF8("最新价 ") + FormatPrice(m_lastQuote.LastPrice, m_instrument.PriceTick));
    }
}
