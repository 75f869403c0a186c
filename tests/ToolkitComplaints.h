// The lines of a program's standard error in which GTK, GLib, GDK or Pango complain: criticals,
// warnings, assertions, a widget given less than the toolkit's least size; and pixman's reports
// of a bad region (a rectangle of negative width or height given to the toolkit).
#pragma once
#include <sstream>
#include <string>

namespace qmtest {

inline std::string ToolkitComplaints(const std::string& text) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const bool toolkit = line.find("Gtk-") != std::string::npos || line.find("GLib") != std::string::npos ||
                             line.find("Gdk-") != std::string::npos || line.find("Pango-") != std::string::npos;
        if ((toolkit && (line.find("CRITICAL") != std::string::npos || line.find("WARNING") != std::string::npos)) ||
            line.find("assertion") != std::string::npos || line.find("smaller than min-size") != std::string::npos ||
            line.find("*** BUG ***") != std::string::npos || line.find("Invalid rectangle") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

} // namespace qmtest
