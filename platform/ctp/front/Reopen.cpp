/*
 * Puts each exchange the front accepts into state '1' and then '2', skipping the others, and
 * reports whether one was accepted.
 */
#include "platform/ctp/front/Reopen.h"

#include "platform/ctp/front/Front.h"

namespace qm::ctpfront {

bool ReopenExchanges(Front& front)
{
    bool any = false;
    for (const char* exchange : {"SHFE", "DCE", "CZCE", "CFFEX", "INE"}) {
        if (!front.SetInstrumentStatus(exchange, '1'))
            continue;
        front.SetInstrumentStatus(exchange, '2');
        any = true;
    }
    return any;
}

} // namespace qm::ctpfront
