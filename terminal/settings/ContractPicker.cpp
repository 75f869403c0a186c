/*
 * Finds contracts by product button or typed text and posts the chosen one to the parent. The
 * product text is parsed once into a table; GroupByProduct then attaches the page's instruments
 * and works out their product names. A button goes through PickerProductLines and typed text
 * through PickerMatchLines, and both results reach the same list by ShowLines. Choosing a line
 * closes the popup, cuts the id out of the line and sends it as a share-data entry. Until
 * GroupByProduct has been called, the list comes up empty.
 */
#include "terminal/settings/ContractPicker.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

wxDEFINE_EVENT(wxEVT_CONTRACT_PICKED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SHOW_CONTRACT_PICKER, wxCommandEvent);

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// PickedContractOf gets the id back by splitting at a blank, so the id must stand first with a
// blank after it.
std::string Line(const std::string& id, const std::string& productName) { return id + "  (" + productName + ")"; }

std::string NameOf(const std::map<std::string, std::string>& productNameOf, const std::string& id) {
    const auto it = productNameOf.find(id);
    return it == productNameOf.end() ? std::string() : it->second;
}

} // namespace

void LoadPickerProducts(const std::string& text, bool useComb, PickerProducts& products) {
    products.count = 0;
    const char* at = text.empty() ? nullptr : text.c_str();
    // Each line is parsed into the slot at count, and count moves on only when the entry is kept,
    // so the next line overwrites a rejected one. If the second of three lines has no code, the
    // third is parsed into slot 1.
    while (at && products.count < kPickerMaxEntries) {
        ProductEntry& entry = products.entries[products.count];
        std::memset(&entry, 0, sizeof(entry));
        bool hasCodes = false;
        at = ParseProductEntry(at, hasCodes, entry);
        if (hasCodes && (entry.cls == '1' || useComb)) ++products.count;
    }
    // A line that did not count leaves nothing behind.
    if (products.count < kPickerMaxEntries) std::memset(&products.entries[products.count], 0, sizeof(ProductEntry));
}

PickerSizes PickerSizesFor(int entryCount, int platformType) {
    PickerSizes s;
    s.buttonWidth = platformType == 2 ? 72 : 52;
    s.columnWidth = platformType == 2 ? 230 : 113;
    // Rounds up to whole rows of three: 7 entries give 3 rows, so with 52-pixel buttons the list
    // is 154 x 58 and the window 157 x 61.
    s.rows = std::max(1, (entryCount + 2) / 3);
    s.list = wxSize(3 * s.buttonWidth - 2, 20 * s.rows - 2);
    s.window = wxSize(3 * s.buttonWidth + 1, 20 * s.rows + 1);
    return s;
}

std::map<std::string, std::string> GroupInstrumentsByProduct(const PickerExchangeGroups& groups,
                                                             const PickerProducts& products) {
    // The lower-case codes of the entries, first entry winning.
    std::map<std::string, std::string> nameOfCode;
    for (int k = 0; k < products.count; ++k) {
        const ProductEntry& e = products.entries[k];
        // emplace leaves an existing key alone, so a later entry cannot take over a code. The
        // bound of 32 holds even when count is larger.
        for (int c = 0; c < e.count && c < 32; ++c) nameOfCode.emplace(Lower(e.codes[c]), e.name);
    }
    std::map<std::string, std::string> out;
    for (const auto& exchange : groups)
        for (const auto& item : exchange.second) {
            std::string code = Lower(item.first);
            const size_t digit = code.find_first_of("0123456789");
            // An id such as "cu2405" is looked up as "cu"; an id without digits is looked up
            // whole.
            if (digit != std::string::npos) code.resize(digit);
            const auto it = nameOfCode.find(code);
            if (it != nameOfCode.end()) out[item.first] = it->second;
        }
    return out;
}

std::vector<std::string> PickerMatchLines(const std::string& typed, const PickerExchangeGroups& groups,
                                          const PickerProducts& products,
                                          const std::map<std::string, std::string>& productNameOf) {
    // The set sorts the lines and merges a contract found both by its id and through a product
    // entry.
    std::set<std::string> lines;
    const std::string lowered = Lower(typed);
    for (const auto& exchange : groups)
        for (const auto& item : exchange.second)
            if (StartsWith(Lower(item.first), lowered)) lines.insert(Line(item.first, NameOf(productNameOf, item.first)));
    for (int k = 0; k < products.count; ++k) {
        const ProductEntry& e = products.entries[k];
        if (!StartsWith(e.key, typed)) continue;
        for (int c = 0; c < e.count && c < 32; ++c) {
            const std::string code = Lower(e.codes[c]);
            for (const auto& exchange : groups)
                for (const auto& item : exchange.second) {
                    const std::string id = Lower(item.first);
                    // The character after the code must be a digit, so code "a" takes "a2405" but
                    // not "ag2406".
                    if (StartsWith(id, code) && id.size() > code.size() &&
                        std::isdigit(static_cast<unsigned char>(id[code.size()])))
                        lines.insert(Line(item.first, NameOf(productNameOf, item.first)));
                }
        }
    }
    return std::vector<std::string>(lines.begin(), lines.end());
}

std::vector<std::string> PickerProductLines(int k, const PickerExchangeGroups& groups, const PickerProducts& products) {
    std::vector<std::string> lines;
    if (k < 0 || k >= products.count) return lines;
    const ProductEntry& e = products.entries[k];
    for (int c = 0; c < e.count && c < 32; ++c) {
        const std::string code = Lower(e.codes[c]);
        // An empty code would be found at position 0 of any id and pull in those that begin with a
        // digit.
        if (code.empty()) continue;
        for (const auto& exchange : groups)
            for (const auto& item : exchange.second) {
                std::string id = Lower(item.first);
                // The code may sit anywhere in the id. For code "m", "m2405" leaves "2405" and is
                // kept, while "ma2405" leaves "a2405" and is dropped. Repeats are not merged, so
                // an id matched by two codes of the entry is listed twice.
                const size_t at = id.find(code);
                if (at == std::string::npos) continue;
                id.erase(at, code.size());
                if (!id.empty() && (std::isdigit(static_cast<unsigned char>(id[0])) || id[0] == '-'))
                    lines.push_back(Line(item.first, e.name));
            }
    }
    return lines;
}

std::string PickedContractOf(const std::string& line) {
    std::vector<std::string> parts;
    SplitString(parts, line.c_str(), ' ');
    return parts.empty() ? std::string() : parts.front();
}

MouseHandyInputPaneX::MouseHandyInputPaneX(wxWindow* parent, const std::string& productText, int platformType,
                                           bool useComb)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE) {
    LoadPickerProducts(productText, useComb, m_products);
    const PickerSizes sizes = PickerSizesFor(m_products.count, platformType);
    wxFont font = GetFont();
    font.SetPointSize(8);
    SetFont(font);

    m_panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel");
    m_panel->SetFont(font);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListCtrl(m_panel, kPickerListId, wxPoint(1, 1), sizes.list,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_list->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, sizes.columnWidth);
    m_list->Hide();
    column->Add(m_list, 0, 0);
    wxBoxSizer* row = nullptr;
    for (int k = 0; k < m_products.count; ++k) {
        if (k % 3 == 0) {
            row = new wxBoxSizer(wxHORIZONTAL);
            column->Add(row, 0, 0);
        }
        auto* button = new wxButton(m_panel, kPickerFirstButton + k, qm::GbkToWx(m_products.entries[k].name),
                                    wxDefaultPosition, wxSize(sizes.buttonWidth, 20), wxBU_EXACTFIT);
        row->Add(button, 0, 0);
        m_buttons.push_back(button);
    }
    m_panel->SetSizer(column);
    column->Fit(m_panel);
    column->Fit(this);
    // The computed size replaces the one Fit chose; the panel then fills the client area and
    // scrolls what does not fit.
    SetSize(sizes.window);
    m_panel->SetSize(GetClientSize());
    m_panel->SetScrollRate(5, 5);

    // Button ids run from 10000 to 10999, just below the list's 11000, so OnProductButton gets the
    // entry index back by subtraction.
    Bind(wxEVT_BUTTON, &MouseHandyInputPaneX::OnProductButton, this, kPickerFirstButton,
         kPickerFirstButton + kPickerMaxEntries - 1);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &MouseHandyInputPaneX::OnListItemSelected, this);
}

wxButton* MouseHandyInputPaneX::Button(int k) const {
    return k >= 0 && k < static_cast<int>(m_buttons.size()) ? m_buttons[k] : nullptr;
}

void MouseHandyInputPaneX::GroupByProduct(const PickerExchangeGroups& groups) {
    // Only the address is kept, so the caller's groups must live as long as the picker uses them.
    // The names are worked out once here: searches see ids added later, but naming those needs
    // another call.
    m_groups = &groups;
    m_productNameOf = GroupInstrumentsByProduct(groups, m_products);
}

void MouseHandyInputPaneX::ShowButtons() {
    m_list->Hide();
    for (wxButton* b : m_buttons) b->Show();
    m_panel->Layout();
}

void MouseHandyInputPaneX::ShowLines(const std::vector<std::string>& lines) {
    m_list->Freeze();
    m_list->DeleteAllItems();
    long at = 0;
    for (const std::string& line : lines) m_list->InsertItem(at++, qm::GbkToWx(line));
    m_list->Thaw();
    for (wxButton* b : m_buttons) b->Hide();
    m_list->Show();
    m_panel->Layout();
    m_list->SetFocus();
}

void MouseHandyInputPaneX::ShowMatches(const std::string& typed) {
    static const PickerExchangeGroups kNone;
    ShowLines(PickerMatchLines(typed, m_groups ? *m_groups : kNone, m_products, m_productNameOf));
}

void MouseHandyInputPaneX::Popup(wxWindow* focus) {
    // The buttons are the starting view; if SetMatch left a text, Show(true) replaces them with
    // the match list.
    ShowButtons();
    wxPopupTransientWindow::Popup(focus ? focus : m_panel);
}

// The match list is filled before the window appears. Hiding drops the flag, so a text given to
// SetMatch serves one showing and is not reused by the next.
bool MouseHandyInputPaneX::Show(bool show) {
    if (!show)
        m_matchFlag = false;
    else if (m_matchFlag)
        ShowMatches(m_matchText);
    return wxPopupTransientWindow::Show(show);
}

// wxWidgets calls this when it closes the popup itself, for instance after a click outside it.
void MouseHandyInputPaneX::OnDismiss() { m_matchFlag = false; }

void MouseHandyInputPaneX::OnProductButton(wxCommandEvent& event) {
    static const PickerExchangeGroups kNone;
    ShowLines(PickerProductLines(event.GetId() - kPickerFirstButton, m_groups ? *m_groups : kNone, m_products));
    event.Skip();
}

void MouseHandyInputPaneX::OnListItemSelected(wxListEvent& event) {
    // Hiding the popup leaves the list items in place, so the chosen line can still be read below.
    Dismiss();
    const std::string id = PickedContractOf(qm::WxToGbk(m_list->GetItemText(event.GetIndex())));
    if (!id.empty()) {
        int32_t entry = 0;
        // A failed store still posts the event, with 0 as its int.
        if (!PutShareData(id.c_str(), nullptr, entry, 0, 0)) entry = 0;
        wxCommandEvent picked(wxEVT_CONTRACT_PICKED, 0);
        picked.SetInt(entry);
        GetParent()->GetEventHandler()->AddPendingEvent(picked);
    }
    event.Skip();
}
