// The layout sets: the four built-in layouts in "layout/" and the user's layouts in
// "userlayout/" beside the program, the layout menu, and copying a set over "layout.xml".
#pragma once
#include <vector>

#include <wx/string.h>

class wxMenu;

class CImportExport {
public:
    static constexpr int kFirstSysId = 211;
    static constexpr int kLastSysId = 260;
    static constexpr int kFirstUserId = 261;
    static constexpr int kLastUserId = 310;
    static constexpr size_t kMaxUserLayouts = 50;

    CImportExport();
    virtual ~CImportExport();

    int GetFirstSysId() const { return m_firstSysId; }
    int GetFirstUserId() const { return m_firstUserId; }
    // The program's folder with its trailing '/'.
    const wxString& GetProgramDir() const { return m_programDir; }

    wxString GetLayoutFile() const;
    wxString GetUserCfgFile() const;
    wxString GetMultiAccountUserCfgFile() const;
    wxString GetSysLayoutDir() const;
    wxString GetSysLayoutFile(const wxString& name) const;
    wxString GetUserLayoutDir() const;
    wxString GetUserLayoutFile(const wxString& name) const;
    wxString GetUserLayoutXmlFile(const wxString& name) const;

    // The menu texts of the built-in layouts, in menu order.
    void GetSysLayoutNames(std::vector<wxString>& out) const;
    // The user layouts (at most 50, in name order); also kept as the cached list. Without a
    // user folder the list is left as given; an unreadable folder gives an empty list.
    void GetUserLayoutNames(std::vector<wxString>& out);
    const std::vector<wxString>& GetCachedUserLayoutNames() const { return m_userNames; }

    // Fills the menu (a new one when none is given) with the built-in and user layouts.
    wxMenu* BuildLayoutMenu(wxMenu* menu);
    // Copies the chosen set over "layout.xml"; true when the large window suits it (the
    // classic layout on a screen at least 1024 pixels wide) and the copy succeeded.
    // The file a layout command copies (empty for an id that names none).
    wxString LayoutSource(int id);
    bool SelectLayout(int id);
    // Copies "layout.xml" into the user folder under the name; false for a name that is not a
    // plain file name or when the copy failed.
    bool ExportLayout(const wxString& name);
    // Deletes the user layout of a name the last listing found (and its ".xml" companion).
    bool DeleteUserLayout(const wxString& name);

    // A plain file-name component: not empty, no '/', '\', "..", leading dot or control character.
    static bool IsValidLayoutName(const wxString& name);

protected:
    // The width of a full-screen window's client area on the primary display.
    virtual int GetFullScreenWidth() const;

private:
    // Replaces target by a copy of source; the target stays as it was when that fails.
    static bool CopyFileReplacing(const wxString& source, const wxString& target);
    bool IsInUserDir(const wxString& path) const;

    int m_firstSysId = kFirstSysId;
    int m_firstUserId = kFirstUserId;
    wxString m_programDir;
    std::vector<wxString> m_userNames;
};
