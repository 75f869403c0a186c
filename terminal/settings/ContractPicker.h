// The contract picker under the contract box of page 52: product buttons, three to a row, and a
// list of contract lines filled by a product button or by the typed text. The matching, the
// grouping and the sizes are plain functions; MouseHandyInputPaneX is the popup window.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/popupwin.h>

#include "terminal/config/PriceHelpers.h"

class wxListCtrl;
class wxListEvent;
class wxButton;
class wxScrolledWindow;

// Exchange display name, then (instrument id, instrument name) pairs, as the page keeps them.
using PickerExchangeGroups = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

enum { kPickerMaxEntries = 1000, kPickerFirstButton = 10000, kPickerListId = 11000 };

// The product table: one block of 1000 zeroed entries, the kept ones first.
struct PickerProducts {
    std::unique_ptr<ProductEntry[]> entries{new ProductEntry[kPickerMaxEntries]()};
    int count = 0;
};

// Reads the product text line by line; an entry is kept when it has a code and its flag is '1'
// or useComb is on. Stops at the end of the text or at 1000 kept entries.
void LoadPickerProducts(const std::string& text, bool useComb, PickerProducts& products);

// Button width and list column width: 52 and 113, or 72 and 230 for platform type 2.
struct PickerSizes {
    int buttonWidth;
    int columnWidth;
    int rows;          // at least one, so that an empty picker is a one-row strip
    wxSize list;       // (3W - 2) x (20R - 2)
    wxSize window;     // (3W + 1) x (20R + 1)
};
PickerSizes PickerSizesFor(int entryCount, int platformType);

// Instrument id -> name of the first entry that lists its product code (the id in lower case
// up to its first digit).
std::map<std::string, std::string> GroupInstrumentsByProduct(const PickerExchangeGroups& groups,
                                                             const PickerProducts& products);
// The lines for typed text: prefix matches of the ids and the contracts of every entry whose
// abbreviation begins with the text, sorted, each once.
std::vector<std::string> PickerMatchLines(const std::string& typed, const PickerExchangeGroups& groups,
                                          const PickerProducts& products,
                                          const std::map<std::string, std::string>& productNameOf);
// The lines of product button k: contracts whose id, with the first occurrence of a code taken
// out, then begins with a digit or "-"; in code, exchange and instrument order.
std::vector<std::string> PickerProductLines(int k, const PickerExchangeGroups& groups, const PickerProducts& products);
// The contract id of a line: the text before its first blank.
std::string PickedContractOf(const std::string& line);

// Posted to the parent page when a line was chosen; int: the share-data entry naming the id.
wxDECLARE_EVENT(wxEVT_CONTRACT_PICKED, wxCommandEvent);
// Posted by the page to itself when its contract box was clicked.
wxDECLARE_EVENT(wxEVT_SHOW_CONTRACT_PICKER, wxCommandEvent);

class MouseHandyInputPaneX : public wxPopupTransientWindow {
public:
    // productText: the service's product list; platformType 2 gives the wide buttons.
    MouseHandyInputPaneX(wxWindow* parent, const std::string& productText, int platformType, bool useComb);
    // The page's instruments, kept by reference; the product names of their ids.
    void GroupByProduct(const PickerExchangeGroups& groups);
    // Hides the list, shows every button.
    void ShowButtons();
    void Popup(wxWindow* focus = nullptr) override;
    bool Show(bool show = true) override;
    // Fills and shows the match list for the text (the page calls it while the user types).
    void ShowMatches(const std::string& typed);

    void SetMatch(const std::string& text) {
        m_matchFlag = true;
        m_matchText = text;
    }
    bool MatchFlag() const { return m_matchFlag; }
    int EntryCount() const { return m_products.count; }
    const PickerProducts& Products() const { return m_products; }
    wxListCtrl* List() const { return m_list; }
    wxButton* Button(int k) const;
    void OnProductButton(wxCommandEvent& event);
    void OnListItemSelected(wxListEvent& event);

protected:
    void OnDismiss() override;

private:
    void ShowLines(const std::vector<std::string>& lines);

    PickerProducts m_products;
    const PickerExchangeGroups* m_groups = nullptr;
    std::map<std::string, std::string> m_productNameOf;
    bool m_matchFlag = false;
    std::string m_matchText;
    wxScrolledWindow* m_panel = nullptr;
    wxListCtrl* m_list = nullptr;
    std::vector<wxButton*> m_buttons;
};
