// Settings of the position move and swap tasks (elements "MovePosition" and "ReplacePosition").
#pragma once
#include "terminal/config/BaseCfgMgr.h"
#include "terminal/config/CfgValue.h"

// Both records start cleared: every item value 0, not modified, origin 0.
struct MovePositionCfg {
    MovePositionCfg();
    // Items come in Source and Target pairs, except OperateOrder, OutTimeSec and RetryTimes, which
    // exist once for the whole task.
    CfgInt SourcePriceLimit;
    CfgInt TargetPriceLimit;
    CfgInt SourcePriceOffset;
    CfgInt TargetPriceOffset;
    CfgInt OperateOrder;
    CfgInt OutTimeSec;
    CfgInt RetryTimes;
    CfgInt SourceNotDealAction;
    CfgInt TargetNotDealAction;
    CfgInt SourceNotDealPriceOffset;
    CfgInt TargetNotDealPriceOffset;
};

struct ReplacePositionCfg {
    ReplacePositionCfg();
    // Suffixes 1 and 2 mark two parallel sets of eight items; the three items without a suffix
    // exist once for both. The price items list close before open, the not-deal items open before
    // close, so go by name and not by position.
    CfgInt ClosePositionPriceLimit1;
    CfgInt ClosePositionPriceOffset1;
    CfgInt OpenPositionPriceLimit1;
    CfgInt OpenPositionPriceOffset1;
    CfgInt ClosePositionPriceLimit2;
    CfgInt ClosePositionPriceOffset2;
    CfgInt OpenPositionPriceLimit2;
    CfgInt OpenPositionPriceOffset2;
    CfgInt OperateOrder;
    CfgInt OutTimeSec;
    CfgInt RetryTimes;
    CfgInt OpenPositionNotDealAction1;
    CfgInt OpenPositionNotDealPriceOffset1;
    CfgInt ClosePositionNotDealAction1;
    CfgInt ClosePositionNotDealPriceOffset1;
    CfgInt OpenPositionNotDealAction2;
    CfgInt OpenPositionNotDealPriceOffset2;
    CfgInt ClosePositionNotDealAction2;
    CfgInt ClosePositionNotDealPriceOffset2;
};

class MovePositionMgr : public BaseCfgMgr {
public:
    MovePositionMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    // Copies the whole record, so later edits to out stay with the caller until SetCfg hands them
    // back. No lock is taken here or in SetCfg.
    void GetCfg(MovePositionCfg& out) const { out = m_cfg; }
    // Replaces every item at once. To change one item, start from GetCfg, or the others are
    // overwritten too.
    void SetCfg(const MovePositionCfg& in) { m_cfg = in; }

private:
    MovePositionCfg m_cfg;
};

class ReplacePositionMgr : public BaseCfgMgr {
public:
    ReplacePositionMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    void GetCfg(ReplacePositionCfg& out) const { out = m_cfg; }
    void SetCfg(const ReplacePositionCfg& in) { m_cfg = in; }

private:
    ReplacePositionCfg m_cfg;
};
