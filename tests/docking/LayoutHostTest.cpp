#include <cstdio>
#include <fstream>
#include <sstream>

#include "LayoutFixture.h"
#include "terminal/config/PlatformConfig.h"

namespace {

const char kDefaultDocument[] =
    "<splitterlayout style=\"3\">\n"
    "    <splitter dir=\"horizontal\" position=\"0.5\" gravity=\"0.5\">\n"
    "        <page>8100S</page>\n"
    "        <splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\">\n"
    "            <page>8114,8102,8113,8128,8110,8106,8129</page>\n"
    "            <page>8101</page>\n"
    "        </splitter>\n"
    "    </splitter>\n"
    "</splitterlayout>\n";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string TempPath(const std::string& name) { return std::string(P_tmpdir) + "/qm_docking_" + name; }

} // namespace

TEST_F(LayoutFixture, DefaultLayoutPlacesModulesAndHalvesBothSashes)
{
    host->BuildDefaultLayout();
    Settle();
    wxSplitterWindow* root = host->FindRootSplitter();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsShown());
    EXPECT_EQ(root->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(root->GetWindow1()->GetId(), 8100);
    auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(PageIds(lower->GetWindow1()), (std::vector<int>{8114, 8102, 8113, 8128, 8110, 8106, 8129}));
    EXPECT_EQ(PageIds(lower->GetWindow2()), (std::vector<int>{8101}));
    EXPECT_EQ(root->GetSashPosition(), root->GetClientSize().y / 2);
    EXPECT_EQ(lower->GetSashPosition(), lower->GetClientSize().x / 2);
    EXPECT_EQ(host->GetLayoutStyle(), 3);
    EXPECT_EQ(host->GetPageCount(), 9);
    wxtest::SaveScreenshot(frame, "DefaultLayout");

    const std::string path = TempPath("default.xml");
    ASSERT_TRUE(host->SaveLayout(path));
    EXPECT_EQ(ReadFile(path), kDefaultDocument);

    // Loading the saved file rebuilds the same tree.
    host->LoadLayout(path);
    Settle();
    EXPECT_EQ(host->LayoutToXml(), kDefaultDocument);
    std::remove(path.c_str());
}

TEST_F(LayoutFixture, MultiAccountTableHasNoFundsButTheMultiPositionPage)
{
    PlatformCfg::NetVersion = true;
    host->BuildDefaultLayout();
    PlatformCfg::NetVersion = false;
    Settle();
    auto* lower = dynamic_cast<wxSplitterWindow*>(host->FindRootSplitter()->GetWindow2());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(PageIds(lower->GetWindow1()), (std::vector<int>{8114, 8102, 8113, 8128, 8106, 8129, 8131}));
    EXPECT_EQ(asked.count(8110), 0u);
}
