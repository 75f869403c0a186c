/*
 * Builds position records, stands in for the trading service and its registry, and records what a
 * positions view hands to its top window. Tests fill the fake service's vectors and sequence
 * numbers; its getters filter and copy them, while requests are only logged and never answered.
 * The per-instrument getters compare the caller's sequence number with the fake's, so a test that
 * edits the data must also change the number for the edit to be seen. The frame turns incoming
 * events into a list of hand-overs in order of arrival.
 */
#include "PositionTestSupport.h"

#include <cstring>

#include <wx/app.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "tests/widgets/WxTestSupport.h"

namespace positiontest {

namespace {
// Zero fills the field and copies at most N - 1 bytes, so the result is always terminated. With N
// = 4, "SHFE" becomes "SHF".
template <size_t N>
void Put(char (&dst)[N], const std::string& s)
{
    std::memset(dst, 0, N);
    std::memcpy(dst, s.data(), std::min(s.size(), N - 1));
}
// Reads no further than n bytes, so a field filled to its last byte without a terminator is
// handled too.
std::string Text(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }
} // namespace

// The whole volume counts as opened today: 3 lots give TodayPosition 3 and YdPositionRemain 0. A
// test that needs older lots must change both fields. Fields not set here keep what the struct's
// construction gives them.
PlatformStru_Position Position(const std::string& account, const std::string& instrument, char direction, int volume,
                               int recordId, int updateSeq)
{
    PlatformStru_Position p;
    Put(p.Account, account);
    Put(p.InvestorID, account);
    Put(p.InstrumentID, instrument);
    Put(p.ExchangeID, "SHFE");
    p.PosiDirection = direction;
    p.HedgeFlag = '1';
    p.Position = volume;
    p.TodayPosition = volume;
    p.YdPositionRemain = 0;
    p.PriceTick = 1;
    p.RecordID = recordId;
    p.UpdateSeq = updateSeq;
    return p;
}

// Direction '0' is a buy, the trade that opens a long position. Position records code the same
// side as '2', so the two characters must not be compared directly.
PlatformStru_PositionDetail Detail(const std::string& account, const std::string& instrument, const std::string& tradeId,
                                   int volume, int recordId, int updateSeq)
{
    PlatformStru_PositionDetail d;
    Put(d.Account, account);
    Put(d.InvestorID, account);
    Put(d.InstrumentID, instrument);
    Put(d.TradeID, tradeId);
    Put(d.OpenDate, "20261212");
    Put(d.ExchangeID, "SHFE");
    d.Direction = '0';
    d.HedgeFlag = '1';
    d.TradeType = '0';
    d.Volume = volume;
    d.OpenPrice = 3100;
    d.PriceTick = 1;
    d.RecordID = recordId;
    d.UpdateSeq = updateSeq;
    return d;
}

// One bluish pixel is enough: (0, 120, 215) counts, while white fails on its red value of 255. The
// window is grabbed again until the wait gives up, so a late repaint is tolerated.
bool RadioDrawnChecked(wxWindow* radio)
{
    return wxtest::WaitFor([&] {
        const wxImage image = wxtest::Grab(radio);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 120) return true;
        return false;
    });
}

// Entries with volume 0 are left out, so a test can close a position by setting its volume to 0
// and leaving it in the vector.
int FakePositionService::GetPositions(std::vector<PlatformStru_Position>& out)
{
    out.clear();
    for (const auto& p : positions)
        if (p.Position > 0) out.push_back(p);
    return (int)out.size();
}

int FakePositionService::GetPositionCombs(std::vector<PlatformStru_Position>& out)
{
    out.clear();
    for (const auto& p : combs)
        if (p.Position > 0) out.push_back(p);
    return (int)out.size();
}

// seq goes in as the caller's last known number and comes out as the current one. With seq 4 and
// positionSeq 5 the call fills both containers, sets seq to 5 and returns 0; repeated, it returns
// 1 with both empty. The query is logged in either case.
int FakePositionService::GetPositionKeysOfInstrument(const std::string& id, std::set<PositionKey>& keys,
                                                     std::vector<PlatformStru_Position>& out, int& seq)
{
    keyQueries.push_back(id);
    keys.clear();
    out.clear();
    if (seq == positionSeq) return 1;
    for (const auto& p : positions)
        if (Text(p.InstrumentID, sizeof p.InstrumentID) == id && p.Position > 0) {
            out.push_back(p);
            keys.insert(PositionKey(p));
        }
    // Adds a key that has no matching record in out, so a test can see how the caller copes with a
    // key without data.
    if (extraKey) keys.insert(PositionKey("x", id.c_str(), '2', '9'));
    seq = positionSeq;
    return 0;
}

// Always delivers the full list and hands out the current number; unlike the per-instrument call,
// it has no shortcut for unchanged data.
int FakePositionService::GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq)
{
    out.clear();
    for (const auto& d : details)
        if (d.Volume > 0) out.push_back(d);
    seq = detailSeq;
    return (int)out.size();
}

// Follows the same protocol as GetPositionKeysOfInstrument, but against detailSeq, so positions
// and details can change independently.
int FakePositionService::GetPositionDetailsOfInstrument(const std::string& id, std::set<PositionDetailKey>& keys,
                                                        std::vector<PlatformStru_PositionDetail>& out, int& seq)
{
    detailQueries.push_back(id);
    keys.clear();
    out.clear();
    if (seq == detailSeq) return 1;
    for (const auto& d : details)
        if (Text(d.InstrumentID, sizeof d.InstrumentID) == id && d.Volume > 0) {
            out.push_back(d);
            keys.insert(PositionDetailKey(d));
        }
    seq = detailSeq;
    return 0;
}

// Details with volume 0 still contribute their instrument here, unlike in GetPositionDetails. The
// set merges duplicates.
void FakePositionService::GetPositionDetailInstruments(std::set<std::string>& out)
{
    out.clear();
    for (const auto& d : details) out.insert(Text(d.InstrumentID, sizeof d.InstrumentID));
}

int FakePositionService::SetRateReqMode(int mode)
{
    rateModes.push_back(mode);
    return 0;
}

int FakePositionService::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool)
{
    // Only group 8128 is kept, one callback for each BID, and a later subscription replaces the
    // earlier one. Other groups also get 0 but leave no trace.
    if (GID == 8128) subscribed[BID] = callback;
    return 0;
}

int FakePositionService::UnSubscribeBusinessData(int BID, int GID)
{
    if (GID == 8128) subscribed.erase(BID);
    return 0;
}

int FakePositionService::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out)
{
    // Cleared before the lookup, so an unknown instrument returns -1 with a zeroed record and no
    // leftovers from an earlier call.
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    auto it = productClasses.find(id);
    if (it == productClasses.end()) return -1;
    Put(out.InstrumentID, id);
    out.ProductClass = it->second;
    return 0;
}

int FakePositionService::ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField&, int)
{
    // The three query methods share one log, so a test can check their order as well as their
    // number.
    queries.push_back("position");
    return 0;
}

int FakePositionService::ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField&, int)
{
    queries.push_back("detail");
    return 0;
}

int FakePositionService::ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField&, int)
{
    queries.push_back("comb");
    return 0;
}

std::vector<std::string> FakeRegistry::AccountNames()
{
    std::vector<std::string> names;
    for (FakePositionService* s : services) names.push_back(s->GetAccount());
    return names;
}

IPlatformSingleSvr* FakeRegistry::ByAccount(const std::string& account)
{
    for (FakePositionService* s : services)
        if (s->GetAccount() == account) return s;
    return nullptr;
}

IPlatformSingleSvr* FakeRegistry::ByIndex(int index)
{
    // An index out of range gives null, which includes the -1 that IndexOf returns for an unknown
    // service.
    return index >= 0 && index < (int)services.size() ? services[index] : nullptr;
}

int FakeRegistry::IndexOf(IPlatformSingleSvr* svr)
{
    for (size_t i = 0; i < services.size(); ++i)
        if (services[i] == svr) return (int)i;
    return -1;
}

PositionTop::PositionTop() : wxFrame(nullptr, wxID_ANY, "positions", wxPoint(0, 0), wxSize(900, 500))
{
    wxTheApp->SetTopWindow(this);
    Bind(wxEVT_POSITION_TO_ORDER, [this](wxCommandEvent& e) {
        const PlatformStru_Position* p = CarriedCopy<PlatformStru_Position>(e);
        HandOver h;
        h.kind = "position";
        h.value = e.GetInt();
        // An event without a position is still recorded, with an empty name, so the count of
        // hand-overs stays right.
        if (p) {
            h.name = p->InstrumentID;
            h.direction = p->PosiDirection;
        }
        handovers.push_back(h);
    });
    // The event's int is a key into the shared data store, so the entry is read first and then
    // removed. The value comes from the event's extra long for "select" and from the stored entry
    // for "quick". Both handlers hold their own copy of this lambda, which therefore outlives the
    // constructor.
    auto entry = [this](const char* kind, wxCommandEvent& e, bool extraLong) {
        HandOver h;
        h.kind = kind;
        int32_t value = 0;
        GetShareData(e.GetInt(), &h.name, nullptr, nullptr, 0, &value);
        RemoveShareData(e.GetInt());
        h.value = extraLong ? (int)e.GetExtraLong() : value;
        handovers.push_back(h);
    };
    Bind(wxEVT_INSTRUMENT_SELECTED, [entry](wxCommandEvent& e) { entry("select", e, true); });
    Bind(wxEVT_MODIFY_ORDER, [entry](wxCommandEvent& e) { entry("quick", e, false); });
}

PositionTop::~PositionTop()
{
    // Another window may have become the top window since, and it must not be cleared by this
    // one's end.
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

} // namespace positiontest
