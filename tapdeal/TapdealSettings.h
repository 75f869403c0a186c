// Tapdeal's settings file (the program's path followed by ".INI", section "TapdealDlg") and its
// two colour schemes (entry 0 the style, entries 1 to 57 colours 0x00BBGGRR).
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tapdeal {

struct TapdealColorScheme {
    int32_t entries[58];
};

void InitColorScheme1(TapdealColorScheme& scheme);
void InitColorScheme2(TapdealColorScheme& scheme);
// The scheme of a style (the light one for any style but 2), entry 0 set to the style.
TapdealColorScheme SchemeOfStyle(int style);

// The executable's full path plus ".INI"; empty when the path has 3 characters or fewer.
std::string GetSettingsFileName();
// Tests: the settings file used instead (empty: the program's own).
void SetSettingsFileForTest(const std::string& path);
// The three keys into the process-wide style, width and height (defaults 1, 0, 0).
void ReadSettings();
void WriteSettings();

// A private-profile file: "[section]" lines and "key=value" lines, CR LF on write.
class ProfileFile {
public:
    explicit ProfileFile(const std::string& path) : m_path(path) {}
    // The integer of the key; def when the file, the section or the key is missing or the value
    // is no number.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // Rewrites the file with the key set, other sections and keys kept; false when not written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) const;

private:
    std::string m_path;
};

} // namespace tapdeal
