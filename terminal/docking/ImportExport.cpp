/*
 * Finds, lists, copies and deletes layout files below the program folder. A menu id becomes a file
 * path in LayoutSource, and SelectLayout copies that file over the active layout; ExportLayout
 * copies in the other direction. Listing the user folder also refreshes the cached names, and
 * DeleteUserLayout accepts only names from that cache, so a listing has to come first. User layout
 * names pass one validity check before they are listed, exported or deleted.
 */
#include "terminal/docking/ImportExport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/gui/GbkText.h"

namespace {

const char* const kSysLayoutKeys[4] = {"LAYOUT_STANDARD", "LAYOUT_CLASSICS", "LAYOUT_SIMPLE", "LAYOUT_QUICK"};
const char kLayoutExt[] = ".layout";

std::string FsName(const wxString& path) { return std::string(path.fn_str()); }

// Reads a regular file into memory; a directory or device gives false. After a failed read the
// string may hold the first part of the file, so use it only when the result is true.
bool ReadWhole(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    out.clear();
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// The reason comes from errno, so call this before anything else that can change it.
void LogLayout(const char* what, const std::string& path)
{
    CFileOpr::GetInstance()->FormatLog("layout", "%s %s: %s", what, path.c_str(), std::strerror(errno));
}

} // namespace

CImportExport::CImportExport()
{
    std::string dir;
    PrependProgramDir(dir);
    m_programDir = wxString(dir.c_str(), *wxConvFileName);
}

CImportExport::~CImportExport() = default;

wxString CImportExport::GetLayoutFile() const { return m_programDir + "layout.xml"; }
wxString CImportExport::GetUserCfgFile() const { return m_programDir + "usercfg.xml"; }
wxString CImportExport::GetMultiAccountUserCfgFile() const { return m_programDir + "usercfgma.xml"; }
wxString CImportExport::GetSysLayoutDir() const { return m_programDir + "layout/"; }
wxString CImportExport::GetSysLayoutFile(const wxString& name) const { return GetSysLayoutDir() + name + kLayoutExt; }
wxString CImportExport::GetUserLayoutDir() const { return m_programDir + "userlayout/"; }
wxString CImportExport::GetUserLayoutFile(const wxString& name) const { return GetUserLayoutDir() + name + kLayoutExt; }
wxString CImportExport::GetUserLayoutXmlFile(const wxString& name) const { return GetUserLayoutDir() + name + ".xml"; }

void CImportExport::GetSysLayoutNames(std::vector<wxString>& out) const
{
    out.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Without a configuration the keys serve as the texts, so the list has four entries either
    // way.
    for (const char* key : kSysLayoutKeys) out.push_back(cfg ? qm::LanguageTextToWx(cfg->GetText(key)) : wxString(key));
}

bool CImportExport::IsValidLayoutName(const wxString& name)
{
    // The ".." test matches anywhere in the name, so "a..b" is refused too.
    if (name.empty() || name[0] == '.' || name.Find("..") != wxNOT_FOUND) return false;
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v < 0x20 || v == 0x7f || c == '/' || c == '\\') return false;
    }
    // The name must survive the trip to a file name and back.
    const std::string bytes = FsName(name);
    // The length counts file-name bytes, not characters: at most 239, which with ".layout" makes
    // 246 and stays below the usual limit of 255.
    return !bytes.empty() && bytes.size() < 240 && wxString(bytes.c_str(), *wxConvFileName) == name;
}

bool CImportExport::IsInUserDir(const wxString& path) const
{
    wxFileName dir = wxFileName::DirName(GetUserLayoutDir());
    wxFileName file(path);
    dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // Only the folder parts are compared, so a file in a subfolder of the user folder does not
    // pass.
    return file.GetPath() == dir.GetPath();
}

void CImportExport::GetUserLayoutNames(std::vector<wxString>& out)
{
    const std::string dir = FsName(GetUserLayoutDir());
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        out.clear();
        if (DIR* d = ::opendir(dir.c_str())) {
            std::vector<wxString> found;
            const size_t extLen = std::strlen(kLayoutExt);
            while (dirent* e = ::readdir(d)) {
                const std::string file = e->d_name;
                // A file called just ".layout" has no name left before the extension and is
                // skipped.
                if (file.size() <= extLen || file.compare(file.size() - extLen, extLen, kLayoutExt) != 0) continue;
                struct stat fst;
                // lstat looks at the entry itself, so a symbolic link to a layout is not listed.
                if (::lstat((dir + file).c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) continue;
                const wxString name(file.substr(0, file.size() - extLen).c_str(), *wxConvFileName);
                if (IsValidLayoutName(name)) found.push_back(name);
            }
            ::closedir(d);
            std::sort(found.begin(), found.end());
            // Cut after sorting, so the 50 names kept are the first in order and not whichever the
            // folder returned first.
            if (found.size() > kMaxUserLayouts) found.resize(kMaxUserLayouts);
            out = found;
        }
    }
    m_userNames = out;
}

wxMenu* CImportExport::BuildLayoutMenu(wxMenu* menu)
{
    if (!menu) {
        menu = new wxMenu;
    } else {
        while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
    }
    std::vector<wxString> names;
    GetSysLayoutNames(names);
    // The position sets the command id, which LayoutSource turns back into a file: the third user
    // layout, at index 2, gets 261 + 2 = 263.
    for (size_t i = 0; i < names.size(); ++i) menu->AppendCheckItem(m_firstSysId + static_cast<int>(i), names[i]);
    std::vector<wxString> users;
    GetUserLayoutNames(users);
    if (!users.empty()) {
        menu->AppendSeparator();
        for (size_t i = 0; i < users.size(); ++i) menu->AppendCheckItem(m_firstUserId + static_cast<int>(i), users[i]);
    }
    return menu;
}

int CImportExport::GetFullScreenWidth() const
{
    if (wxDisplay::GetCount() == 0) return 0;
    return wxDisplay(0u).GetClientArea().GetWidth();
}

wxString CImportExport::LayoutSource(int id)
{
    // Built-in files are named by number: id 211 copies "1.layout" and id 214 copies "4.layout".
    if (id >= kFirstSysId && id <= kLastSysId) return GetSysLayoutFile(wxString::Format("%d", id - 210));
    if (id >= kFirstUserId && id <= kLastUserId) {
        std::vector<wxString> names;
        GetUserLayoutNames(names);
        const size_t index = static_cast<size_t>(id - kFirstUserId);
        // An id beyond the listed names falls through to the empty path, and SelectLayout then
        // copies nothing.
        if (index < names.size()) return GetUserLayoutFile(names[index]);
    }
    return wxString();
}

bool CImportExport::SelectLayout(int id)
{
    // The answer is the size that suits the set, whether or not its file could be copied.
    const wxString source = LayoutSource(id);
    if (!source.empty()) CopyFileReplacing(source, GetLayoutFile());
    // On a screen 1024 wide, id 212 gives true; at 1023, or with no display and so a width of 0,
    // it gives false.
    return id == 212 && GetFullScreenWidth() > 1023;
}

bool CImportExport::ExportLayout(const wxString& name)
{
    if (!IsValidLayoutName(name)) return false;
    const wxString target = GetUserLayoutFile(name);
    if (!IsInUserDir(target)) return false;
    const std::string dir = FsName(GetUserLayoutDir());
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        // EEXIST means the folder appeared after the stat call, which is as good as having created
        // it.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            LogLayout("cannot create", dir);
            return false;
        }
    }
    return CopyFileReplacing(GetLayoutFile(), target);
}

bool CImportExport::DeleteUserLayout(const wxString& name)
{
    if (!IsValidLayoutName(name)) return false;
    if (std::find(m_userNames.begin(), m_userNames.end(), name) == m_userNames.end()) return false;
    const wxString xml = GetUserLayoutXmlFile(name);
    const wxString layout = GetUserLayoutFile(name);
    if (!IsInUserDir(xml) || !IsInUserDir(layout)) return false;
    ::unlink(FsName(xml).c_str());
    ::unlink(FsName(layout).c_str());
    // The unlink results are not looked at, so a layout without the ".xml" companion also ends
    // here. The name stays in the cached list until the next listing.
    return true;
}

bool CImportExport::CopyFileReplacing(const wxString& source, const wxString& target)
{
    const std::string from = FsName(source), to = FsName(target);
    std::string data;
    // The source is read completely before the target is touched, so a missing source costs
    // nothing.
    if (!ReadWhole(from, data)) {
        LogLayout("cannot read", from);
        return false;
    }
    // Layouts and settings are the user's: readable by the user only, replaced in one step so a
    // failure leaves the target as it was.
    if (!qm_file::ReplacePrivateFile(to, data)) {
        LogLayout("cannot replace", to);
        return false;
    }
    return true;
}
