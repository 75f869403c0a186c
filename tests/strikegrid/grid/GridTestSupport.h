// A grid model without a window for tests: a fixed-width measurer (7 x 14 pixels a
// character), a client area of a chosen size and an owner that records notifications and
// answers them from a table.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "strikegrid/grid/GridModel.h"

class FixedMeasurer : public GridTextMeasurer {
public:
    GridSize Extent(const wxString& text, const GridFont*) override { return GridSize{7 * int(text.length()), 14}; }
    GridFont MessageFont() override
    {
        GridFont font;
        font.face = "Sans";
        return font;
    }
};

class TestGrid : public CGridModel {
public:
    TestGrid(int rows, int cols, int fixedRows, int fixedCols, GridSize clientSize = GridSize{400, 300})
        : CGridModel(rows, cols, fixedRows, fixedCols, &Measurer()), client(clientSize)
    {
        UpdateScrollBars();
    }
    static FixedMeasurer& Measurer()
    {
        static FixedMeasurer m;
        return m;
    }
    GridSize client;
    std::vector<GridNotifyInfo> notes;
    std::map<int, long> answers;
    // Answers by notification when set (else the table above).
    std::function<long(const GridNotifyInfo&)> answer;
    int editorsOpened = 0, editorsClosed = 0;
    CCellID editorCell;
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const GridNotifyInfo& n : notes) codes.push_back(n.code);
        return codes;
    }
    // The column order, for tests that move columns.
    std::vector<int>& ColumnOrder() { return m_colOrder; }

    // An editor stand-in: the model only keeps the pointer and hands it back to close it.
    wxWindow* CreateInPlaceEditor(int row, int col, GridRect, uint32_t, const wxString&, int) override
    {
        ++editorsOpened;
        editorCell = CCellID(row, col);
        return reinterpret_cast<wxWindow*>(&editorsOpened);
    }
    void CloseInPlaceEditor(wxWindow*) override { ++editorsClosed; }

protected:
    bool HostExists() const override { return true; }
    GridSize HostClientSize() const override
    {
        GridSize size = client;
        if (HasVertBar()) size.cx -= HostScrollBarExtent(SB_VERT);
        if (HasHorzBar()) size.cy -= HostScrollBarExtent(SB_HORZ);
        return size;
    }
    long HostNotify(const GridNotifyInfo& info) override
    {
        notes.push_back(info);
        if (answer) return answer(info);
        auto it = answers.find(info.code);
        return it == answers.end() ? 0 : it->second;
    }
};
