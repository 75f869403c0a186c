/*
 * Starts wxWidgets once for the test binary, then measures texts with GetTextExtentByFont. Sizes
 * are compared with each other, not with fixed pixel counts, so the test does not depend on the
 * installed font.
 */
#include "terminal/util/gui/TextExtent.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/font.h>
#include <wx/init.h>

namespace {

// GTK and the wx application object for the whole binary.
class WxEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Static, so the argument strings outlive SetUp.
        static char arg0[] = "utilgui_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        // Set before wxEntryStart, which then uses this object; wxEntryCleanup deletes it.
        wxApp::SetInstance(new wxApp);
        m_ok = wxEntryStart(argc, argv);
        if (m_ok) wxTheApp->CallOnInit();
    }
    void TearDown() override
    {
        if (m_ok) wxEntryCleanup();
    }
    static bool m_ok;
};
bool WxEnvironment::m_ok = false;
// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// object.
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new WxEnvironment);

TEST(GetTextExtentByFont, MeasuresGbkText)
{
    ASSERT_TRUE(WxEnvironment::m_ok) << "no display";
    const wxFont font(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
    ASSERT_TRUE(font.IsOk());

    int w1 = -1, h1 = -1, w2 = -1, h2 = -1, w4 = -1, h4 = -1;
    ASSERT_TRUE(GetTextExtentByFont("IF2403", -1, font, w1, h1));
    ASSERT_TRUE(GetTextExtentByFont("IF2403IF2403", -1, font, w2, h2));
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 0);
    EXPECT_EQ(h1, h2);
    // Two pixels of slack allow for rounding.
    EXPECT_NEAR(2 * w1, w2, 2);

    // The length cuts the text; GBK characters are measured as characters, not bytes.
    int wc = -1, hc = -1;
    // Six of the twelve bytes are measured, so the width must equal that of "IF2403" alone.
    ASSERT_TRUE(GetTextExtentByFont("IF2403IF2403", 6, font, wc, hc));
    EXPECT_EQ(w1, wc);
    ASSERT_TRUE(GetTextExtentByFont("\xD6\xD0\xB9\xFA", -1, font, w4, h4)); // 中国
    int wOne = -1, hOne = -1;
    ASSERT_TRUE(GetTextExtentByFont("\xD6\xD0", -1, font, wOne, hOne));
    EXPECT_GT(wOne, 0);
    EXPECT_NEAR(2 * wOne, w4, 2);

    int wBig = -1, hBig = -1;
    ASSERT_TRUE(GetTextExtentByFont("IF2403", -1, wxFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS)), wBig, hBig));
    EXPECT_GT(wBig, w1);
    EXPECT_GT(hBig, h1);

    // Arbitrary start values show that a failed call leaves the outputs untouched.
    int w = 7, h = 8;
    EXPECT_FALSE(GetTextExtentByFont(nullptr, 3, font, w, h));
    EXPECT_EQ(7, w);
    EXPECT_EQ(8, h);
    EXPECT_FALSE(GetTextExtentByFont("x", 1, wxNullFont, w, h));
}

} // namespace
