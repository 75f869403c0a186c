/*
 * Builds the two colour schemes and keeps the colour style and window size in a text file of
 * sections and keys. ReadSettings and WriteSettings move values between the process state and
 * ProfileFile, which holds only the path and reads the file again on every call. Section and key
 * names are matched without regard to case. A write rebuilds the whole text in a temporary file
 * and renames it over the old one.
 */
#include "tapdeal/TapdealSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "tapdeal/TapdealState.h"

namespace tapdeal {

namespace {

// When not empty it replaces the path made from the executable's.
std::string g_settingsForTest;

struct SchemeRow {
    int entry;
    int32_t light, dark;
};

// Sets the colours of one style and leaves entry 0 alone. The lowest byte is red: 0x823E07 is red
// 7, green 62, blue 130.
void Fill(TapdealColorScheme& s, bool dark) {
    static const SchemeRow rows[] = {
        {1, 0x823E07, 0x7B4817}, {2, 0xEEEEEE, 0xF8E0B6}, {3, 0xFFFFFF, 0xFFFFFF},
        {4, 0xA6773D, 0x763A0A}, {5, 0xFFFFFF, 0xFFFFFF}, {8, 0xFFFFFF, 0xFFFFFF}, {9, 0x000000, 0x000000},
        {12, 0xA6773D, 0x763A0A}, {13, 0xFFFFFF, 0xFFFFFF}, {16, 0xFFFFFF, 0xFFFFFF}, {17, 0x000000, 0x000000},
        {52, 0x8080FF, 0x8080FF}, {53, 0x000000, 0x000000}, {54, 0xFFFFFF, 0xFFFFFF}, {55, 0x0000FF, 0x0000FF},
        {56, 0xFFFFFF, 0xFFFFFF}, {57, 0x00A000, 0x00A000},
    };
    // Entries 6, 7, 10, 11, 14, 15, 18 and 19 are in neither table and keep what the caller had,
    // so the scheme should come in zeroed.
    for (const SchemeRow& r : rows) s.entries[r.entry] = dark ? r.dark : r.light;
    // The four ladder groups: column 5, the price column, column 3, the other columns.
    struct Group {
        int32_t data[2], second[2];
    };
    static const Group groups[4] = {
        {{0xE2FBD5, 0x000000}, {0xCDE0C5, 0x090909}},
        {{0xFFFFFF, 0x763A0A}, {0xFFFFFF, 0x763A0A}},
        {{0xD1F6FE, 0x000000}, {0xC0DCE3, 0x090909}},
        {{0xFFFFFF, 0x763A0A}, {0xFFFFFF, 0x763A0A}},
    };
    for (int g = 0; g < 4; ++g) {
        // Eight entries a group: they start at 20, 28, 36 and 44, and the last ends at 51, just
        // before the single entries from 52 on.
        int32_t* e = s.entries + 20 + 8 * g;
        const int d = dark ? 1 : 0;
        e[0] = dark ? 0x763A0A : 0xA6773D;
        e[1] = 0xFFFFFF;
        e[2] = dark ? 0xDDBFBF : 0xBFBFBF;
        e[3] = 0x000000;
        e[4] = groups[g].data[d];
        e[5] = dark ? 0xFFFFFF : 0x000000;
        e[6] = groups[g].second[d];
        e[7] = dark ? 0xFFFFFF : 0x000000;
    }
}

std::string ExePath() {
    char path[1024];
    // readlink adds no closing null, so the string is built from the returned length. A failure
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// A file that cannot be opened gives no lines, the same as an empty one. The carriage return is
// taken off here because the file is read in binary and written with CR LF.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The section of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string* name) {
    // Blanks around and inside the brackets do not count: " [ TapdealDlg ] " names TapdealDlg.
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Trim(t.substr(1, t.size() - 2));
    return true;
}

} // namespace

void InitColorScheme1(TapdealColorScheme& scheme) { Fill(scheme, false); }
void InitColorScheme2(TapdealColorScheme& scheme) { Fill(scheme, true); }

TapdealColorScheme SchemeOfStyle(int style) {
    // Zeroed first, so entries that the fill does not set are 0.
    TapdealColorScheme s{};
    s.entries[0] = style;
    if (style == 2)
        InitColorScheme2(s);
    else
        InitColorScheme1(s);
    return s;
}

int ProfileFile::GetInt(const std::string& section, const std::string& key, int def) const {
    std::string current;
    bool inSection = false;
    for (const std::string& line : Lines(m_path)) {
        std::string name;
        if (SectionOf(line, &name)) {
            inSection = SameText(name, section);
            continue;
        }
        const size_t eq = line.find('=');
        // Lines before the first section, without an equals sign or with another key are passed
        // over. The first line that matches decides, even if its value turns out to be unusable.
        if (!inSection || eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), key)) continue;
        const std::string value = Trim(line.substr(eq + 1));
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        // Only the start of the value has to be a number: "12px" gives 12, "px" gives def. A
        // number beyond the range of int also gives def.
        if (end == value.c_str() || errno || v < INT_MIN || v > INT_MAX) return def;
        return static_cast<int>(v);
    }
    return def;
}

// Copies the lines to a new list, replacing or adding the one key, so comments, blank lines and
// other sections keep their order.
bool ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value) const {
    std::vector<std::string> lines = Lines(m_path);
    std::vector<std::string> out;
    bool inSection = false, sectionSeen = false, written = false;
    for (const std::string& line : lines) {
        std::string name;
        if (SectionOf(line, &name)) {
            // The section ends here without the key, so it is added before the next header. With
            // "[A]", "x=1", "[B]", setting y in A puts "y=..." between "x=1" and "[B]".
            if (inSection && !written) {
                out.push_back(key + "=" + value);
                written = true;
            }
            inSection = SameText(name, section);
            sectionSeen = sectionSeen || inSection;
            out.push_back(line);
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos && SameText(Trim(line.substr(0, eq)), key)) {
            // The first match takes the new value and later duplicates in the section are dropped.
            if (!written) out.push_back(key + "=" + value);
            written = true;
            continue;
        }
        out.push_back(line);
    }
    // Reached when the section is absent or is the last one in the file; in the second case the
    // key simply goes at the end, without a new header.
    if (!written) {
        if (!sectionSeen) out.push_back("[" + section + "]");
        out.push_back(key + "=" + value);
    }
    std::string text;
    for (const std::string& l : out) text += l + "\r\n";
    // Placed beside the target so that the rename stays on one file system and replaces the old
    // file in one step.
    const std::string tmp = m_path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure; the temporary file is then removed and the old settings
    // stay.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), m_path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string GetSettingsFileName() {
    if (!g_settingsForTest.empty()) return g_settingsForTest;
    const std::string exe = ExePath().substr(0, 1023);
    // Also covers a path that could not be read. Callers take the empty name to mean that there is
    // no settings file.
    if (exe.size() <= 3) return std::string();
    return exe + ".INI";
}

void SetSettingsFileForTest(const std::string& path) { g_settingsForTest = path; }

void ReadSettings() {
    ProcessState& s = State();
    const std::string file = GetSettingsFileName();
    // Defaults are set first, so they hold when there is no file name. The style is not checked
    // here; SchemeOfStyle treats any value but 2 as light.
    s.colorStyle = 1;
    s.dlgWidth = s.dlgHeight = 0;
    if (file.empty()) return;
    const ProfileFile ini(file);
    s.colorStyle = ini.GetInt("TapdealDlg", "ColorStyle", 1);
    s.dlgWidth = ini.GetInt("TapdealDlg", "DlgWidth", 0);
    s.dlgHeight = ini.GetInt("TapdealDlg", "DlgHeight", 0);
    // Garbage, negative, huge or half sizes: no size known.
    if (s.dlgWidth <= 0 || s.dlgWidth > 10000 || s.dlgHeight <= 0 || s.dlgHeight > 10000) s.dlgWidth = s.dlgHeight = 0;
}

void WriteSettings() {
    const std::string file = GetSettingsFileName();
    if (file.empty()) return;
    const ProfileFile ini(file);
    ProcessState& s = State();
    // Each call rewrites the file, so keys already stored stay if a later one cannot be written.
    ini.WriteString("TapdealDlg", "ColorStyle", std::to_string(s.colorStyle));
    ini.WriteString("TapdealDlg", "DlgWidth", std::to_string(s.dlgWidth));
    ini.WriteString("TapdealDlg", "DlgHeight", std::to_string(s.dlgHeight));
}

} // namespace tapdeal
