#include "terminal/util/gui/CarrierEvent.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

wxDEFINE_EVENT(kTestCarrier, wxCommandEvent);

// A carried value that counts its live copies.
struct Counted {
    static int live;
    std::string text;
    explicit Counted(std::string t) : text(std::move(t)) { ++live; }
    Counted(const Counted& o) : text(o.text) { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

// A receiver that runs the handler it is given for the test event.
class Receiver : public wxEvtHandler {
public:
    explicit Receiver(std::function<void(wxCommandEvent&)> handler) {
        Bind(kTestCarrier, [handler](wxCommandEvent& e) { handler(e); });
    }
};

} // namespace

// Every way a carried copy travels ends with exactly the copies the receivers kept: none goes
// twice, none stays behind.
TEST(CarrierEvent, TheCopyGoesWithTheEventUnlessAReceiverTookIt) {
    std::unique_ptr<Counted> kept;
    std::string seen;
    const auto read = [&](wxCommandEvent& e) {
        if (const Counted* c = CarriedCopy<Counted>(e)) seen = c->text;
    };
    const auto take = [&](wxCommandEvent& e) {
        kept = TakeCarriedCopy<Counted>(e);
        if (kept) seen = kept->text;
    };
    // A relay that passes a clone on to a second receiver (as the main window forwards).
    Receiver finalReceiver(read);
    const auto relay = [&](wxCommandEvent& e) {
        std::unique_ptr<wxEvent> clone(e.Clone());
        finalReceiver.ProcessEvent(*clone);
    };
    struct Case {
        const char* name;
        std::function<void(wxCommandEvent&)> handler;
        bool posted;
        bool receiverGoneFirst;
        int keptCopies;
    } cases[] = {
        {"sent, read", read, false, false, 0},
        {"sent, taken", take, false, false, 1},
        {"sent, relayed", relay, false, false, 0},
        {"posted, read", read, true, false, 0},
        {"posted, taken", take, true, false, 1},
        {"posted to a receiver destroyed first", read, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kept.reset();
        seen.clear();
        ASSERT_EQ(0, Counted::live);
        auto receiver = std::make_unique<Receiver>(c.handler);
        if (c.posted) {
            receiver->QueueEvent(new CarrierEvent<Counted>(kTestCarrier, 0, Counted("carried")));
            if (c.receiverGoneFirst)
                receiver.reset();
            else
                receiver->ProcessPendingEvents();
        } else {
            CarrierEvent<Counted> event(kTestCarrier, 0, Counted("carried"));
            receiver->ProcessEvent(event);
        }
        EXPECT_EQ(c.keptCopies, Counted::live);
        EXPECT_EQ(c.receiverGoneFirst ? "" : "carried", seen);
        if (c.keptCopies) {
            EXPECT_EQ("carried", kept->text);
        }
    }
    kept.reset();
    EXPECT_EQ(0, Counted::live);
}

TEST(CarrierEvent, AQuestionCarriesItsAnswerBackAndAPlainEventCarriesNothing) {
    Receiver answerer([](wxCommandEvent& e) {
        e.SetInt(3);
        AnswerCarrier(e, Counted("layout"));
    });
    {
        CarrierEvent<Counted> ask(kTestCarrier);
        answerer.ProcessEvent(ask);
        ASSERT_NE(nullptr, ask.Copy());
        EXPECT_EQ("layout", ask.Copy()->text);
        EXPECT_EQ(3, ask.GetInt());
    }
    EXPECT_EQ(0, Counted::live);
    // A plain event or a carrier of another type is no carrier of this one.
    wxCommandEvent plain(kTestCarrier);
    answerer.ProcessEvent(plain);
    EXPECT_EQ(nullptr, CarriedCopy<Counted>(plain));
    EXPECT_EQ(3, plain.GetInt());
    CarrierEvent<std::string> other(kTestCarrier, 0, std::string("x"));
    EXPECT_EQ(nullptr, CarriedCopy<Counted>(other));
    EXPECT_EQ(0, Counted::live);
}
