/*
 * Queries the settlement statement of one day, joins its pieces, shows the whole and saves it as
 * text. OnQuery clears the former state, subscribes and sends the day; each answer package is
 * copied on the data-center thread, posted as an event and passed through ShowSettlementPiece to
 * TakeSettlementPiece. The pieces gather in m_statement as GBK bytes and reach the text area
 * decoded, after the last one. Saving goes the other way: the shown text is turned back into GBK,
 * its line ends are evened out and the bytes are written.
 */
#include "terminal/accountpages/SettlementPage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/CtpAuthSettings.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {
LockedPointer<CJ_JieSuanDlg> g_settlementPage;
// While this is empty the file dialog is used. One hook serves every page of this type.
std::function<wxString(const wxString&)> g_savePathHook;
} // namespace

std::string StatementFileBytes(const std::string& text) {
    std::string out;
    // Room for one added '\r' per 40 bytes; a text with shorter lines just makes the string grow.
    out.reserve(text.size() + text.size() / 40);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, not in out: "a\n\nb\r\n" becomes "a\r\n\r\nb\r\n". The test for
        // i == 0 comes first because no byte precedes it. The second byte of a GBK character is
        // 0x40 or higher, so a '\n' is never half a character.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool WriteStatementFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // An existing file keeps its mode through O_CREAT; the statement is the user's alone.
    ::fchmod(fd, 0600);
    size_t done = 0;
    // write may take fewer bytes than offered: of 10000, a first call that takes 4096 leaves 5904
    // for the next. Empty bytes skip the loop and leave an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close may set errno itself, and SaveStatementText reports the cause from errno.
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return ::close(fd) == 0;
}

SettlementPiece TakeSettlementPiece(const Package_RspQrySettlementInfo& package, std::string& joined, wxString& text) {
    if (package.RspInfo.ErrorID != 0) {
        text = qm::GbkToWx(package.RspInfo.ErrorMsg, strnlen(package.RspInfo.ErrorMsg, sizeof package.RspInfo.ErrorMsg));
        return SettlementPiece::Error;
    }
    // Content may fill its field with no terminating zero, hence the bound. joined must start
    // empty for each query: "AB" and then a last "CD" give "ABCD".
    joined.append(package.Record.Content, strnlen(package.Record.Content, sizeof package.Record.Content));
    if (package.bIsLast != 1) return SettlementPiece::Partial;
    text = qm::GbkToWx(joined);
    return SettlementPiece::Last;
}

void ShowSettlementPiece(wxCommandEvent& event, std::string& joined, wxTextCtrl* area, wxWindow* queryButton) {
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy) {
        queryButton->Enable();
        return;
    }
    wxString text;
    // The cast relies on the callback having posted sizeof(Package_RspQrySettlementInfo) bytes.
    switch (TakeSettlementPiece(*reinterpret_cast<const Package_RspQrySettlementInfo*>(copy.get()), joined, text)) {
    case SettlementPiece::Partial:
        // The button stays disabled between pieces, as a new query would clear the joined text
        // halfway through.
        return;
    case SettlementPiece::Error:
        area->ChangeValue(text);
        break;
    case SettlementPiece::Last:
        // Ended with the last piece; after an error the subscription stands until a later query
        // completes or the page is destroyed.
        if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(BID_RspQrySettlementInfo, GID_SETTLEMENT);
        area->ChangeValue(text);
        area->SetInsertionPoint(0);
        break;
    }
    queryButton->Enable();
}

void SaveStatementText(wxWindow* parent, const std::string& day, const wxString& text,
                       const std::function<wxString(const wxString&)>& hook) {
    const wxString defaultName = LangText("SETTLEMENT") + "_" + wxString::FromUTF8(day.c_str()) + ".txt";
    wxString path;
    if (hook) {
        path = hook(defaultName);
    } else {
        wxFileDialog dlg(parent, LangText("SAVE_AS"), wxEmptyString, defaultName, LangText("TEXT_OR_ALL_FILE_FILTER"),
                         wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
        if (dlg.ShowModal() == wxID_OK) path = dlg.GetPath();
    }
    // Covers a cancelled dialog as well as a hook that declines.
    if (path.empty()) return;
    if (!WriteStatementFile(std::string(path.fn_str()), StatementFileBytes(qm::WxToGbk(text))))
        ShowModalBox(path + ": " + wxString::FromUTF8(std::strerror(errno)), LangText("SAVE_AS"), wxOK | wxICON_ERROR);
}

void CJ_JieSuanDlg::SetSavePathHook(std::function<wxString(const wxString&)> hook) { g_savePathHook = std::move(hook); }

CJ_JieSuanDlg::CJ_JieSuanDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    CreateTitleAndButtons("SETTLEMENT");
    m_pBtnSaveAndReturn->Hide();
    // Return: on to the main window from the side pane, the floating host closes otherwise.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { HandleReturn(e, false); }, ID_RETURN_NORMAL);
    m_pQuery = new wxButton(this, 0, LangText("BTN_QP_BUTTONQUERY"), wxPoint(20, 50), wxSize(95, 25));
    m_pPreview = new wxButton(this, 1, LangText("PREVIEW"), wxPoint(135, 50), wxSize(95, 25));
    // The hidden Preview and Print buttons lie at the same positions as Save and Centre, so
    // showing them would make the buttons overlap.
    m_pPreview->Hide();
    m_pPrint = new wxButton(this, 2, LangText("PRINT"), wxPoint(249, 50), wxSize(95, 25));
    m_pPrint->Hide();
    m_pSave = new wxButton(this, 3, LangText("SAVE_AS_FILE"), wxPoint(135, 50), wxSize(95, 25));
    m_pCentre = new wxButton(this, 4, LangText("EXCHANGE_CENTER_SETTLEMENT"), wxPoint(249, 50), wxSize(150, 25));
    m_pForDate = new wxRadioButton(this, 5, LangText("SETTLEMENT_FOR_DATE"), wxPoint(26, 95), wxSize(90, 17),
                                   wxRB_GROUP);
    m_pForDate->SetValue(true);
    TakeNaturalHeight(m_pForDate); // the toolkit draws no mark in 17 pixels
    m_pDate = new wxDatePickerCtrl(this, 7, wxDateTime::Today(), wxPoint(150, 93), wxSize(107, -1), wxDP_DROPDOWN);
    m_pText = new wxTextCtrl(this, 6, wxEmptyString, wxPoint(17, 120), wxSize(850, 331),
                             wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    m_pText->SetFont(MakeMappedFont(8, "Fixedsys"));
    Bind(wxEVT_BUTTON, &CJ_JieSuanDlg::OnQuery, this, 0);
    Bind(wxEVT_BUTTON, &CJ_JieSuanDlg::OnSaveAs, this, 3);
    Bind(wxEVT_BUTTON, &CJ_JieSuanDlg::OnMonitoringCentre, this, 4);
    Bind(wxEVT_SIZE, &CJ_JieSuanDlg::OnSize, this);
    Bind(wxEVT_SETTLEMENT_INFO, &CJ_JieSuanDlg::OnSettlementInfo, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &CJ_JieSuanDlg::OnLanguageChanged, this);
    g_settlementPage.Set(this);
}

CJ_JieSuanDlg::~CJ_JieSuanDlg() {
    // Withdrawn before the unsubscribing, so a package that arrives meanwhile finds no page.
    g_settlementPage.Clear(this);
    if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(BID_RspQrySettlementInfo, GID_SETTLEMENT);
}

int CJ_JieSuanDlg::SettlementInfoCallback(int, char* pPackage) {
    PostPackageCopy(g_settlementPage, pPackage, BID_RspQrySettlementInfo, sizeof(Package_RspQrySettlementInfo),
                    wxEVT_SETTLEMENT_INFO, -1);
    return 0;
}

void CJ_JieSuanDlg::OnQuery(wxCommandEvent&) {
    m_pQuery->Disable();
    m_pText->Clear();
    // Pieces left from an earlier query would otherwise be joined in front of the new statement.
    m_statement.clear();
    CServiceProxy* svr = CurrentSvr();
    const wxDateTime day = m_pDate->GetValue();
    char text[36];
    // GetMonth counts from 0, hence the + 1: 5 March 2024 gives "20240305".
    std::snprintf(text, sizeof text, "%04d%02d%02d", day.GetYear(), static_cast<int>(day.GetMonth()) + 1, day.GetDay());
    m_strDay = text;
    if (!svr) return;
    svr->SubscribeBusinessData(BID_RspQrySettlementInfo, GID_SETTLEMENT, SettlementInfoCallback, true);
    CThostFtdcQrySettlementInfoField query;
    std::memset(&query, 0, sizeof query);
    // Nine bytes are the eight digits and the terminating zero of c_str().
    std::memcpy(query.TradingDay, m_strDay.c_str(), 9);
    svr->ReqQrySettlementInfo(query, 0);
}

void CJ_JieSuanDlg::OnSettlementInfo(wxCommandEvent& event) { ShowSettlementPiece(event, m_statement, m_pText, m_pQuery); }

void CJ_JieSuanDlg::OnSaveAs(wxCommandEvent&) {
    // m_strDay is the day last queried, not the one now in the picker, so the file name follows
    // the query. Before the first query it is empty and the click does nothing.
    if (!m_strDay.empty()) SaveStatementText(this, m_strDay, m_pText->GetValue(), g_savePathHook);
}

void CJ_JieSuanDlg::OnMonitoringCentre(wxCommandEvent&) {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    // Without the site's host the answer would open no page: said here instead of nothing.
    CtpAuthSettings settings;
    settings.Load();
    if (settings.CfmmcHost.empty()) {
        ShowModalBox(wxString::FromUTF8("未设置监控中心站点（ctpauth.ini 的 CfmmcHost 为空），不能打开监控中心查询页面。"),
                     LangText("EXCHANGE_CENTER_SETTLEMENT"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    CThostFtdcQryCFMMCTradingAccountKeyField query;
    std::memset(&query, 0, sizeof query);
    // The query goes out zeroed, and this page subscribes to no answer for it.
    svr->ReqQryCFMMCTradingAccountKey(query, 0);
}

void CJ_JieSuanDlg::OnSize(wxSizeEvent& event) {
    // Skipped so that the panel's other size handling still runs.
    event.Skip();
    const wxSize size = GetClientSize();
    // The margins agree with the size given at construction: a client area of 950 by 481 yields
    // 850 by 331.
    if (m_pText) m_pText->SetSize(size.x - 100, size.y - 150);
}

void CJ_JieSuanDlg::OnLanguageChanged(wxCommandEvent&) {
    RefreshBaseTexts();
    m_pQuery->SetLabel(LangText("BTN_QP_BUTTONQUERY"));
    m_pPreview->SetLabel(LangText("PREVIEW"));
    m_pPrint->SetLabel(LangText("PRINT"));
    m_pSave->SetLabel(LangText("SAVE_AS_FILE"));
    m_pCentre->SetLabel(LangText("EXCHANGE_CENTER_SETTLEMENT"));
    m_pForDate->SetLabel(LangText("SETTLEMENT_FOR_DATE"));
}
