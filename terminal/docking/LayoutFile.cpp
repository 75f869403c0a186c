// Reading, checking, building and writing the layout document "layout.xml".
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include <tinyxml.h>

#include "terminal/docking/LayoutHost.h"
#include "terminal/docking/SplitNotebook.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/XmlLoad.h"
#include "terminal/util/gui/GbkText.h"

using namespace qm_layout;

namespace {

// A module id read from the start of a piece ("8100S" reads 8100); 0 when it does not start
// with a number or does not fit.
int ReadId(const std::string& piece)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good id read as 0.
    errno = 0;
    const long long v = std::strtoll(piece.c_str(), nullptr, 10);
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return static_cast<int>(v);
}

// Empty pieces are kept: "8114,,8102" gives three pieces and an empty text gives one. Callers drop
// them because ReadId returns 0 for an empty piece.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Gives an empty string when the first child is missing or is not text, such as a nested element.
std::string FirstChildText(const TiXmlElement* element)
{
    const TiXmlNode* child = element->FirstChild();
    if (!child) return std::string();
    const TiXmlText* text = child->ToText();
    return text && text->Value() ? std::string(text->Value()) : std::string();
}

// A whole decimal number in the C locale.
bool ParseNumber(const char* text, double& out)
{
    if (!text || !*text) return false;
    std::istringstream in(text);
    // With a locale that writes decimal commas, "0.5" would otherwise stop at the point.
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail()) return false;
    in >> std::ws;
    // Trailing blanks are accepted, but "0.5x" leaves an unread character and is refused. The
    // output value is untouched on failure.
    if (!in.eof()) return false;
    out = v;
    return true;
}

// The layout's own bounds: the root, a splitter chain and pages, two levels above the splitters.
qm::XmlLimits LayoutLimits()
{
    qm::XmlLimits limits;
    limits.maxDepth = kMaxTreeDepth + 2;
    limits.maxBytes = kMaxLayoutBytes;
    return limits;
}

bool ParseDocument(const std::string& text, TiXmlDocument& doc)
{
    if (text.empty()) return false;
    // The legacy encoding keeps the bytes as they stand, so a GBK caption reaches GbkToWx
    // unchanged.
    return qm::ParseXmlText(doc, text, TIXML_ENCODING_LEGACY, "layout.xml", LayoutLimits()) == qm::XmlRead::Loaded;
}

} // namespace

// ---------------------------------------------------------------- reading

void ybAuiNotebook::LoadLayout(const wxString& path)
{
    m_sidePaneShown = false;
    std::string text;
    const std::string name(path.fn_str());
    const qm::XmlRead read = qm::ReadXmlText(name, text, kMaxLayoutBytes);
    // The text is parsed twice on purpose: ParseLayout only checks it and collects the ids, then
    // ApplyLayout builds the windows. A rejected document therefore never tears down half of the
    // present tree.
    if (read == qm::XmlRead::Loaded && !text.empty() && ParseLayout(text)) {
        ApplyLayout(text);
        // Needs the ids ParseLayout collected and the pages ApplyLayout registered, so it comes
        // after both.
        AddOptionBoardPage();
        m_modified = false;
        return;
    }
    // Out of the way of the save at close, so that no save replaces what it held.
    if (read != qm::XmlRead::Missing && qm_file::SetAsideUserFile(name, "GUI_FILE_INSTEAD_LAYOUT").empty())
        m_unwritableLayout = name;
    // Reached alike for a missing, unreadable, empty or rejected file.
    BuildDefaultLayout();
}

// Checks the document without creating a window; m_idSet is the only member it changes. Only the
// first element below the root is looked at, and it must be a page or a splitter.
bool ybAuiNotebook::ParseLayout(const std::string& text)
{
    TiXmlDocument doc;
    if (!ParseDocument(text, doc)) return false;
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root || std::strcmp(root->Value(), "splitterlayout") != 0) return false;
    const TiXmlElement* tree = root->FirstChildElement();
    if (!tree) return false;
    // Ids left from an earlier check would otherwise count as duplicates.
    m_idSet.clear();
    if (std::strcmp(tree->Value(), "page") == 0) return ValidatePage(tree);
    if (std::strcmp(tree->Value(), "splitter") != 0) return false;
    return ValidateSplitter(tree, 1);
}

// Accepts a splitter only when its number of children fits its direction: two for "horizontal" or
// "vertical", one for "unsplit". The depth starts at 1 for the topmost splitter and bounds the
// recursion.
bool ybAuiNotebook::ValidateSplitter(const TiXmlElement* element, int depth)
{
    if (depth > kMaxTreeDepth) return false;
    const char* dir = element->Attribute("dir");
    if (!dir) return false;
    int expected = 0;
    if (std::strcmp(dir, "horizontal") == 0 || std::strcmp(dir, "vertical") == 0)
        expected = 2;
    else if (std::strcmp(dir, "unsplit") == 0)
        expected = 1;
    else
        return false;
    int count = 0;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Stops at the first child too many: an "unsplit" splitter fails on its second child, as 2
        // > 1.
        if (++count > expected) return false;
        if (std::strcmp(child->Value(), "splitter") == 0) {
            if (!ValidateSplitter(child, depth + 1)) return false;
        } else if (std::strcmp(child->Value(), "page") == 0) {
            if (!ValidatePage(child)) return false;
        } else {
            return false;
        }
    }
    // Catches too few children, such as a "vertical" splitter holding a single page.
    return count == expected;
}

// Accepts a page with at least one positive id: "8114,abc,8102" passes with two ids, and "abc"
// alone fails.
bool ybAuiNotebook::ValidatePage(const TiXmlElement* element)
{
    bool any = false;
    for (const std::string& piece : SplitCommas(FirstChildText(element))) {
        const int id = ReadId(piece);
        if (id <= 0) continue;
        // The set spans the whole document, so an id repeated on another page fails as well.
        // RegisterPage keeps one entry for an id.
        if (!m_idSet.insert(id).second) return false;
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- building

void ybAuiNotebook::ApplyLayout(const std::string& text)
{
    // Runs before the caption is read, because it also empties the layout name.
    ClearLayout();
    m_sidePaneShown = false;
    TiXmlDocument doc;
    if (!ParseDocument(text, doc)) return;
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root) return;
    if (const char* caption = root->Attribute("caption")) m_layoutName = qm::GbkToWx(caption);
    const char* style = root->Attribute("style");
    // A missing style counts as 3, the value the default layout uses.
    m_layoutStyle = style ? std::atoi(style) : 3;
    const TiXmlElement* tree = root->FirstChildElement();
    if (tree && std::strcmp(tree->Value(), "page") == 0) {
        // A page straight below the root goes into an unsplit root splitter.
        MySplitterWindow* holder = NewRootSplitter();
        if (wxWindow* w = ParsePage(tree, holder)) holder->Initialize(w);
    } else if (tree) {
        BuildSplitter(this, tree);
    }
    // The sashes are not placed here. ApplyRatios does that once the host has a size, and only
    // then shows the root splitter.
    m_reapplyRatios = true;
}

// Builds one node of the tree and returns its window, or null for a page whose single module is
// not available. A splitter is created before its children because they need it as their parent,
// and it is split only when both exist.
wxWindow* ybAuiNotebook::BuildSplitter(wxWindow* parent, const TiXmlElement* element)
{
    if (std::strcmp(element->Value(), "page") == 0) return ParsePage(element, parent);
    if (std::strcmp(element->Value(), "splitter") != 0) return nullptr;

    MySplitterWindow* s = parent == this ? NewRootSplitter() : new MySplitterWindow(parent, wxDefaultSize);
    // A pane that could not be built stays in the list as null, so the other one keeps its place
    // as first or second.
    std::vector<wxWindow*> panes;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        panes.push_back(BuildSplitter(s, child));

    const char* dir = element->Attribute("dir");
    const std::string mode = dir ? dir : "";
    wxWindow* first = panes.size() > 0 ? panes[0] : nullptr;
    wxWindow* second = panes.size() > 1 ? panes[1] : nullptr;
    if ((mode == "horizontal" || mode == "vertical") && panes.size() == 2 && first && second) {
        if (mode == "horizontal")
            s->SplitHorizontally(first, second);
        else
            s->SplitVertically(first, second);
    } else if (mode == "horizontal" || mode == "vertical" || mode == "unsplit") {
        // A split with one missing pane shows the pane that exists.
        wxWindow* only = first ? first : second;
        if (only) {
            // The direction is set although nothing is split, because ApplyRatios and SaveSplitter
            // read it to choose between height and width.
            s->SetSplitMode(mode == "vertical" ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
            s->Initialize(only);
        }
    }

    double value = 0;
    // A value that is missing, malformed or outside 0 to 1 leaves the splitter's own ratio. The
    // ratio is a share of the extent: 0.25 in a splitter 800 wide puts the sash at 200.
    if (ParseNumber(element->Attribute("position"), value) && value >= 0 && value <= 1)
        s->SetRatio(static_cast<float>(value));
    if (ParseNumber(element->Attribute("gravity"), value) && value >= 0 && value <= 1) s->SetSashGravity(value);
    return s;
}

// Turns a page text into a window. "8100S" puts the module straight into the pane, while
// "8114,8102" or a plain "8114" makes a notebook. "8100S,8102" contains a comma, so it makes a
// notebook too, and ReadId ignores the "S".
wxWindow* ybAuiNotebook::ParsePage(const TiXmlElement* element, wxWindow* parent)
{
    const std::string text = FirstChildText(element);
    if (text.find(',') == std::string::npos && !text.empty() && text.back() == 'S') {
        wxString caption;
        wxWindow* w = ProvideModule(ReadId(text.substr(0, text.size() - 1)), caption);
        if (!w) return nullptr;
        // A module window may still sit on the host, where ClearLayout parks it.
        if (w->GetParent() != parent) w->Reparent(parent);
        RegisterPage(w, caption);
        w->Show();
        return w;
    }
    auto* nb = new ybSplitNotebook(parent, kNotebookStyle);
    for (const std::string& piece : SplitCommas(text)) {
        wxString caption;
        wxWindow* w = ProvideModule(ReadId(piece), caption);
        // A module the provider refuses is left out; the notebook is returned even if it ends up
        // empty.
        if (w) AddNotebookPage(nb, w, caption);
    }
    return nb;
}

// ---------------------------------------------------------------- writing

namespace {

// Whether the pane writes as a page the reader accepts: a notebook or single panel with a
// positive module id, or a splitter holding one.
bool HasModulePane(wxWindow* pane)
{
    if (!pane) return false;
    // One module anywhere below is enough. The second window counts only while the splitter is
    // split.
    if (auto* s = dynamic_cast<wxSplitterWindow*>(pane))
        return HasModulePane(s->GetWindow1()) || (s->IsSplit() && HasModulePane(s->GetWindow2()));
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(pane)) {
        for (size_t i = 0; i < nb->GetPageCount(); ++i)
            if (nb->GetPage(i)->GetId() > 0) return true;
        return false;
    }
    return pane->GetId() > 0;
}

} // namespace

std::string ybAuiNotebook::LayoutToXml()
{
    TiXmlDocument doc;
    auto* root = new TiXmlElement("splitterlayout");
    // The document takes ownership of linked nodes and frees them, so nothing here deletes an
    // element.
    doc.LinkEndChild(root);
    root->SetAttribute("style", m_layoutStyle);
    if (!m_layoutName.empty()) root->SetAttribute("caption", qm::WxToGbk(m_layoutName));
    if (wxSplitterWindow* tree = FindRootSplitter()) SaveSplitter(tree, root);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

// Writes one splitter and everything below it, in the form ValidateSplitter accepts. Returns
// false, without adding an element, when no pane has a module to write.
bool ybAuiNotebook::SaveSplitter(wxSplitterWindow* s, TiXmlElement* parent)
{
    // Panes the reader would reject (empty notebooks, plug-in panels alone) are left out.
    std::vector<wxWindow*> panes;
    if (HasModulePane(s->GetWindow1())) panes.push_back(s->GetWindow1());
    if (s->IsSplit() && HasModulePane(s->GetWindow2())) panes.push_back(s->GetWindow2());
    if (panes.empty()) return false;

    auto* element = new TiXmlElement("splitter");
    parent->LinkEndChild(element);
    const bool horizontal = s->GetSplitMode() == wxSPLIT_HORIZONTAL;
    // The direction follows the panes written, not the splitter's state: a split with an empty
    // notebook on one side is written as "unsplit" with one child, since the reader wants two
    // children for a real split.
    if (panes.size() < 2)
        element->SetAttribute("dir", "unsplit");
    else
        element->SetAttribute("dir", horizontal ? "horizontal" : "vertical");
    const wxSize client = s->GetClientSize();
    const int extent = horizontal ? client.y : client.x;
    // A splitter without a size would mean dividing by zero, so the attribute is left out and the
    // reader keeps its own ratio. A sash at 150 in a height of 600 is written as 0.25.
    if (extent > 0)
        element->SetAttribute("position",
                              ValueToString<float>(static_cast<float>(s->GetSashPosition()) / static_cast<float>(extent)));
    element->SetAttribute("gravity", ValueToString<double>(s->GetSashGravity(), 2));

    for (wxWindow* pane : panes) {
        if (auto* child = dynamic_cast<wxSplitterWindow*>(pane)) {
            // The result needs no check: HasModulePane found a module in this child, so it writes
            // at least one pane.
            SaveSplitter(child, element);
            continue;
        }
        std::string text;
        if (auto* nb = dynamic_cast<wxAuiNotebook*>(pane)) {
            // Plug-in panels have no module id and are left out.
            for (size_t i = 0; i < nb->GetPageCount(); ++i) {
                const int id = nb->GetPage(i)->GetId();
                if (id <= 0) continue;
                if (!text.empty()) text += ',';
                text += std::to_string(id);
            }
        } else {
            // The "S" tells ParsePage to put the window straight into the splitter instead of a
            // notebook.
            text = std::to_string(pane->GetId()) + "S";
        }
        auto* page = new TiXmlElement("page");
        page->LinkEndChild(new TiXmlText(text));
        element->LinkEndChild(page);
    }
    return true;
}

bool ybAuiNotebook::SaveLayout(const wxString& path)
{
    const std::string text = LayoutToXml();
    if (text.empty() || path.empty()) return false;
    const wxCharBuffer name = path.fn_str();
    // LoadLayout recorded this path when it could neither use the file nor move it away. Only a
    // save to that same path is refused; other paths still work.
    if (!m_unwritableLayout.empty() && m_unwritableLayout == name.data()) {
        CFileOpr::GetInstance()->FormatLog("layout", "layout not saved to %s: unreadable and not set aside", name.data());
        return false;
    }
    // The user's layout: readable by the user only.
    const bool ok = qm_file::ReplacePrivateFile(name.data(), text);
    if (ok) {
        // Cleared only on success, so after a failed write the layout still counts as changed.
        m_modified = false;
    } else {
        CFileOpr::GetInstance()->FormatLog("layout", "layout not saved to %s: %s", name.data(), std::strerror(errno));
    }
    return ok;
}
