// Look and columns of every list window, one CListCfg per list id (element "ListTable").
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "terminal/config/BaseCfgMgr.h"

class LanguageTable;

struct ListColumnCfg {
    int32_t id;
    int32_t Width;
    int32_t TextColor;
    int32_t Visibility; // 0 hidden
};

// The appearance record of a list.
struct ListAppearance {
    int32_t id;
    char Font[32];
    int32_t TextSize;
    int32_t TextColor;
    int32_t HeadColor;
    int32_t HeadBgColor;
    int32_t BgColor;
    int32_t EvenLineBgColor;
    int32_t OddLineBgColor;
    int32_t HeadVisibility;
    int32_t Visibility;
};

class CListCfg : public ListAppearance {
public:
    CListCfg();
    virtual ~CListCfg();
    CListCfg(const CListCfg&) = delete;
    CListCfg& operator=(const CListCfg&) = delete;

    // Appends a column; it is allowed when the current service supports it, and visible when
    // it is allowed and its Visibility is not 0.
    void AddColumn(int32_t columnId, int32_t width, int32_t color, int32_t visibility);
    // Same set of allowed column ids (order and repetitions do not count).
    bool HasSameColumns(const CListCfg* other) const;

    const std::vector<ListColumnCfg*>& AllColumns() const { return m_all; }
    std::vector<ListColumnCfg*>& AllowedColumns() { return m_allowed; }
    const std::vector<ListColumnCfg*>& VisibleColumns() const { return m_visible; }

private:
    std::vector<ListColumnCfg*> m_all;
    std::vector<ListColumnCfg*> m_allowed;
    std::vector<ListColumnCfg*> m_visible;
};

class ListCfgMgr : public BaseCfgMgr {
public:
    ListCfgMgr() = default;
    ~ListCfgMgr() override;
    // The table that gives the default font text ("DEFAULT_FONT"); may be null.
    void SetLanguageTable(const LanguageTable* table) { m_language = table; }

    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;

    ListAppearance* GetListCfg(int listId);
    std::vector<ListColumnCfg*>* GetColumns(int listId);
    int GetColumnCount(int listId);
    ListColumnCfg* GetColumn(int listId, int pos);
    int GetVisibleColumnCount(int listId);
    ListColumnCfg* GetVisibleColumn(int listId, int pos);
    void SetColumns(int listId, const ListAppearance& appearance, const std::vector<ListColumnCfg*>& columns);
    std::map<int, CListCfg*>& GetListCfgMap() { return m_lists; }

private:
    CListCfg* Find(int listId);
    std::map<int, CListCfg*> m_lists;
    const LanguageTable* m_language = nullptr;
};
