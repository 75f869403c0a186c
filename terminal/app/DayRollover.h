// The trading day rolled over while the terminal stayed logged in: after the reconnect's login
// the post-login queries run again without a dialog (products and instruments of the new day
// included), then the caller has the new statement confirmed. Runs on the GUI thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <wx/timer.h>

#include "terminal/app/LoginQueries.h"

class IPlatformSingleSvr;

// Whether a login after a reconnect starts a new day for the session: another trading day than
// the one the session has, or a statement not confirmed.
bool IsDayRollover(const std::string& sessionDay, const std::string& loginDay, bool confirmed);

class DayRollover : public wxEvtHandler, private ILoginView {
public:
    // done(true) once every answer is in, done(false) when a query failed or went unanswered.
    DayRollover(IPlatformSingleSvr* svr, bool useComb, std::function<void(bool)> done);
    ~DayRollover() override;
    void Start();
    bool Running() const { return m_timer.IsRunning(); }

private:
    void OnTimer(wxTimerEvent&);
    void End(bool ok);

    void SetStatusText(const std::string& key) override;
    int GetGaugeValue() override { return 0; }
    int GetGaugeRange() override { return 100; }
    void SetGaugeValue(int) override {}
    void PulseGauge() override {}
    void SetPendingFailureText(const std::string&) override {}
    void LoginFailed() override;
    void PostLoginFailed() override;
    void FinishOK() override;
    void LoginFailedWith(const std::string& message) override;
    void LoginUnanswered(const std::string& phaseKey, int seconds) override;
    void LogInAgain(const std::string&) override {}

    ProxyLoginService m_service;
    std::unique_ptr<LoginQuerySequence> m_sequence;
    std::function<void(bool)> m_done;
    wxTimer m_timer;
    bool m_ended = false;
};
