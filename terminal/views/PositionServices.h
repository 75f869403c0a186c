// What the position windows reach outside themselves: the service registry (replaceable by
// tests), and the move, swap, exercise and stop-profit/stop-loss dialogs, which their own
// subsystems register when they are there.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "terminal/trading/PlatformStru.h"

class IPlatformSingleSvr;
class wxWindow;

// The registry as the position windows use it.
class IPositionRegistry {
public:
    virtual ~IPositionRegistry() = default;
    virtual std::vector<IPlatformSingleSvr*> All() = 0;
    virtual std::vector<std::string> AccountNames() = 0;
    virtual IPlatformSingleSvr* ByAccount(const std::string& account) = 0;
    virtual IPlatformSingleSvr* ByIndex(int accountIndex) = 0;
    // -1 when not registered.
    virtual int IndexOf(IPlatformSingleSvr* svr) = 0;
    virtual IPlatformSingleSvr* Current() = 0;
    // False when there is no registry at all.
    virtual bool Exists() = 0;
};
// The registry of the process (CPlatformSvrMgr), or the one a test put in its place.
IPositionRegistry& PositionRegistry();
void SetPositionRegistryOverride(IPositionRegistry* registry);

// The modeless move and swap dialogs.
class IPositionMoveDialog {
public:
    virtual ~IPositionMoveDialog() = default;
    // Takes the position and fills the form through the move/swap service.
    virtual void InitData(const PlatformStru_Position& position) = 0;
    virtual void ShowDialog() = 0;
    virtual bool IsDialogShown() const = 0;
};
class IPositionSwapDialog {
public:
    virtual ~IPositionSwapDialog() = default;
    virtual void InitData(const PlatformStru_Position& position, const std::vector<PlatformStru_Position>& accountPositions) = 0;
    virtual void ShowDialog() = 0;
    virtual bool IsDialogShown() const = 0;
};

struct PositionDialogFactory {
    std::function<std::unique_ptr<IPositionMoveDialog>(wxWindow* parent)> makeMove;
    std::function<std::unique_ptr<IPositionSwapDialog>(wxWindow* parent)> makeSwap;
    // Modal exercise dialog of a long option position; destroyed when it returns.
    std::function<void(wxWindow* parent, const PlatformStru_Position& position)> runExercise;
    // Modal stop-profit/stop-loss dialog; on OK the local order engine runs the new detail.
    std::function<void(wxWindow* parent, const PlatformStru_Position& position)> runStopProfitLoss;
};
void SetPositionDialogFactory(const PositionDialogFactory& factory);
const PositionDialogFactory& GetPositionDialogFactory();
