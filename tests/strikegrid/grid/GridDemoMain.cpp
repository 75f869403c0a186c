// griddemo [--front tcp://host:port] [--instruments a,b,c] [--flow folder] [--print file.ps]
// Without --front: the 200 x 20 table. With it: the instruments (by default the first group of
// InstrumentGroup.xml beside the program) with a ctpfront's live quotes.
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

#include "GridDemo.h"

class GridDemoApp : public wxApp {
public:
    bool OnInit() override
    {
        std::string front, print, flow = wxFileName::GetTempDir().utf8_string();
        std::vector<std::string> ids;
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string key = argv[i].utf8_string(), value = argv[i + 1].utf8_string();
            if (key == "--front") front = value;
            else if (key == "--print") print = value;
            else if (key == "--flow") flow = value;
            else if (key == "--instruments") {
                wxStringTokenizer tok(value, ",");
                while (tok.HasMoreTokens()) ids.push_back(tok.GetNextToken().utf8_string());
            }
        }
        if (!front.empty() && ids.empty()) {
            const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
            ids = FirstGroupInstruments(exe.GetPath().utf8_string() + "/InstrumentGroup.xml");
        }
        auto* frame = new GridDemoFrame(front.empty() ? std::vector<std::string>{} : ids);
        if (!print.empty()) {
            // Prints the table to a PostScript file and ends.
            const int pages = PrintGridToPostScript(frame->Grid(), wxString::FromUTF8(print));
            if (pages > 0)
                std::fprintf(stderr, "griddemo: printed %d pages to %s\n", pages, print.c_str());
            else
                std::fprintf(stderr, "griddemo: cannot print to %s\n", print.c_str());
            frame->Destroy();
            m_exitCode = pages > 0 ? 0 : 1;
            return true;
        }
        frame->Show();
        frame->Grid()->SetFocus();
        frame->Grid()->SetFocusCell(2, 1);
        if (!front.empty() && !frame->StartFeed(front, flow)) {
            std::fprintf(stderr, "griddemo: no instruments to show\n");
            return false;
        }
        std::fprintf(stderr, "griddemo: shown with %d rows\n", frame->Grid()->GetRowCount());
        return true;
    }
    // After printing there is no window to run.
    int OnRun() override { return m_exitCode >= 0 ? m_exitCode : wxApp::OnRun(); }

private:
    int m_exitCode = -1;
};

wxIMPLEMENT_APP(GridDemoApp);
