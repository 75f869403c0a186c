// The business recording and its playback in the built program: a run with the recording on
// writes the day's answers, a later run with the playback on lists that recording and replays it
// in its two windows beside each other.
#include <glob.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "tests/ToolkitComplaints.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// The recording in the user's private folder beside the program ("" while there is none).
std::string Recording(const ProgramRun& run) {
    glob_t found;
    std::string path;
    if (glob((run.Dir() + "/quillmarsh-*/businessdata.rec").c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

// Pixels of the rectangle that are text on the white box (the small face draws grey, not black).
long PlaybackTextPixels(const wxRect& rect) {
    const wxImage img = xdrive::GrabScreen(rect);
    long n = 0;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 384) ++n;
    return n;
}

// Share of the rectangle's pixels in the blue of a selection.
double SelectionShare(const wxRect& rect) {
    const wxImage img = xdrive::GrabScreen(rect);
    long n = 0;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetBlue(x, y) > 180 && img.GetBlue(x, y) > img.GetRed(x, y) + 100) ++n;
    return img.IsOk() ? static_cast<double>(n) / (img.GetWidth() * img.GetHeight()) : 0;
}

// Runs the program once with the recording on, logged in until the day's answers are recorded.
void RecordADay(ProgramRun& run) {
    run.Edit("platform.xml", "<SaveBusinessData>0</SaveBusinessData>", "<SaveBusinessData>1</SaveBusinessData>");
    const unsigned long mainWindow = StartAndLogIn(run);
    ASSERT_NE(0u, mainWindow) << xdrive::MappedTitles() << run.Stderr();
    // The initial queries end with the position details; the recording holds them once the
    // main window shows its data.
    std::string recording;
    ASSERT_TRUE(xdrive::WaitUntil([&] {
        recording = Recording(run);
        return !recording.empty() && Slurp(recording).size() > 20000;
    }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    run.Edit("platform.xml", "<SaveBusinessData>1</SaveBusinessData>", "<SaveBusinessData>0</SaveBusinessData>");
}

// Keeps the recording's first entries (head of 28 bytes with the package's length at 16, the
// package, the 32-byte account); false when it holds fewer.
bool KeepFirstEntries(const std::string& path, int entries) {
    const std::string all = Slurp(path);
    size_t at = 0;
    for (int i = 0; i < entries; ++i) {
        int32_t len = 0;
        if (at + 28 > all.size()) return false;
        std::memcpy(&len, all.data() + at + 16, sizeof len);
        at += 28 + static_cast<size_t>(len) + 32;
        if (at > all.size()) return false;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << all.substr(0, at);
    return Slurp(path).size() == at;
}

}  // namespace

TEST(PlaybackRoad, TheProgramsOwnRecordingPlaysBackInItsTwoWindows) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(RecordADay(run));
    const std::string recording = Recording(run);
    const std::string recorded = Slurp(recording);

    run.Edit("platform.xml", "<PlayBusinessData>0</PlayBusinessData>", "<PlayBusinessData>1</PlayBusinessData>");
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<SaveBusinessData>0</SaveBusinessData>"));
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<PlayBusinessData>1</PlayBusinessData>"));
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long mainWindow = LogInToMainWindow(run);
    ASSERT_NE(0u, mainWindow) << xdrive::MappedTitles() << run.Stderr();

    const wxRect original = xdrive::WaitForWindow("OriPackage", 60s);
    const wxRect played = xdrive::WaitForWindow("PlaybackPackage", 60s);
    ASSERT_FALSE(original.IsEmpty()) << xdrive::MappedTitles();
    ASSERT_FALSE(played.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_EQ(wxRect(10, 100, 500, 100), original);
    EXPECT_EQ(wxRect(510, 100, 500, 100), played);
    // Both show lines: the listing at once, the replay from 3 s after the initial query.
    const wxRect originalText(original.x + 10, original.y + 10, original.width - 40, 40);
    const wxRect playedText(played.x + 10, played.y + 10, played.width - 40, 40);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return PlaybackTextPixels(originalText) > 200; }, 60s));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return PlaybackTextPixels(playedText) > 200; }, 60s));
    xdrive::WaitScreenStable(original, 300ms, 20s);
    xdrive::Screenshot(original, "PlaybackRoad_OriPackage");
    xdrive::Screenshot(played, "PlaybackRoad_PlaybackPackage");
    // The playback does not record over what it plays.
    EXPECT_EQ(recorded, Slurp(recording));

    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// Recording and playback on together in a fresh copy: the first write moves nothing aside, the
// live answers reach the stores only through the replay of this run's own recording, and the
// login still completes.
TEST(PlaybackRoad, WithTheRecordingOnTooTheLoginCompletesThroughItsOwnReplay) {
    ProgramRun run;
    run.Edit("platform.xml", "<SaveBusinessData>0</SaveBusinessData>", "<SaveBusinessData>1</SaveBusinessData>");
    run.Edit("platform.xml", "<PlayBusinessData>0</PlayBusinessData>", "<PlayBusinessData>1</PlayBusinessData>");
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<SaveBusinessData>1</SaveBusinessData>"));
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<PlayBusinessData>1</PlayBusinessData>"));
    const unsigned long mainWindow = StartAndLogIn(run);
    ASSERT_NE(0u, mainWindow) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_FALSE(xdrive::WaitForWindow("PlaybackPackage", 60s).IsEmpty()) << xdrive::MappedTitles();
    EXPECT_FALSE(Recording(run).empty());

    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// Under a window manager the login's answers come only through the replay, so the playback
// windows show beside the modal login dialog: their close box, clicks and keys reach them there,
// and the toolkit writes nothing to standard error. The recording is cut after its first answers:
// the login never ends, its dialog stays up (with its error box, left unanswered, at the end of
// its wait) whatever time the steps take.
TEST(PlaybackRoad, UnderAWindowManagerTheWindowsTakeTheirInputBesideTheLoginDialog) {
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(RecordADay(run));
    ASSERT_TRUE(KeepFirstEntries(Recording(run), 40));
    run.Edit("platform.xml", "<PlayBusinessData>0</PlayBusinessData>", "<PlayBusinessData>1</PlayBusinessData>");
    run.SetModalAnswers("show");
    WindowManager wm(run.Dir() + "/metacity.err");
    ASSERT_TRUE(wm.WaitRunning(30s)) << Slurp(run.Dir() + "/metacity.err");
    ASSERT_TRUE(run.StartTerminal());

    unsigned long login = 0;
    const wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 60s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::FindWindowRect(kLoginTitle, &login);
    xdrive::WaitScreenStable(dlg, 500ms, 20s);
    xdrive::Focus(login);
    xdrive::Click(dlg.GetTopLeft() + kPassword);
    xdrive::Type("qm888888");
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Click(dlg.GetTopLeft() + kLoginButton);

    unsigned long played = 0, original = 0;
    ASSERT_FALSE(xdrive::WaitForWindow("PlaybackPackage", 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_FALSE(xdrive::WaitForWindow("OriPackage", 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::FindWindowRect("PlaybackPackage", &played);
    xdrive::FindWindowRect("OriPackage", &original);
    // The login dialog still waits for its answers from the replay.
    ASSERT_TRUE(xdrive::IsMapped(login));
    // The windows keep their place and outer size, the title bar within it.
    const wxRect playedFrame = xdrive::FrameRect(played), originalFrame = xdrive::FrameRect(original);
    EXPECT_EQ(wxRect(510, 100, 500, 100), playedFrame);
    EXPECT_EQ(wxRect(10, 100, 500, 100), originalFrame);
    const wxRect playedClient = xdrive::FindWindowRect("PlaybackPackage");
    xdrive::WaitScreenStable(playedFrame, 300ms, 20s);
    xdrive::Screenshot(playedFrame, "PlaybackRoad_UnderAWindowManager_PlaybackPackage");
    xdrive::Screenshot(originalFrame, "PlaybackRoad_UnderAWindowManager_OriPackage");

    // A click into the listing's box and Ctrl+A select its text (the listing is written once),
    // while the login dialog is still up.
    const wxRect listed = xdrive::FindWindowRect("OriPackage");
    const wxRect box(listed.x + 8, listed.y + 4, listed.width - 40, 10);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return PlaybackTextPixels(box) > 50; }, 60s));
    xdrive::Click(box.GetTopLeft() + wxPoint(20, 4));
    // Again while the selection does not show: a key may come before the click's focus.
    auto pressed = std::chrono::steady_clock::now() - 1h;
    xdrive::WaitUntil([&] {
        if (SelectionShare(box) > 0.2) return true;
        if (std::chrono::steady_clock::now() - pressed > 3s) {
            xdrive::KeyWith('A', wxMOD_CONTROL);
            pressed = std::chrono::steady_clock::now();
        }
        return false;
    }, 60s);
    EXPECT_GT(SelectionShare(box), 0.2);
    EXPECT_TRUE(xdrive::IsMapped(login));
    xdrive::Screenshot(originalFrame, "PlaybackRoad_UnderAWindowManager_Selected");

    // The close box, at the right end of the title bar, closes the replay's window while the
    // login dialog is still up.
    xdrive::WatchUnmap(played);
    const int title = playedClient.y - playedFrame.y;
    xdrive::Click(wxPoint(playedFrame.GetRight() - title / 2 - 2, playedFrame.y + title / 2));
    bool closed = false;
    xdrive::WaitUntil([&] { return closed = xdrive::UnmappedSinceWatch(played); }, 60s);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(xdrive::IsMapped(login));

    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
}
