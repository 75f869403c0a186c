// The playback's two windows in the terminal's own form: a recording written by a data center
// is replayed by another, which lists it in "OriPackage" and shows what it replays in
// "PlaybackPackage", pausing after a query's last answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "platform/win/Clock.h"
#include "terminal/app/PlaybackWindows.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/datacenter/BusinessRecorder.h"
#include "terminal/datacenter/DataCenter.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PackageArrival.h"
#include "terminal/util/PackageCache.h"
#include "tests/datacenter/PlaybackLines.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

wxTopLevelWindow* ShownWindow(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && !w->IsBeingDeleted() && static_cast<wxTopLevelWindow*>(w)->GetTitle() == title)
            return static_cast<wxTopLevelWindow*>(w);
    return nullptr;
}

wxTextCtrl* TextBox(wxTopLevelWindow* w) { return w ? dynamic_cast<wxTextCtrl*>(w->FindWindow(10001)) : nullptr; }

// The box's lines, without their line ends.
std::vector<std::string> Lines(wxTextCtrl* box) {
    std::vector<std::string> out;
    if (!box) return out;
    wxString text = box->GetValue();
    text.Replace("\r", "");
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        if (!line.empty()) out.push_back(line.ToStdString());
    return out;
}

// The lines of the "PlaybackPackage" box without the time ("hh:mm:ss.mmm ") each reached the
// window; a line without it is marked.
std::vector<std::string> Untimed(const std::vector<std::string>& lines) {
    static const std::regex timePrefix("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} ");
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(std::regex_search(line, timePrefix) ? line.substr(13) : "(no time) " + line);
    return out;
}

// A published package of the id whose last-answer flag is set as asked.
std::vector<char> Package(int32_t bid, bool last) {
    const int32_t size = GetBusinessPackageSize(bid);
    std::vector<char> p(static_cast<size_t>(size), 0);
    InitBusinessHead(p.data(), bid, size);
    p[16] = last ? 1 : 0;
    return p;
}

const int64_t kRecordedMs = 1767225600000LL;

std::string Line(int n, int32_t bid, const std::string& account) {
    return qmtest::PlaybackLine(n, kRecordedMs / 1000, bid, account);
}

}  // namespace

TEST(PlaybackWindows, RecordingListedAndReplayedWithAPauseAfterEachQuery) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    char tmpl[] = "/tmp/qm_playwin_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    {
        qm::ScopedProgramDir programDir(dir);
        qm::ManualClock clock(1000000, kRecordedMs);
        qm::ScopedClock useClock(clock);

        // A data center records what it takes out of its cache.
        {
            CPackageCache cache(1 << 16, 1);
            CDataCenter recording(&cache, 0);
            recording.SetSaveBusinessData(true);
            recording.SetAccount("8001");
            for (const auto& p : {Package(BID_RtnOrder, false), Package(BID_RspQryOrder, false),
                                  Package(BID_RspQryOrder, true), Package(BID_RspQryTrade, true),
                                  Package(BID_RtnTrade, false)}) {
                ASSERT_TRUE(PublishPackage(&cache, p.data()));
                ASSERT_TRUE(recording.ProcessOnePackage());
            }
        }

        RegisterPlaybackWindows();
        CPackageCache cache(1 << 16, 1);
        CDataCenter playing(&cache, 0);
        playing.SetPlayBusinessData(true);
        playing.SetAccount("8001");
        ASSERT_EQ(playing.Start(), 0);
        playing.NotifyInitQryStart();

        // The thread notes the start of the initial query on its next pass: the clock moves on
        // until the playback has begun (its windows come), then no more.
        wxTopLevelWindow *original = nullptr, *played = nullptr;
        ASSERT_TRUE(wxtest::WaitFor([&] {
            original = ShownWindow("OriPackage");
            played = ShownWindow("PlaybackPackage");
            if (!original && !played) {
                clock.Advance(CDataCenter::kPlaybackDelayMs);
                PackageArrival::Notify(&cache);
            }
            return Lines(TextBox(played)).size() == 3 && Lines(TextBox(original)).size() == 5;
        }, 20000));
        EXPECT_EQ(wxRect(10, 100, 500, 100), original->GetRect());
        EXPECT_EQ(wxRect(510, 100, 500, 100), played->GetRect());
        const std::vector<std::string> listing = {
            Line(0, BID_RtnOrder, "@8001"),   Line(1, BID_RspQryOrder, "@8001"), Line(2, BID_RspQryOrder, "@8001"),
            Line(3, BID_RspQryTrade, "@8001"), Line(4, BID_RtnTrade, "@8001"),
        };
        EXPECT_EQ(listing, Lines(TextBox(original)));
        // The order query's last answer: the trade answer waits for the pause.
        std::vector<std::string> replayed = {Line(0, BID_RtnOrder, "8001"), Line(1, BID_RspQryOrder, "8001"),
                                             Line(2, BID_RspQryOrder, "8001")};
        EXPECT_EQ(replayed, Untimed(Lines(TextBox(played))));

        // A click into the box and a typed key leave the text as it is; Ctrl+End, typed after
        // the key, moves to the end.
        wxTextCtrl* box = TextBox(played);
        ASSERT_TRUE(wxtest::MovePointerTo(box->GetScreenRect().GetPosition() + wxPoint(40, 8)));
        wxUIActionSimulator sim;
        sim.MouseClick();
        ASSERT_TRUE(wxtest::WaitFor([&] { return box->HasFocus() && box->GetInsertionPoint() < box->GetLastPosition(); }));
        sim.Char('x');
        sim.Char(WXK_END, wxMOD_CONTROL);
        EXPECT_TRUE(wxtest::WaitFor([&] { return box->GetInsertionPoint() == box->GetLastPosition(); }));
        EXPECT_EQ(replayed, Untimed(Lines(box)));

        clock.Advance(CBusinessPlayback::kQueryEndPauseMs);
        PackageArrival::Notify(&cache);
        replayed.push_back(Line(3, BID_RspQryTrade, "8001"));
        ASSERT_TRUE(wxtest::WaitFor([&] { return Lines(box).size() == 4; }, 10000));
        EXPECT_EQ(replayed, Untimed(Lines(box)));

        wxtest::Settle(original);
        wxtest::SaveScreenshot(original, "PlaybackWindows_OriPackage");

        // A window destroyed during the pause: the next step makes both again, side by side as
        // before; the recording is listed once only, so "OriPackage" stays empty.
        wxWindow* gone = played;
        gone->Destroy();
        ASSERT_TRUE(wxtest::WaitFor([&] { return !wxTopLevelWindows.Find(gone); }));
        clock.Advance(CBusinessPlayback::kQueryEndPauseMs);
        PackageArrival::Notify(&cache);
        ASSERT_TRUE(wxtest::WaitFor([&] {
            played = ShownWindow("PlaybackPackage");
            return played && Lines(TextBox(played)).size() == 1;
        }, 10000));
        original = ShownWindow("OriPackage");
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(wxRect(10, 100, 500, 100), original->GetRect());
        EXPECT_EQ(wxRect(510, 100, 500, 100), played->GetRect());
        EXPECT_EQ(std::vector<std::string>{Line(4, BID_RtnTrade, "8001")}, Untimed(Lines(TextBox(played))));
        EXPECT_TRUE(Lines(TextBox(original)).empty());

        wxtest::Settle(played);
        wxtest::SaveScreenshot(played, "PlaybackWindows_PlaybackPackage");
        // Let go of while the toolkit runs, the windows go with their objects.
        playing.Stop();
        ReleasePlaybackWindows();
        EXPECT_TRUE(wxtest::WaitFor([&] {
            return !wxTopLevelWindows.Find(original) && !wxTopLevelWindows.Find(played);
        }));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
