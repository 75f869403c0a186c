// Every exchange through a short break and back into continuous trading, as after the midday
// break: the state notices go out and the parked orders and parked cancels held for the open
// are sent (ctpfront does it on SIGUSR2, for the always-open demo).
#pragma once

namespace qm::ctpfront {

class Front;

// False when the front knows none of the exchanges.
bool ReopenExchanges(Front& front);

} // namespace qm::ctpfront
