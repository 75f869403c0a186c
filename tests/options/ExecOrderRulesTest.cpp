// The exercise dialog's rules without a window: per-exchange values, the stops before sending,
// the money-ness question; and the 60-second rule of quote requests.
#include <cfloat>
#include <cstring>

#include <gtest/gtest.h>

#include "terminal/options/ExecOrderRules.h"
#include "terminal/options/ForOrderInsertDialog.h"

using namespace options;

namespace {

// Fills just the fields the pending check is tried with. Volume and result together say what is
// pending: 'n' with volume 0 stands for an abandonment, 'n' with volume 2 for an exercise.
PlatformStru_ExecOrderField Accepted(const char* instrument, int volume, char result)
{
    PlatformStru_ExecOrderField r;
    std::strcpy(r.InstrumentID, instrument);
    r.Volume = volume;
    r.ExecResult = result;
    return r;
}

// Zeroes the whole record first, so every character field not set here reads as an empty string.
// The hedge flag '1' is what RequestOfTheForm later expects to find copied into the request.
PlatformStru_Position OptionPosition(const char* exchange, const char* instrument)
{
    PlatformStru_Position p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    std::strcpy(p.ExchangeID, exchange);
    std::strcpy(p.InstrumentID, instrument);
    p.HedgeFlag = '1';
    return p;
}

} // namespace

// SHFE is the one row with choices, and the one whose offset starts at '3' with no plain close on
// offer. ExerciseFormPerExchange checks the same values again through the real dialog, where
// choices decides whether the rows are shown.
TEST(ExecOrderRules, ValuesPerExchange)
{
    struct Case {
        const char* exchange;
        bool known, choices, offsetClose;
        char offset, direction, reserve, close;
    } cases[] = {
        {"CFFEX", true, false, true, '1', '2', '1', '0'},
        {"DCE", true, false, true, '1', '2', '0', '1'},
        {"CZCE", true, false, true, '1', '2', '0', '1'},
        {"SHFE", true, true, false, '3', '2', '0', '0'},
        {"INE", false, false, true, '1', '2', '1', '0'},  // no options there: hidden, sent as CFFEX
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        const ExecFormLayout l = ExecFormFor(c.exchange);
        EXPECT_EQ(c.known, l.known);
        EXPECT_EQ(c.choices, l.choices);
        EXPECT_EQ(c.offsetClose, l.offsetClose);
        EXPECT_EQ(c.offset, l.offset);
        EXPECT_EQ(c.direction, l.posiDirection);
        EXPECT_EQ(c.reserve, l.reserve);
        EXPECT_EQ(c.close, l.close);
    }
}

TEST(ExecOrderRules, StopsBeforeSending)
{
    // DCE abandons by an exercise of volume 0, so a record still at 'n' with volume 0 has to be
    // read as a pending abandonment.
    const std::vector<PlatformStru_ExecOrderField> abandonPending = {Accepted("m2609-C-3000", 0, 'n')};
    const std::vector<PlatformStru_ExecOrderField> exercisePending = {Accepted("m2609-C-3000", 2, 'n')};
    // Neither record may block: the first is for the tested instrument but its result is no longer
    // 'n', the second is still 'n' but belongs to strike 3100.
    const std::vector<PlatformStru_ExecOrderField> done = {Accepted("m2609-C-3000", 0, '0'),
                                                           Accepted("m2609-C-3100", 0, 'n')};
    struct Case {
        const char* name;
        char action;
        int volume;
        // Pending orders matter when this is set. The last row repeats the pending abandonment
        // with false and expects no stop.
        bool dce;
        const std::vector<PlatformStru_ExecOrderField>* accepted;
        ExecStop stop;
    } cases[] = {
        {"exercise of 0", '1', 0, false, &done, ExecStop::VolumeNotPositive},
        {"exercise below 0", '1', -3, false, &done, ExecStop::VolumeNotPositive},
        {"abandonment of 0 not checked", '2', 0, false, &done, ExecStop::None},
        {"pending abandonment blocks exercise", '1', 2, true, &abandonPending, ExecStop::AbandonPending},
        {"pending abandonment blocks abandonment", '2', 2, true, &abandonPending, ExecStop::AbandonPending},
        {"pending exercise blocks abandonment", '2', 2, true, &exercisePending, ExecStop::ExercisePending},
        {"pending exercise allows exercise", '1', 2, true, &exercisePending, ExecStop::None},
        {"other instrument or executed", '1', 2, true, &done, ExecStop::None},
        {"not DCE", '2', 2, false, &abandonPending, ExecStop::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The instrument is the same for all rows, so a differing result comes from the action,
        // the volume, the DCE flag or the accepted orders.
        EXPECT_EQ(c.stop, CheckExecOrder(c.action, c.volume, c.dce, "m2609-C-3000", *c.accepted));
    }
}

// Action '1' exercises and '2' abandons; type '1' is a call and '2' a put. A call of strike 3100
// against a settlement of 3000 is out of the money, so exercising it asks; a put of strike 3100 is
// in the money, so abandoning it asks. Equal prices ask nothing.
TEST(ExecOrderRules, MoneynessQuestion)
{
    struct Case {
        const char* name;
        char action, type;
        // DBL_MAX marks a price that is not there. Compared plainly, a put of strike 2900 against
        // DBL_MAX would look out of the money and raise the exercise question, so the absent price
        // has to be recognised before comparing.
        double strike, preSettle;
        ExecQuestion q;
    } cases[] = {
        {"call exercised out of the money", '1', '1', 3100, 3000, ExecQuestion::OutOfTheMoneyExercise},
        {"put exercised out of the money", '1', '2', 2900, 3000, ExecQuestion::OutOfTheMoneyExercise},
        {"call exercised in the money", '1', '1', 2900, 3000, ExecQuestion::None},
        {"call abandoned in the money", '2', '1', 2900, 3000, ExecQuestion::InTheMoneyAbandon},
        {"put abandoned in the money", '2', '2', 3100, 3000, ExecQuestion::InTheMoneyAbandon},
        {"put abandoned out of the money", '2', '2', 2900, 3000, ExecQuestion::None},
        {"equal strike", '1', '1', 3000, 3000, ExecQuestion::None},
        {"no previous settlement", '1', '2', 2900, DBL_MAX, ExecQuestion::None},
        {"no strike", '2', '1', DBL_MAX, 3000, ExecQuestion::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.q, MoneynessQuestion(c.action, c.type, c.strike, c.preSettle));
    }
}

TEST(ExecOrderRules, RequestOfTheForm)
{
    // DCE abandons with an exercise of volume 0; elsewhere the typed volume and action go.
    CThostFtdcInputExecOrderField dce = BuildExecOrder(OptionPosition("DCE", "m2609-C-3000"), 5, '2', '1', '2', '0', '1');
    // Both the typed action '2' and the typed volume 5 are replaced for DCE, which is the form the
    // pending check above relies on to recognise an abandonment.
    EXPECT_EQ('1', dce.ActionType);
    EXPECT_EQ(0, dce.Volume);
    CThostFtdcInputExecOrderField czce = BuildExecOrder(OptionPosition("CZCE", "SR609C6000"), 5, '2', '1', '2', '0', '1');
    EXPECT_EQ('2', czce.ActionType);
    EXPECT_EQ(5, czce.Volume);
    EXPECT_EQ('1', czce.HedgeFlag);
    EXPECT_STREQ("CZCE", czce.ExchangeID);
    // Fields that fill their width are cut: instrument to 30, exchange to 8.
    PlatformStru_Position wide = OptionPosition("", "");
    // The fill leaves no terminator in the source field, so the copy has to be bounded by the
    // target's width and must end the string itself; strlen on the result depends on that.
    std::memset(wide.InstrumentID, 'A', sizeof wide.InstrumentID);
    std::memset(wide.ExchangeID, 'B', sizeof wide.ExchangeID);
    CThostFtdcInputExecOrderField cut = BuildExecOrder(wide, 1, '1', '1', '2', '1', '0');
    EXPECT_EQ(30u, std::strlen(cut.InstrumentID));
    EXPECT_EQ(8u, std::strlen(cut.ExchangeID));
    // Leading blanks are skipped and reading ends at the first character that is no digit. Text
    // without a leading number gives 0, which CheckExecOrder then stops for an exercise; a minus
    // sign is kept and is stopped the same way.
    EXPECT_EQ(12, ParseVolume("  12abc"));
    EXPECT_EQ(-4, ParseVolume("-4"));
    EXPECT_EQ(0, ParseVolume("x3"));
    EXPECT_EQ(0, ParseVolume(""));
}

// The stamp is static state shared by all callers: Allowed only asks, and Stamp has to follow once
// a request really went out.
TEST(ForQuoteStamp, SixtySecondsBetweenRequestsSent)
{
    struct Step {
        uint32_t now;
        bool flag, accepted;
    };
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<Step> steps;
    } cases[] = {
        {"59 s refused, the interval counts from the accepted press",
         1000000, {{1000000 + 60001, true, true}, {1060001 + 59000, true, false}, {1060001 + 60000, true, false},
                   {1060001 + 60001, true, true}}},
        {"flag clear: every press goes", 1000000, {{1000000 + 1, false, true}, {1000000 + 2, false, true}}},
        {"stamp 0 and a tick within 60 s of start", 0, {{60000, true, false}, {60001, true, true}}},
        {"the tick wraps between two presses", 0xFFFFF000u, {{0xFFFFF000u + 70000u, true, true},
                                                            {0xFFFFF000u + 70000u + 30000u, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to set the stamp anew, because the last accepted press of the case before
        // is still held.
        ForQuoteStamp::Reset(c.start);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.now);
            // The wait must exceed 60 000 ms: after a stamp at 1060001, a press 60 000 ms later is
            // refused and one at 60 001 ms passes. In the wrap case 0xFFFFF000 + 70000 becomes
            // 65904, yet the unsigned difference is still 70000, so the press is accepted.
            EXPECT_EQ(s.accepted, ForQuoteStamp::Allowed(s.now, s.flag));
            // Stamping accepted presses alone keeps a refused one from prolonging the wait.
            if (s.accepted) ForQuoteStamp::Stamp(s.now);
        }
    }
    // Leaves no stamp of these cases behind for tests that run later in the same process.
    ForQuoteStamp::Reset();
}
