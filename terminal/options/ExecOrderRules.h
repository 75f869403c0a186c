// The exercise dialog's rules without a window: what the form shows and sends per exchange, the
// stops before sending, the money-ness question and the DCE abandonment form.
#pragma once
#include <string>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "terminal/trading/PlatformStru.h"

namespace options {

struct ExecFormLayout {
    bool known = false;        // CFFEX, DCE, CZCE or SHFE
    bool choices = false;      // open/close, reserve and close-flag rows shown (SHFE)
    bool offsetClose = true;   // the open/close list offers "平仓"
    char offset = '1';         // defaults of the lists; hidden lists are sent with them
    char posiDirection = '2';
    char reserve = '1';
    char close = '0';
};
// Other exchanges are sent as CFFEX, with the rows hidden.
ExecFormLayout ExecFormFor(const std::string& exchange);

enum class ExecStop { None, VolumeNotPositive, AbandonPending, ExercisePending };
// Steps before sending: the volume of an exercise, and on DCE (dce: the option's exchange is DCE)
// the pending requests of the instrument among the accepted exercise orders.
ExecStop CheckExecOrder(char action, int volume, bool dce, const std::string& instrument,
                        const std::vector<PlatformStru_ExecOrderField>& accepted);

enum class ExecQuestion { None, OutOfTheMoneyExercise, InTheMoneyAbandon };
// Strike against the underlying's previous settlement price; none when either has no value.
ExecQuestion MoneynessQuestion(char action, char optionsType, double strike, double underlyingPreSettle);

// The volume text as a signed decimal from its start; 0 when it does not start with a number.
int ParseVolume(const std::string& text);

// The request of the form: instrument, hedge, volume, action and the four lists, exchange; an
// abandonment on DCE goes as an exercise of volume 0.
CThostFtdcInputExecOrderField BuildExecOrder(const PlatformStru_Position& position, int volume, char action,
                                             char offset, char posiDirection, char reserve, char close);

} // namespace options
