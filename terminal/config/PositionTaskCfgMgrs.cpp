/*
 * Keeps two records of integer settings, one for moving and one for replacing positions, and maps
 * them to the XML elements "MovePosition" and "ReplacePosition". Each manager starts from a table
 * of defaults, and a load or save builds a list of named references to the fields and gives it to
 * the shared CfgXml helpers. Clearing gives zeros, not the defaults.
 */
#include "terminal/config/PositionTaskCfgMgrs.h"

#include <cstring>
#include <tinyxml.h>

#include "terminal/config/CfgXml.h"

namespace {

// The member's own name becomes the XML name, so renaming a field also changes the key in saved
// files.
#define ITEM(c, name) CfgItem(#name, c.name)
#define MOVE_ITEMS(c)                                                                               \
    {ITEM(c, SourcePriceLimit), ITEM(c, TargetPriceLimit), ITEM(c, SourcePriceOffset),              \
     ITEM(c, TargetPriceOffset), ITEM(c, OperateOrder), ITEM(c, OutTimeSec), ITEM(c, RetryTimes),   \
     ITEM(c, SourceNotDealAction), ITEM(c, TargetNotDealAction), ITEM(c, SourceNotDealPriceOffset), \
     ITEM(c, TargetNotDealPriceOffset)}
#define REPLACE_ITEMS(c)                                                                            \
    {ITEM(c, ClosePositionPriceLimit1), ITEM(c, ClosePositionPriceOffset1),                         \
     ITEM(c, OpenPositionPriceLimit1), ITEM(c, OpenPositionPriceOffset1),                           \
     ITEM(c, ClosePositionPriceLimit2), ITEM(c, ClosePositionPriceOffset2),                         \
     ITEM(c, OpenPositionPriceLimit2), ITEM(c, OpenPositionPriceOffset2), ITEM(c, OperateOrder),    \
     ITEM(c, OutTimeSec), ITEM(c, RetryTimes), ITEM(c, OpenPositionNotDealAction1),                 \
     ITEM(c, OpenPositionNotDealPriceOffset1), ITEM(c, ClosePositionNotDealAction1),                \
     ITEM(c, ClosePositionNotDealPriceOffset1), ITEM(c, OpenPositionNotDealAction2),                \
     ITEM(c, OpenPositionNotDealPriceOffset2), ITEM(c, ClosePositionNotDealAction2),                \
     ITEM(c, ClosePositionNotDealPriceOffset2)}

} // namespace

MovePositionCfg::MovePositionCfg() {
    // Clears every byte of the record, which works only while all members are plain data without
    // pointers or virtual functions.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

ReplacePositionCfg::ReplacePositionCfg() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

MovePositionMgr::MovePositionMgr() {
    // Values go in by position, in the order the record declares its fields: the first 2 lands in
    // SourcePriceLimit. Reordering the fields means reordering this list.
    const int32_t defaults[] = {2, 2, 0, 0, 0, 10, 5, 2, 2, 1, 1};
    CfgInt* fields = &m_cfg.SourcePriceLimit;
    // Stops the build when the field count no longer matches the 11 values, but can't notice two
    // swapped fields.
    static_assert(sizeof(MovePositionCfg) == sizeof(defaults) / sizeof(int32_t) * sizeof(CfgInt), "record of CfgInt");
    for (size_t i = 0; i < sizeof(defaults) / sizeof(defaults[0]); ++i)
        fields[i] = MakeCfg(defaults[i]);
}

bool MovePositionMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = MOVE_ITEMS(m_cfg);
    return CfgLoadElement(root, "MovePosition", items, fromUserFile);
}

bool MovePositionMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = MOVE_ITEMS(m_cfg);
    return CfgSaveElement(root, "MovePosition", items);
}

void MovePositionMgr::ClearCfg() {
    // Doesn't bring back the constructor's defaults; those are set only when a manager is created.
    std::memset(static_cast<void*>(&m_cfg), 0, sizeof(m_cfg));
}

ReplacePositionMgr::ReplacePositionMgr() {
    // Nineteen values, matched by position like those of MovePositionMgr, beginning at
    // ClosePositionPriceLimit1.
    const int32_t defaults[] = {2, 0, 2, 0, 2, 0, 2, 0, 0, 10, 5, 2, 1, 2, 1, 2, 1, 2, 1};
    static_assert(sizeof(ReplacePositionCfg) == sizeof(defaults) / sizeof(int32_t) * sizeof(CfgInt), "record of CfgInt");
    CfgInt* fields = &m_cfg.ClosePositionPriceLimit1;
    for (size_t i = 0; i < sizeof(defaults) / sizeof(defaults[0]); ++i)
        fields[i] = MakeCfg(defaults[i]);
}

bool ReplacePositionMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = REPLACE_ITEMS(m_cfg);
    return CfgLoadElement(root, "ReplacePosition", items, fromUserFile);
}

// Uses the same item list as LoadFromXml, so both sides agree on the names.
bool ReplacePositionMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = REPLACE_ITEMS(m_cfg);
    return CfgSaveElement(root, "ReplacePosition", items);
}

void ReplacePositionMgr::ClearCfg() {
    std::memset(static_cast<void*>(&m_cfg), 0, sizeof(m_cfg));
}
