// The business recording and its playback in the built program: a run with the recording on
// writes the day's answers, a later run with the playback on lists that recording and replays it
// in its two windows beside each other.
#include <glob.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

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

}  // namespace

TEST(PlaybackRoad, TheProgramsOwnRecordingPlaysBackInItsTwoWindows) {
    ProgramRun run;
    run.Edit("platform.xml", "<SaveBusinessData>0</SaveBusinessData>", "<SaveBusinessData>1</SaveBusinessData>");
    unsigned long mainWindow = StartAndLogIn(run);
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
    const std::string recorded = Slurp(recording);

    run.Edit("platform.xml", "<SaveBusinessData>1</SaveBusinessData>", "<SaveBusinessData>0</SaveBusinessData>");
    run.Edit("platform.xml", "<PlayBusinessData>0</PlayBusinessData>", "<PlayBusinessData>1</PlayBusinessData>");
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<SaveBusinessData>0</SaveBusinessData>"));
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<PlayBusinessData>1</PlayBusinessData>"));
    ASSERT_TRUE(run.StartTerminal());
    mainWindow = LogInToMainWindow(run);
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
