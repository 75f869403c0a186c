// Painting a window at once and through a picture shared with the display, on a real window.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "WxTestSupport.h"
#include "platform/desktop/PaintNow.h"
#include "platform/desktop/SharedPicture.h"

using namespace wxtest;

namespace {

// A window that shows its picture through a SharedPicture on every paint.
class PictureWindow : public wxWindow {
public:
    explicit PictureWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        Bind(wxEVT_PAINT, &PictureWindow::OnPaint, this);
    }
    // Fills the picture (window-sized or larger) with one colour.
    void Fill(const wxSize& size, const wxColour& colour) {
        picture.Create(size.x, size.y, 24);
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
    }
    wxBitmap picture;
    qm::SharedPicture shared;
    int paints = 0;
    bool shownShared = false;

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC paint(this);
        ++paints;
        if (!picture.IsOk()) return;
        wxMemoryDC drawn(picture);
        shownShared = shared.Show(paint, drawn, GetUpdateRegion());
    }
};

class DesktopPaint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "paint", wxDefaultPosition, wxSize(300, 200));
        window = new PictureWindow(frame);
        frame->Show();
        Settle(frame);
    }
    void TearDown() override {
        if (frame) frame->Destroy();
    }
    // Pixels of the rectangle (window coordinates) whose colour is not the one given.
    static int Other(const wxImage& image, const wxRect& r, const wxColour& c) {
        int n = 0;
        for (int y = r.y; y < r.GetBottom() + 1; ++y)
            for (int x = r.x; x < r.GetRight() + 1; ++x)
                n += image.GetRed(x, y) != c.Red() || image.GetGreen(x, y) != c.Green() || image.GetBlue(x, y) != c.Blue();
        return n;
    }
    wxFrame* frame = nullptr;
    PictureWindow* window = nullptr;
};

}  // namespace

// The picture shows through memory shared with the display (X11 with cairo), the whole of it on
// a full repaint, then only the rectangle repainted, then again after the window grew beyond the
// picture made first.
TEST_F(DesktopPaint, SharedPictureShowsTheRepaintedPartsAtTheirPlace) {
    const wxColour blue(20, 40, 200), green(30, 180, 60), red(220, 30, 30);
    window->Fill(window->GetClientSize(), blue);
    window->Refresh();
    window->Update();
    Settle(frame);
    EXPECT_TRUE(window->shownShared);
    const wxSize size = window->GetClientSize();
    wxImage shown = Grab(window);
    EXPECT_EQ(Other(shown, wxRect(size), blue), 0);

    window->Fill(size, green);
    const wxRect part(40, 30, 50, 20);
    window->RefreshRect(part, false);
    window->Update();
    shown = Grab(window);
    EXPECT_EQ(Other(shown, part, green), 0);
    EXPECT_EQ(Other(shown, wxRect(0, 0, size.x, part.y), blue), 0);        // above
    EXPECT_EQ(Other(shown, wxRect(0, part.GetBottom() + 1, size.x, size.y - part.GetBottom() - 1), blue), 0);  // below
    EXPECT_EQ(Other(shown, wxRect(part.GetRight() + 1, part.y, size.x - part.GetRight() - 1, part.height), blue), 0);

    frame->SetClientSize(500, 350);
    window->SetSize(frame->GetClientSize());
    Settle(frame);
    window->Fill(window->GetClientSize(), red);
    window->Refresh();
    window->Update();
    Settle(frame);
    EXPECT_TRUE(window->shownShared);
    shown = Grab(window);
    EXPECT_EQ(Other(shown, wxRect(window->GetClientSize()), red), 0);
    SaveScreenshot(window, "DesktopPaint_SharedPicture");
}

// PaintNow draws what is invalid before it returns, and nothing when nothing is.
TEST_F(DesktopPaint, PaintNowDrawsTheInvalidPartAtOnce) {
    window->Fill(window->GetClientSize(), wxColour(200, 200, 0));
    Settle(frame);
    const int before = window->paints;
    qm::PaintNow(window);
    EXPECT_EQ(window->paints, before);
    window->RefreshRect(wxRect(10, 10, 30, 30), false);
    qm::PaintNow(window);
    EXPECT_EQ(window->paints, before + 1);
    EXPECT_EQ(Other(Grab(window), wxRect(10, 10, 30, 30), wxColour(200, 200, 0)), 0);
}
