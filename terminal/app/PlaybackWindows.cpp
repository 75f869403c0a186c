#include "terminal/app/PlaybackWindows.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "terminal/datacenter/BusinessRecorder.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/PopMsgWin.h"

namespace {

// A listing is appended in parts of about this many characters: one append per line would
// copy the whole text box for every line.
const size_t kPlaybackListingPart = 65536;

PopMsgWinParam PlaybackWindowParam(const char* title, int32_t x) {
    PopMsgWinParam p;
    p.X = x;
    p.Width = 500;
    p.Height = 100;
    p.TextLimit = 0xA0000;
    std::strncpy(p.Title, title, sizeof p.Title - 1);
    return p;
}

// Appends a text with its line end and without the window's time prefix.
void AppendPlaybackText(CPopMsgWin& win, const std::string& gbk) { win.ShowMsgEx(false, true, false, true, qm::GbkToWx(gbk)); }

// Appends lines, each after the prefix, in parts of about kPlaybackListingPart characters.
void AppendPlaybackLines(CPopMsgWin& win, const std::vector<std::string>& lines, const std::string& prefix) {
    std::string part;
    for (const std::string& line : lines) {
        if (!part.empty()) part += "\r\n";
        part += prefix;
        part += line;
        if (part.size() >= kPlaybackListingPart) {
            AppendPlaybackText(win, part);
            part.clear();
        }
    }
    if (!part.empty()) AppendPlaybackText(win, part);
}

class PopPlaybackWindows : public IPlaybackWindows {
public:
    PopPlaybackWindows()
        : m_Original(new CPopMsgWin(PlaybackWindowParam("OriPackage", 10))),
          m_Playback(new CPopMsgWin(PlaybackWindowParam("PlaybackPackage", 510))) {}
    ~PopPlaybackWindows() override {
        // Only when nobody let go of them in time (ReleasePlaybackWindows): after the toolkit has
        // ended, its windows are gone with it.
        if (!wxTheApp) {
            m_Original.release();
            m_Playback.release();
        }
    }

    bool IsReady() const override { return m_Original->IsReady() && m_Playback->IsReady(); }

    bool IsGone() const override { return m_Original->IsGone() || m_Playback->IsGone(); }

    // The listing without time; a replayed line after the time it reached the window, as the
    // window's own texts have it.
    void ShowOriginal(const std::vector<std::string>& lines) override {
        AppendPlaybackLines(*m_Original, lines, std::string());
    }
    void ShowPlayback(const std::vector<std::string>& lines) override {
        AppendPlaybackLines(*m_Playback, lines, PopMsgTimePrefix().ToStdString());
    }

private:
    std::unique_ptr<CPopMsgWin> m_Original;
    std::unique_ptr<CPopMsgWin> m_Playback;
};

}  // namespace

void RegisterPlaybackWindows() {
    SetPlaybackWindowsFactory([]() -> std::unique_ptr<IPlaybackWindows> {
        return std::unique_ptr<IPlaybackWindows>(new PopPlaybackWindows);
    });
}

void ReleasePlaybackWindows() {
    SetPlaybackWindowsFactory(nullptr);
    CBusinessRecorder::GetInstance().DropPlaybackWindows();
}
