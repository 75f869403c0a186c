#include "terminal/app/DayRollover.h"

#include "terminal/app/MainFrameInternal.h"

using mainframe::ShellLog;

bool IsDayRollover(const std::string& sessionDay, const std::string& loginDay, bool confirmed) {
    if (!confirmed) return true;
    return !sessionDay.empty() && !loginDay.empty() && sessionDay != loginDay;
}

DayRollover::DayRollover(IPlatformSingleSvr* svr, bool useComb, std::function<void(bool)> done)
    : m_service(svr), m_done(std::move(done)), m_timer(this) {
    m_sequence.reset(new LoginQuerySequence(svr ? &m_service : nullptr, this, useComb));
    m_sequence->QueryReferenceDataAnew();
    Bind(wxEVT_TIMER, &DayRollover::OnTimer, this);
}

// Destroyed while running only with the main window, when the service may be gone already: the
// answers that still come find no active sequence.
DayRollover::~DayRollover() { m_timer.Stop(); }

void DayRollover::Start() {
    ShellLog("day rollover: the post-login queries run again");
    m_sequence->BeginAttempt();
    m_timer.Start(100);
}

void DayRollover::OnTimer(wxTimerEvent&) {
    if (!m_ended) m_sequence->OnTimer();
}

void DayRollover::End(bool ok) {
    if (m_ended) return;
    m_ended = true;
    m_timer.Stop();
    if (!ok) {
        m_sequence->UnsubscribeAll();
        m_sequence->ClearStarted();
    }
    // The owner may delete this object from the callback: nothing of it is used afterwards.
    std::function<void(bool)> done = m_done;
    if (done) done(ok);
}

void DayRollover::SetStatusText(const std::string& key) {
    if (!key.empty()) ShellLog("day rollover: " + key);
}

void DayRollover::LoginFailed() {
    ShellLog("day rollover: a query of the new day failed");
    End(false);
}

void DayRollover::PostLoginFailed() {
    CallAfter([this] { LoginFailed(); });
}

void DayRollover::FinishOK() { End(true); }

void DayRollover::LoginFailedWith(const std::string& message) {
    ShellLog("day rollover: " + message);
    End(false);
}

void DayRollover::LoginUnanswered(const std::string& phaseKey, int seconds) {
    ShellLog("day rollover: " + phaseKey + " unanswered for " + std::to_string(seconds) + " s");
    End(false);
}
