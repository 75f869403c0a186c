// Reading the lists of the main window as they show: a list exported through its own menu and
// the export read back cell by cell.
#pragma once
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "terminal/util/gui/GbkText.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

// Places in the default layout with the main window at 0,0 in 1280 x 1000: the trade list's tab
// and a point inside the lower left lists.
inline const wxPoint kTradesTab(109, 545);
inline const wxPoint kListInside(200, 700);

// The exported lines (UTF-8), each split into its cells; a quoted cell may hold commas.
inline std::vector<std::vector<std::string>> ReadExportLines(const std::string& gbk)
{
    const std::string text = wxString(qm::GbkToWx(gbk)).utf8_string();
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        lines.push_back(cells);
    }
    return lines;
}

// The exported list: its rows, each cell by heading (UTF-8).
inline std::vector<std::map<std::string, std::string>> ReadExport(const std::string& gbk)
{
    const std::vector<std::vector<std::string>> lines = ReadExportLines(gbk);
    std::vector<std::map<std::string, std::string>> rows;
    for (size_t r = 1; r < lines.size(); ++r) {
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < lines[0].size() && c < lines[r].size(); ++c) row[lines[0][c]] = lines[r][c];
        rows.push_back(row);
    }
    return rows;
}

// Exports the list under the screen point through its menu (export as the entry'th) into the
// run's folder under the name; the file's text, "" when it did not come.
inline std::string ExportList(ProgramRun& run, const wxPoint& inList, const std::string& name, int entry = 2)
{
    using namespace std::chrono_literals;
    RowMenuEntry(inList, entry);
    if (!AnswerSaveAs(run.Dir() + "/" + name, run.Dir())) return std::string();
    std::string text;
    xdrive::WaitUntil([&] { return !(text = run.Read(name)).empty(); }, 30s);
    return text;
}
