// A whole session against the in-process simulated front with every log switch on (but the
// statement's), the authentication of the deployment and the recording switched on: login, the
// settlement statement, a password change, a funds-password change, transfers both ways with a
// bank password, a bank balance query, the account register and transfer serials, an order and
// its trade. Afterwards no secret and no personal field of the account is in any file the
// programs wrote, in the clear, as hex or as UTF-16; and those files are the user's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/front/Front.h"
#include "platform/ctp/front/Sha256.h"
#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/datacenter/BusinessRecorder.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"
#include "tests/datacenter/SimFrontFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace simfront;

const char kNewPassword[] = "Nw#Pass7391";
const char kFundsPassword[] = "qm666666";
const char kNewFundsPassword[] = "Fd#Pass5820";
const char kBankPassword[] = "Bk#Pw72041";
const char kBankAccount[] = "6222777733339999111";
const char kIdentityNo[] = "310104199203153317";
const char kNameGbk[] = "\xC7\xAE\xB6\xE0\xB6\xE0";             // 钱多多
const char kNameUtf8[] = "\xE9\x92\xB1\xE5\xA4\x9A\xE5\xA4\x9A";  // 钱多多
const char kNameUtf16[] = "\xB1\x94\x1A\x59\x1A\x59";             // 钱多多, UTF-16LE

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Packages seen by the session's subscriber, by business id.
std::mutex g_SecretsLock;
std::map<int32_t, int> g_Count;

int OnSecretsPackage(int32_t, char* pkg) {
    const auto* head = reinterpret_cast<const BusinessHead*>(pkg);
    std::lock_guard<std::mutex> g(g_SecretsLock);
    ++g_Count[head->BID];
    return 0;
}

int Seen(int32_t bid) {
    std::lock_guard<std::mutex> g(g_SecretsLock);
    return g_Count[bid];
}

// The texts to look for: each in the clear, as upper- and lower-case hex, and as UTF-16.
std::vector<std::pair<std::string, std::string>> Forms(const std::string& what, const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out = {{what, text}};
    std::string upper, lower, le, be;
    static const char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
    for (unsigned char c : text) {
        upper += kUpper[c >> 4];
        upper += kUpper[c & 15];
        lower += kLower[c >> 4];
        lower += kLower[c & 15];
        le += static_cast<char>(c);
        le += '\0';
        be += '\0';
        be += static_cast<char>(c);
    }
    out.push_back({what + " (hex)", upper});
    out.push_back({what + " (hex)", lower});
    out.push_back({what + " (UTF-16LE)", le});
    out.push_back({what + " (UTF-16BE)", be});
    return out;
}

class SessionSecrets : public SimFrontFixture {
protected:
    std::vector<std::string> inputs;  // files the test put there itself

    void SetUp() override {
        char folder[4096];
        ASSERT_GE(qm::ModuleFolder(folder, sizeof folder), 0);
        const std::string bin = folder;
        MakeProgramFolder("qm_secrets");
        PrepareFrontData(bin);
        PrepareProgramFolder(bin);
        PlatformConfig::Load();
        ASSERT_TRUE(PlatformCfg::Log::OnRspFromBankToFutureByFuture && PlatformCfg::SaveBusinessData &&
                    PlatformCfg::AuthAsLogin);
        g_Count.clear();
        LogIn(root + "/ctpdata", [](CServiceProxy& p) {
            for (int bid = 0; bid < BID_MAX; ++bid) p.SubscribeBusinessData(bid, 8100, OnSecretsPackage, false);
        });
        ASSERT_TRUE(WaitUntil([&] { return proxy->GetService()->GetQuotStatus() == QuotState_Ready; }));
    }
    void TearDown() override {
        SimFrontFixture::TearDown();
        PlatformConfig::ResetToBuiltIn();
    }

    // The front's day, with the account's bank registration and name made distinctive.
    void PrepareFrontData(const std::string& bin) {
        fs::copy(bin + "/ctpdata", root + "/ctpdata", fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(root + "/ctpdata")) inputs.push_back(e.path().string());
        std::istringstream in(ReadFile(root + "/ctpdata/registrations.csv"));
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.rfind(std::string(kBroker) + "," + kUser + ",1,", 0) == 0)
                line = std::string(kBroker) + "," + kUser + ",1,0000," + kBankAccount + "," +
                       qm::ctpfront::MakeSecret("s9e8c7", kBankPassword) + "," + kNameGbk + "," + kIdentityNo +
                       ",CNY,20240105,500000";
            out += line + "\n";
        }
        WriteFile(root + "/ctpdata/registrations.csv", out);
        // The investor's name at the broker is the same person's.
        std::string accounts = ReadFile(root + "/ctpdata/accounts.csv");
        const std::string demoName = "\xD1\xDD\xCA\xBE\xD5\xCB\xBB\xA7";  // 演示账户
        ASSERT_NE(accounts.find(demoName), std::string::npos);
        accounts.replace(accounts.find(demoName), demoName.size(), kNameGbk);
        WriteFile(root + "/ctpdata/accounts.csv", accounts);
    }

    // The deployment's authentication settings and the platform switches with every log
    // switch, the authentication and the recording on.
    void PrepareProgramFolder(const std::string& bin) {
        fs::copy_file(bin + "/ctpauth.ini", root + "/ctpauth.ini");
        fs::permissions(root + "/ctpauth.ini", fs::perms::owner_read | fs::perms::owner_write);
        inputs.push_back(root + "/ctpauth.ini");
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((bin + "/platform.xml").c_str(), TIXML_ENCODING_LEGACY));
        TiXmlElement* platform = doc.RootElement();
        ASSERT_NE(platform, nullptr);
        auto set = [](TiXmlElement* e) {
            e->Clear();
            e->LinkEndChild(new TiXmlText("1"));
        };
        TiXmlElement* log = platform->FirstChildElement("Log");
        ASSERT_NE(log, nullptr);
        int switches = 0;
        for (TiXmlElement* e = log->FirstChildElement(); e; e = e->NextSiblingElement(), ++switches) set(e);
        ASSERT_GT(switches, 40);
        // Except the statement's own switch: it logs the statement as the broker sent it, with
        // the customer's name.
        TiXmlElement* statement = log->FirstChildElement("OnRspQrySettlementInfo");
        ASSERT_NE(statement, nullptr);
        statement->Clear();
        statement->LinkEndChild(new TiXmlText("0"));
        TiXmlElement* test = platform->FirstChildElement("Test");
        ASSERT_NE(test, nullptr);
        set(test->FirstChildElement("SaveBusinessData"));
        set(test->FirstChildElement("LogThreadID"));
        set(platform->FirstChildElement("AuthAsLogin"));
        ASSERT_TRUE(doc.SaveFile((root + "/platform.xml").c_str()));
        inputs.push_back(root + "/platform.xml");
    }

    CThostFtdcReqTransferField Transfer(double amount) const {
        CThostFtdcReqTransferField f{};
        Put(f.BankID, "1");
        Put(f.BankBranchID, "0000");
        Put(f.BankAccount, kBankAccount);
        Put(f.CustomerName, kNameGbk);
        f.IdCardType = '1';
        Put(f.IdentifiedCardNo, kIdentityNo);
        Put(f.BankPassWord, kBankPassword);
        Put(f.Password, kNewFundsPassword);
        Put(f.CurrencyID, "CNY");
        Put(f.Digest, "Dg#Digest3316");
        f.TradeAmount = amount;
        return f;
    }

    // Every file below the root that the programs wrote.
    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            const std::string path = e.path().string();
            if (std::find(inputs.begin(), inputs.end(), path) == inputs.end()) out.push_back(path);
        }
        return out;
    }
};

TEST_F(SessionSecrets, NoSecretOrPersonalFieldReachesAnyFileWritten) {
    // The statement, the confirmation and the start-up queries, as the login shell sends them.
    CThostFtdcQrySettlementInfoField qsi{};
    ASSERT_EQ(proxy->ReqQrySettlementInfo(qsi, 4), 0);
    ASSERT_TRUE(PumpUntil([&] { return Seen(BID_RspQrySettlementInfo) > 0 && proxy->IsQryQueueEmpty(); }));
    ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
    proxy->NotifyInitQryStart();
    CThostFtdcQryInstrumentField qi{};
    CThostFtdcQryTradingAccountField qa{};
    CThostFtdcQryInvestorPositionField qp{};
    ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
    ASSERT_EQ(proxy->ReqQryTradingAccount(qa, 2), 0);
    ASSERT_EQ(proxy->ReqQryInvestorPosition(qp, 3), 0);
    ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && Seen(BID_RspQryInvestorPosition) > 0; }));
    proxy->NotifyInitQrySucc();

    // Both passwords change.
    CThostFtdcUserPasswordUpdateField pw{};
    Put(pw.OldPassword, kPassword);
    Put(pw.NewPassword, kNewPassword);
    ASSERT_EQ(proxy->ReqUserPasswordUpdate(pw, proxy->GetNextRequestID()), 0);
    CThostFtdcTradingAccountPasswordUpdateField fpw{};
    Put(fpw.OldPassword, kFundsPassword);
    Put(fpw.NewPassword, kNewFundsPassword);
    Put(fpw.CurrencyID, "CNY");
    ASSERT_EQ(proxy->ReqTradingAccountPasswordUpdate(fpw, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitUntil([&] {
        return Seen(BID_RspUserPasswordUpdate) > 0 && Seen(BID_RspTradingAccountPasswordUpdate) > 0;
    }));
    EXPECT_TRUE(proxy->IsSameInvestorPW(kNewPassword));

    // Money moves both ways with the bank password; then the bank balance, the account
    // register and the transfer serials are asked for.
    CThostFtdcReqTransferField in = Transfer(10000), out = Transfer(4000);
    ASSERT_EQ(proxy->ReqFromBankToFutureByFuture(in, proxy->GetNextRequestID()), 0);
    ASSERT_EQ(proxy->ReqFromFutureToBankByFuture(out, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitUntil([&] {
        return Seen(BID_RtnFromBankToFutureByFuture) > 0 && Seen(BID_RtnFromFutureToBankByFuture) > 0;
    }));
    qm::ctpfront::FundsView funds;
    ASSERT_TRUE(front.GetFunds(kBroker, kUser, funds));
    EXPECT_DOUBLE_EQ(funds.deposit, 10000);
    EXPECT_DOUBLE_EQ(funds.withdraw, 4000);
    CThostFtdcReqQueryAccountField qb{};
    Put(qb.BankID, "1");
    Put(qb.BankBranchID, "0000");
    Put(qb.BankAccount, kBankAccount);
    Put(qb.CustomerName, kNameGbk);
    Put(qb.IdentifiedCardNo, kIdentityNo);
    Put(qb.BankPassWord, kBankPassword);
    Put(qb.Password, kNewFundsPassword);
    Put(qb.CurrencyID, "CNY");
    ASSERT_EQ(proxy->ReqQueryBankAccountMoneyByFuture(qb, proxy->GetNextRequestID()), 0);
    CThostFtdcQryAccountregisterField qr{};
    ASSERT_EQ(proxy->ReqQryAccountregister(qr, proxy->GetNextRequestID()), 0);
    CThostFtdcQryTransferSerialField qs{};
    ASSERT_EQ(proxy->ReqQryTransferSerial(qs, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(PumpUntil([&] {
        return Seen(BID_RtnQueryBankAccountMoneyByFuture) > 0 && Seen(BID_RspQryAccountregister) > 0 &&
               Seen(BID_RspQryTransferSerial) > 0;
    }));

    // An order that trades.
    const std::string id = "rb2510";
    proxy->SetSubscribeStatus(id, 8100, 0);
    PlatformStru_DepthMarketData quote;
    ASSERT_TRUE(WaitUntil([&] {
        front.SetQuote(id, 3140, 10, 3141, 10);
        return proxy->GetQuotInfo(id, quote) == 0;
    }));
    PlatformStru_InputOrder order = BuyOpenOne(id, 3141);
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(WaitUntil([&] { return Seen(BID_RtnOrder) > 0 && Seen(BID_RtnTrade) > 0; }));

    // The session ends: logout, the data center saves the day's rates.
    EndSession();

    const std::vector<std::string> files = WrittenFiles();
    const std::string privateDir = root + "/quillmarsh-" + std::to_string(geteuid()) + "/";
    std::string all;
    bool sawRecording = false, sawTransferLog = false, sawFlow = false;
    for (const std::string& path : files) {
        const std::string text = ReadFile(path);
        all += text;
        sawRecording |= path == privateDir + "businessdata.rec" && !text.empty();
        sawFlow |= path.rfind(privateDir + "flow/", 0) == 0;
        sawTransferLog |= text.find("BankPassWord=[******]") != std::string::npos;
        // Everything written holds account data: the user's own.
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << path;
    }
    // The session did write what it is meant to: the recording holds the transfers, the bank
    // balance and the account register (with their personal fields blanked).
    EXPECT_TRUE(sawRecording);
    std::vector<BusinessRecordEntry> entries;
    ASSERT_TRUE(ReadBusinessRecording(privateDir + "businessdata.rec", entries));
    std::map<int32_t, int> recorded;
    for (const BusinessRecordEntry& e : entries) ++recorded[e.Head.CMDID];
    for (int32_t bid : {BID_RspQrySettlementInfo, BID_RspUserPasswordUpdate, BID_RtnFromBankToFutureByFuture,
                        BID_RtnFromFutureToBankByFuture, BID_RtnQueryBankAccountMoneyByFuture,
                        BID_RspQryAccountregister, BID_RspQryTransferSerial, BID_RtnTrade})
        EXPECT_GT(recorded[bid], 0) << GetBIDName(bid);
    EXPECT_TRUE(sawTransferLog);
    EXPECT_TRUE(sawFlow);
    EXPECT_TRUE(fs::exists(privateDir + "instrument.xml"));

    std::vector<std::pair<std::string, std::string>> secrets;
    for (const auto& [what, text] : std::vector<std::pair<std::string, std::string>>{
             {"password", kPassword},
             {"new password", kNewPassword},
             {"funds password", kFundsPassword},
             {"new funds password", kNewFundsPassword},
             {"bank password", kBankPassword},
             {"AppID", "client_qm_01"},
             {"auth code A", "QMAUTHCODEA00001"},
             {"auth code B", "QMAUTHCODEB00002"},
             {"auth code C", "QMAUTHCODEC00003"},
             {"bank account", kBankAccount},
             {"identity number", kIdentityNo},
             {"digest", "Dg#Digest3316"},
             {"customer name (GBK)", kNameGbk},
             {"customer name (UTF-8)", kNameUtf8},
         })
        for (const auto& form : Forms(what, text)) secrets.push_back(form);
    secrets.push_back({"customer name (UTF-16LE)", kNameUtf16});
    for (const auto& [what, text] : secrets) {
        for (const std::string& path : files) {
            const std::string content = ReadFile(path);
            const size_t at = content.find(text);
            EXPECT_EQ(at, std::string::npos)
                << what << " in " << path.substr(root.size()) << ": "
                << content.substr(at == std::string::npos ? 0 : (at > 120 ? at - 120 : 0), 240);
        }
    }
}

}  // namespace
