// Running the pending exercise orders on request (the ctpfront program does so on SIGUSR1).
#include <set>

#include "platform/ctp/front/Front.h"
#include "platform/ctp/front/FrontCore.h"

namespace qm::ctpfront {

void Front::RunPendingExercises()
{
    FrontCore* core = m_core.get();
    core->Call([core] {
        std::set<std::string> options;
        for (const auto& x : core->GetDesk().execOrders)
            if (x.rec.ExecResult == CtpExecResult::NotExecuted)
                options.insert(Get(x.rec.InstrumentID));
        for (const auto& option : options)
            core->RunExercises(option);
    });
}

} // namespace qm::ctpfront
