// Faults planted for the sanitizer builds. The fault named on the command line runs in the first
// paint handler of a window, as the program's own code runs, so that its stacks pass through the
// frames of wxWidgets, GTK, GDK, GObject and GLib that the suppressions could match; "none"
// paints without a fault. Built and run by PlantedFaults.sh with the flags of the build.
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile int g_sink = 0;
int g_counter = 0;  // shared by two threads without a lock
void* volatile g_kept = nullptr;

struct Shape {
    virtual ~Shape() = default;
    virtual int Corners() const { return 0; }
};
struct Square : Shape {
    int Corners() const override { return 4; }
    int side = 2;
};

__attribute__((noinline)) void UseAfterFree() {
    int* volatile values = new int[4]{1, 2, 3, 4};
    delete[] values;
    g_sink = values[2];
}

__attribute__((noinline)) void SignedOverflow(int start) {
    int total = start;
    total += INT_MAX;
    g_sink = total;
}

__attribute__((noinline)) void Leak() {
    g_kept = new char[48];
    std::memset(g_kept, 1, 48);
    g_kept = nullptr;
}

// The bad downcast is the fault; the compiler sees it too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
__attribute__((noinline)) void BadDowncast() {
    Shape* shape = new Shape;
    g_sink = static_cast<Square*>(shape)->side;
    delete shape;
}
#pragma GCC diagnostic pop

__attribute__((noinline)) void Race() {
    std::thread other([] { ++g_counter; });
    ++g_counter;
    other.join();
}

class PlantedApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        m_fault = argv[1].ToStdString();
        m_frame = new wxFrame(nullptr, wxID_ANY, "planted", wxDefaultPosition, wxSize(200, 150));
        wxPanel* panel = new wxPanel(m_frame);
        panel->Bind(wxEVT_PAINT, &PlantedApp::OnPaint, this);
        m_frame->Show();
        // A display that never draws ends the run with a status of its own.
        m_timeout.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::fprintf(stderr, "no paint event\n");
            std::exit(3);
        });
        m_timeout.StartOnce(60000);
        return true;
    }

private:
    void OnPaint(wxPaintEvent& event) {
        wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
        if (m_done) return;
        m_done = true;
        m_timeout.Stop();
        if (m_fault == "use-after-free") UseAfterFree();
        else if (m_fault == "signed-overflow") SignedOverflow(static_cast<int>(m_fault.size()));
        else if (m_fault == "leak") Leak();
        else if (m_fault == "bad-downcast") BadDowncast();
        else if (m_fault == "race") Race();
        else if (m_fault != "none") {
            std::fprintf(stderr, "unknown fault %s\n", m_fault.c_str());
            std::exit(2);
        }
        m_frame->Destroy();
    }

    std::string m_fault;
    wxFrame* m_frame = nullptr;
    wxTimer m_timeout;
    bool m_done = false;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(PlantedApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
