// The option board host with the test board library: loading by run mode, the click road to the
// main window, the quotation window of a chart cell with its trading times, and the teardown.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "platform/win/ModulePath.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OptionTPriceWrapper.h"
#include "tests/views/FundViewsRoadFixture.h"
#include "tests/views/QuotTestSupport.h"

using namespace fundviews;

// Defined beside the views' entries of the main window's module factory.
extern int qm_FundViewsLinked;

namespace {

void LinkLibrary(const std::string& root, const std::string& variant, const char* file)
{
    const std::string from = std::string(QM_TESTLIBS_DIR) + "/" + variant + "/" + file;
    ASSERT_EQ(symlink(from.c_str(), (root + "/" + file).c_str()), 0) << from;
}

// Every log line below the folder, in one text.
// The option board's daily log lines, in the program's log folder below root.
std::string ReadLogs(const std::string& root)
{
    std::string all;
    wxArrayString files;
    const std::string dir = root + "/log_Quillmarsh";
    if (!wxDir::Exists(dir)) return all;
    wxDir::GetAllFiles(dir, &files, "Strikegrid-*.log");
    for (const wxString& f : files) {
        std::ifstream in(f.ToStdString());
        std::stringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return all;
}

void WriteTimes(const std::string& root, const std::string& body)
{
    wxFileName::Mkdir(root + "/hqData", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream(root + "/hqData/Sorvane-query.xml") << "<config><tradingtimes>" << body << "</tradingtimes></config>";
}

template <class F>
F Hook(void* lib, const char* name)
{
    return lib ? (F)dlsym(lib, name) : nullptr;
}

struct RunModeGuard {
    int32_t saved = PlatformCfg::RunMode;
    ~RunModeGuard() { PlatformCfg::RunMode = saved; }
};

} // namespace

// Without a logged-in service.
struct OptionHostAlone : ::testing::Test {
    std::string root;
    TopFrame* frame = nullptr;
    RunModeGuard runMode;

    void SetUp() override
    {
        if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
        char tmpl[] = "/tmp/qm_optionhost_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        frame = new TopFrame(3);
        frame->Show();
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        Settle(20);
        qm::SetModuleFilePathOverride(nullptr);
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
};

TEST_F(OptionHostAlone, OtherRunModesLoadAndLogNothing)
{
    LinkLibrary(root, "full", COptionTPriceWrapper::BoardLibraryName());
    PlatformCfg::RunMode = 1;
    EXPECT_EQ(0, qm_FundViewsLinked);  // the views' factory entries are linked in
    // Made as the main window makes it: without a window name.
    wxWindow* host = GetModuleCreator(GID_OPTION_TPRICE)(frame);
    ASSERT_NE(nullptr, dynamic_cast<COptionTPriceWrapper*>(host));
    EXPECT_EQ("", host->GetName());
    EXPECT_FALSE(COptionTPriceWrapper::IsBound());
    EXPECT_EQ(static_cast<COptionTPriceWrapper*>(host)->GetBoard(), nullptr);
    EXPECT_EQ(ReadLogs(root), "");
    host->Destroy();
}

TEST_F(OptionHostAlone, LibraryLackingOneExportStaysUnbound)
{
    LinkLibrary(root, "nocolor", COptionTPriceWrapper::BoardLibraryName());
    void* lib = dlopen((root + "/" + COptionTPriceWrapper::BoardLibraryName()).c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    PlatformCfg::RunMode = 2;
    COptionTPriceWrapper* host = new COptionTPriceWrapper(frame);
    EXPECT_FALSE(COptionTPriceWrapper::IsBound());
    EXPECT_EQ(host->GetBoard(), nullptr);
    EXPECT_FALSE(Hook<bool (*)()>(lib, "TestBoard_HasWindow")());
    EXPECT_NE(ReadLogs(root).find(qm::WxToGbk(wxString::FromUTF8("加载Strikegrid成功"))),
              std::string::npos);
    host->Destroy();
    dlclose(lib);
}

TEST_F(OptionHostAlone, LibraryOutsideTheProgramFolderIsNotLoaded)
{
    // The library lies in the working folder and on the search path, not beside the program.
    PlatformCfg::RunMode = 3;
    const std::string cwd = wxGetCwd().ToStdString();
    ASSERT_EQ(chdir((std::string(QM_TESTLIBS_DIR) + "/full").c_str()), 0);
    COptionTPriceWrapper* host = new COptionTPriceWrapper(frame);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_FALSE(COptionTPriceWrapper::IsBound());
    EXPECT_NE(ReadLogs(root).find(qm::WxToGbk(wxString::FromUTF8("加载Strikegrid失败"))),
              std::string::npos);
    host->Destroy();
}

// Logged in in an option run mode, so that the options are listed.
struct OptionRoad : ViewsRoad {
    RunModeGuard runMode;
    bool savedOptions = PlatformCfg::Support_Options;
    void SetUp() override
    {
        PlatformCfg::RunMode = 2;
        PlatformCfg::Support_Options = true;
        ViewsRoad::SetUp();
    }
    void TearDown() override
    {
        ViewsRoad::TearDown();
        PlatformCfg::Support_Options = savedOptions;
    }
};

TEST_F(OptionRoad, OptionBoardClicksSelectAndOrder)
{
    LinkLibrary(root, "full", COptionTPriceWrapper::BoardLibraryName());
    LinkLibrary(root, "full", COptionTPriceWrapper::QuotationLibraryName());
    // Keep both libraries loaded for the test's own look at them.
    void* board = dlopen((root + "/" + COptionTPriceWrapper::BoardLibraryName()).c_str(), RTLD_NOW);
    void* quot = dlopen((root + "/" + COptionTPriceWrapper::QuotationLibraryName()).c_str(), RTLD_NOW);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(quot, nullptr);
    auto click = Hook<int (*)(int, const char*, int)>(board, "TestBoard_Click");
    auto quotLog = Hook<const char* (*)()>(quot, "TestQuot_Log");
    auto quotReset = Hook<void (*)()>(quot, "TestQuot_Reset");

    // An option and its underlying.
    std::set<std::string> all;
    proxy->GetInstrumentList(all, "");
    std::string underlying;
    std::vector<std::string> options;
    for (const std::string& id : all) {
        PlatformStru_InstrumentInfo i;
        if (proxy->GetInstrumentInfo(id, i) != 0 || i.ProductClass != '2' || !i.UnderlyingInstrID[0]) continue;
        underlying = i.UnderlyingInstrID;
        proxy->GetOptionsByUnderlying(underlying, options);
        if (!options.empty()) break;
    }
    ASSERT_FALSE(options.empty()) << all.size() << " instruments, underlying " << underlying;
    EXPECT_TRUE(proxy->IsUnderlyingInstrument(underlying));
    const std::string option = options.front();
    PlatformStru_InstrumentInfo info;
    ASSERT_EQ(proxy->GetInstrumentInfo(option, info), 0);
    const std::string exchange = info.ExchangeID;
    // The exchange's own ranges only: the product has none of its own.
    WriteTimes(root, "<tradingtime_exchange Exchange=\"" + exchange + "\">09:00-11:30;13:30-15:00</tradingtime_exchange>");

    ShowFrame(3);
    COptionTPriceWrapper* host = new COptionTPriceWrapper(frame);
    frame->SendSizeEvent();
    ASSERT_TRUE(COptionTPriceWrapper::IsBound());
    ASSERT_NE(host->GetBoard(), nullptr);
    EXPECT_EQ(Hook<int (*)()>(board, "TestBoard_ColorMode")(), 0);

    // Selecting the option shows the board of its underlying.
    int32_t entry = 0;
    PutShareData(option.c_str(), nullptr, entry, 0, 0);
    wxCommandEvent select(wxEVT_INSTRUMENT_SELECTED);
    select.SetInt(entry);
    host->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(std::string(Hook<const char* (*)()>(board, "TestBoard_Underlying")()), underlying);
    EXPECT_EQ(Hook<int (*)()>(board, "TestBoard_OptionCount")(), (int)options.size());
    // The options' quotes reach the board through the host's subscription.
    auto quotes = Hook<int (*)()>(board, "TestBoard_QuoteCount");
    const int quotesBefore = quotes();
    for (const std::string& o : options) front.SetQuote(o, 10, 5, 12, 5);
    EXPECT_TRUE(fundviews::PumpUntil([&] { return quotes() > quotesBefore; }, 10000));

    // A single click on a bid price: the selection, then a buy mouse order; plug-ins started
    // from now on are given the option, only where the service runs plug-ins.
    quottest::FakePluginHost plugins;
    IQuotPluginHost* savedPlugins = QuotPluginHost();
    SetQuotPluginHost(&plugins);
    ServerParamData* params = proxy->GetServerParamData();
    ASSERT_NE(params, nullptr);
    const std::string savedVersion = params->VersionStr;
    params->VersionStr = "demo";
    click(0, option.c_str(), 1);
    bool posted = fundviews::PumpUntil([&] { return frame->posted.size() >= 2; }, 5000);
    EXPECT_EQ(plugins.current, "");
    frame->posted.clear();
    params->VersionStr = "demo plugins";
    click(0, option.c_str(), 1);
    posted = posted && fundviews::PumpUntil([&] { return frame->posted.size() >= 2; }, 5000);
    params->VersionStr = savedVersion;
    SetQuotPluginHost(savedPlugins);
    EXPECT_EQ(plugins.current, option);
    ASSERT_TRUE(posted);
    ASSERT_EQ(frame->posted.size(), 2u);
    EXPECT_EQ(frame->posted[0].kind, "selected");
    EXPECT_EQ(frame->posted[0].instrument, option);
    EXPECT_EQ(frame->posted[0].extra, 8138);
    EXPECT_EQ(frame->posted[1].kind, "mouse");
    EXPECT_EQ(frame->posted[1].value, 1);
    EXPECT_EQ(frame->posted[1].extra, '0');
    // A double click on an ask price sells.
    click(1, option.c_str(), 0);
    ASSERT_TRUE(fundviews::PumpUntil([&] { return frame->posted.size() >= 4; }, 5000));
    EXPECT_EQ(frame->posted[3].value, 2);
    EXPECT_EQ(frame->posted[3].extra, '1');
    // Bad click records: an unknown key, an empty id.
    host->HandleClick(99999);
    click(0, "", 1);
    Settle(100);
    EXPECT_EQ(frame->posted.size(), 4u);

    // A chart cell: the selection and the quotation window with the exchange's ranges.
    quotReset();
    click(2, option.c_str(), 0);
    ASSERT_TRUE(fundviews::PumpUntil([&] { return frame->posted.size() >= 5; }, 5000));
    Settle(50);
    EXPECT_EQ(frame->posted.size(), 5u);
    EXPECT_EQ(std::string(quotLog()), "create;show:" + exchange + "," + option + ";info:" + option + ","
                                          + std::to_string(info.VolumeMultiple) + ";scales:" + option
                                          + ",09:00-11:30,13:30-15:00;init:" + option + ";");
    wxCommandEvent dark(wxEVT_OPTION_BOARD_DARK);
    host->GetEventHandler()->ProcessEvent(dark);
    EXPECT_EQ(Hook<int (*)()>(board, "TestBoard_ColorMode")(), 1);
    Screenshot(frame, "OptionTPriceWrapper_Board");
    host->Destroy();
    EXPECT_FALSE(Hook<bool (*)()>(board, "TestBoard_HasWindow")());
    EXPECT_FALSE(COptionTPriceWrapper::IsBound());

    // An exchange missing from the file: the other three calls only.
    WriteTimes(root, "<tradingtime_exchange Exchange=\"NOSUCH\">09:00-10:00</tradingtime_exchange>");
    host = new COptionTPriceWrapper(frame);
    ASSERT_TRUE(COptionTPriceWrapper::IsBound());
    PutShareData(underlying.c_str(), nullptr, entry, 0, 0);
    select.SetInt(entry);
    host->GetEventHandler()->ProcessEvent(select);
    quotReset();
    click(2, option.c_str(), 0);
    ASSERT_TRUE(fundviews::PumpUntil([&] { return std::string(quotLog()).find("init:") != std::string::npos; }, 5000));
    EXPECT_EQ(std::string(quotLog()), "create;show:" + exchange + "," + option + ";info:" + option + ","
                                          + std::to_string(info.VolumeMultiple) + ";init:" + option + ";");
    host->Destroy();
    dlclose(quot);
    dlclose(board);
}
