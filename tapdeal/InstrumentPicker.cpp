/*
 * Builds and drives a pop-up that is in one of two states, a grid of product buttons or a list of
 * contract ids. OnInitDialog has to run first: it parses the product text into lines and derives
 * the buttons and the prefix map from them, all sharing one line index. FilterInstruments and
 * OnProductButton then fill the list from the ids held in State(), and PickSelected copies the
 * chosen id into the edit in m_pTargetEdit. Hiding the pop-up clears that pointer, so it has to be
 * set again for the next use.
 */
#include "tapdeal/InstrumentPicker.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "tapdeal/TapdealState.h"
#include "terminal/util/gui/GbkText.h"

using namespace tapdeal;

namespace {

// The cast matters for GBK bytes above 127: as a negative char they would be outside what toupper
// accepts.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The id belongs to the product name: longer than it, a digit right after it, the name its
// start without regard to case.
bool IdOfName(const std::string& id, const char* name) {
    // For the name "c" the id "c2501" belongs, while "cs2501" does not, because the character
    // after the name is no digit. An empty name is refused, or it would claim every id that starts
    // with a digit.
    const size_t n = std::strlen(name);
    return n > 0 && id.size() > n && id[n] >= '0' && id[n] <= '9' && strncasecmp(id.c_str(), name, n) == 0;
}

} // namespace

CInstrumentIDListDialog::CInstrumentIDListDialog(wxWindow* parent)
    : CTapdealOwnDialog(parent, 131, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
    SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_list = new wxListBox(this, 1020, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SORT | wxLB_SINGLE);
    // The form's own push button, never shown; its presses pick no product.
    m_hiddenButton = new wxButton(this, 1021, "Button4");
    m_hiddenButton->Hide();
    // The pick is put off until the list box has handled the click itself and its selection is up
    // to date. The pop-up may have changed state by then, hence the second look at IsShown.
    m_list->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        CallAfter([this] {
            if (m_list->IsShown()) PickSelected();
        });
    });
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if ((e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) && m_list->IsShown())
            PickSelected();
        else
            e.Skip();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        OnShowWindow(e.IsShown());
        e.Skip();
    });
}

CInstrumentIDListDialog::~CInstrumentIDListDialog() = default;

void CInstrumentIDListDialog::OnInitDialog() {
    m_nProducts = 0;
    m_aProducts.assign(1000, ProductTextLine());
    int longest = 0;
    const std::string text = State().productText;
    // The counter moves on only for a line of kind '1', so the next parse overwrites the slot of
    // any other line. The longest name counts those skipped lines too. The limit of 1000 keeps the
    // index inside m_aProducts.
    for (const char* p = text.c_str(); p && m_nProducts < 1000;) {
        bool ok = false;
        ProductTextLine& line = m_aProducts[m_nProducts];
        const char* next = ParseProductLine(p, &ok, line);
        if (ok) {
            longest = std::max(longest, static_cast<int>(std::strlen(line.first)));
            if (line.kind == '1') ++m_nProducts;
        }
        p = next;
    }
    m_longestName = longest;
    m_mapPrefixProduct.clear();
    // emplace keeps the first entry, so a name shared by two lines stays with the lower index.
    for (int i = 0; i < m_nProducts; ++i)
        for (int k = 0; k < m_aProducts[i].count; ++k) m_mapPrefixProduct.emplace(Upper(m_aProducts[i].names[k]), i);
    for (wxButton* b : m_apButtons) b->Destroy();
    m_apButtons.clear();
    const int L = longest;
    for (int i = 0; i < m_nProducts; ++i) {
        // Four buttons to a row. With a longest name of 8 bytes a button is 48 wide, and product 5
        // lands in column 1, row 1, at (48, 20).
        const int c = i % 4, r = i / 4;
        auto* b = new wxButton(this, 1021, qm::GbkToWx(m_aProducts[i].first), wxPoint(6 * L * c, 20 * r),
                               wxSize(6 * L, 20), wxBU_EXACTFIT);
        b->SetFont(GetFont());
        b->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { OnProductButton(b); });
        m_apButtons.push_back(b);
    }
    const int rows = (m_nProducts + 3) / 4;
    SetSize(24 * L + 2, 20 * rows + 2);
    m_list->SetSize(0, 0, std::max(0, 24 * L - 2), std::max(0, 20 * rows - 2));
}

void CInstrumentIDListDialog::AddEntry(const std::string& id, int line) {
    m_list->Append(qm::GbkToWx(id + " (" + m_aProducts[line].first + ")"));
}

void CInstrumentIDListDialog::AddLineEntries(int line) {
    for (const std::string& id : State().instrumentIds)
        for (int k = 0; k < m_aProducts[line].count; ++k)
            if (IdOfName(id, m_aProducts[line].names[k])) AddEntry(id, line);
}

void CInstrumentIDListDialog::FilterInstruments(const wxString& text, bool showProducts) {
    const std::string T = Upper(qm::WxToGbk(text));
    if (showProducts) {
        for (wxButton* b : m_apButtons) b->Show();
        m_list->Hide();
        return;
    }
    // Typed text is looked for in the third field of each line. Empty text is found everywhere, so
    // it selects all the lines.
    std::vector<int> S;
    for (int i = 0; i < m_nProducts; ++i)
        if (Upper(m_aProducts[i].third).find(T) != std::string::npos) S.push_back(i);
    m_list->Clear();
    for (int i : S) AddLineEntries(i);
    // Typing "cu24" gives T "CU24" and P "CU". If a line has that name, its ids containing "CU24"
    // are added, unless the line is already in S, where they would be listed twice. Without a
    // digit P is the whole text.
    const size_t digit = T.find_first_of("0123456789");
    const std::string P = T.substr(0, digit);
    auto it = m_mapPrefixProduct.find(P);
    if (it != m_mapPrefixProduct.end() && std::find(S.begin(), S.end(), it->second) == S.end())
        for (const std::string& id : State().instrumentIds)
            if (Upper(id).find(T) != std::string::npos) AddEntry(id, it->second);
    for (wxButton* b : m_apButtons) b->Hide();
    m_list->Show();
}

void CInstrumentIDListDialog::OnProductButton(wxButton* focused) {
    auto it = std::find(m_apButtons.begin(), m_apButtons.end(), focused);
    if (it == m_apButtons.end()) return;
    // Buttons were appended in line order, so the position of the button is the product line.
    const int line = static_cast<int>(it - m_apButtons.begin());
    m_list->Clear();
    AddLineEntries(line);
    for (wxButton* b : m_apButtons) b->Hide();
    m_list->Show();
    if (m_list->GetCount() > 0) m_list->SetSelection(0);
    m_list->SetFocus();
}

void CInstrumentIDListDialog::PickSelected() {
    const int sel = m_list->GetSelection();
    if (sel == wxNOT_FOUND) return;
    const wxString entry = m_list->GetString(sel);
    // Relies on the form AddEntry writes, "id (name)": the id is what stands before the first
    // space.
    const wxString id = entry.BeforeFirst(' ').Left(127);
    if (m_pTargetEdit) {
        // The whole text replaced; the edit's change notification runs.
        m_pTargetEdit->SetValue(id);
        m_pTargetEdit->SetInsertionPointEnd();
    }
    Hide();
}

void CInstrumentIDListDialog::OnShowWindow(bool shown) {
    if (!shown) m_pTargetEdit = nullptr;
}

void CInstrumentIDListDialog::OnSetFocusToList() {
    if (m_list->IsShown()) {
        m_list->SetFocus();
        if (m_list->GetCount() > 0) m_list->SetSelection(0);
    } else if (!m_apButtons.empty()) {
        m_apButtons[0]->SetFocus();
        m_apButtons[0]->SetDefault();
    }
}
