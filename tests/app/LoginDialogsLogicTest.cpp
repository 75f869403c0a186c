// The password, proxy and link-status dialogs' rules without windows: the order of the password
// checks and the character rule, the first-login request record, the proxy type items, the
// front text split, the rows selected blocks cover, and the link-state record.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "terminal/app/ChangePwdRules.h"
#include "terminal/app/LinkStatusRecord.h"
#include "terminal/app/ProxySvrSetupRules.h"

namespace {
// The two bytes after "ab" lie above 0x7F, so this text tests that the character rule refuses
// bytes outside ASCII even when the first character is a letter.
const std::string kChinese = "ab\xD6\xD0";  // "ab" and a GBK character
}

TEST(ChangePwdChecks, OrderOfChecks) {
    struct Case {
        const char *oldPwd, *newPwd, *confirm;
        ChangePwdCheck result;
        const char* key;
    };
    // Going down the table, each refusal shows that the earlier checks passed or gave way. The
    // first row has three equal empty texts yet reports the empty old password, so emptiness is
    // tested before equality. "new1" against "New1" shows that the comparison heeds case.
    const Case cases[] = {
        {"", "", "", ChangePwdCheck::OldEmpty, "PWDNOTEMPTY"},
        {"old1", "", "", ChangePwdCheck::NewEmpty, "PWDNOTEMPTY"},
        {"old1", "new1", "", ChangePwdCheck::ConfirmEmpty, "PWDNOTEMPTY"},
        {"old1", "new1", "New1", ChangePwdCheck::NotSame, "PWDNOTSAME"},
        {"same1", "same1", "same1", ChangePwdCheck::NotChanged, "PWDNOTCHANGE"},
        // An unchanged password that also breaks the rule reports the unchanged one.
        {"1same", "1same", "1same", ChangePwdCheck::NotChanged, "PWDNOTCHANGE"},
        {"old1", "1abc", "1abc", ChangePwdCheck::NotAlpha, "PWNNOTALPHA"},
        {"old1", "abc123", "abc123", ChangePwdCheck::OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPwd) + "/" + c.newPwd + "/" + c.confirm);
        EXPECT_EQ(c.result, CheckChangePwd(c.oldPwd, c.newPwd, c.confirm));
        // The three empty results share one message key, so only the enum tells which field was at
        // fault; OK maps to an empty key.
        EXPECT_STREQ(c.key, ChangePwdCheckKey(CheckChangePwd(c.oldPwd, c.newPwd, c.confirm)));
    }
}

TEST(ChangePwdChecks, CharacterRule) {
    struct Case {
        std::string text;
        bool ok;
    };
    // A digit is refused only in first place: "9abc" fails while "abc123" passes. The empty text
    // passes too, because emptiness is left to the separate checks of CheckChangePwd.
    const Case cases[] = {
        {"9abc", false}, {"ab c", false}, {"ab_c", false}, {kChinese, false}, {"ab-c", false},
        {"abc123", true}, {"A", true},    {"", true},       {"aB3c4", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ok, CheckPasswordChars(c.text)) << c.text;
}

TEST(FirstLoginChecks, OrderAndTheEmptyNewPassword) {
    struct Case {
        const char *oldPwd, *newPwd, *confirm;
        FirstLoginCheck result;
    };
    // The order differs from CheckChangePwd: three empty texts give NotChanged here but OldEmpty
    // there. Old and new are therefore compared before the new one is tested for emptiness.
    const Case cases[] = {
        {"", "", "", FirstLoginCheck::NotChanged},      // all empty: unchanged comes first
        {"old1", "", "", FirstLoginCheck::NewEmpty},    // refused instead of sent empty
        {"old1", "abc", "abcd", FirstLoginCheck::NotSame},
        {"old1", "old1", "old1", FirstLoginCheck::NotChanged},
        {"old1", "1 _x", "1 _x", FirstLoginCheck::OK},  // the character rule plays no part here
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, CheckFirstLoginPwd(c.oldPwd, c.newPwd, c.confirm)) << c.oldPwd << "/" << c.newPwd;
}

TEST(FirstLoginRecord, FieldsCutToTheirWidthsWithoutTouchingTheirNeighbours) {
    // The widths 11 + 16 + 41 + 41 add up to 109, which puts the fields at offsets 0, 11, 27 and
    // 68. The raw offsets used below hold only while the record keeps this size.
    static_assert(sizeof(CThostFtdcUserPasswordUpdateField) == 109, "");
    const std::string pwd40(40, 'p'), pwd41 = std::string(40, 'q') + "r";
    struct Case {
        const char* name;
        std::string broker, account, oldPwd, newPwd;
        std::string wantBroker, wantAccount, wantOld, wantNew;
    };
    // Each field keeps one byte for its terminator, so the text limits are 10, 15, 40 and 40. In
    // the last row 39 + 2 bytes would make 41, one over the limit, so the cut falls back to 39.
    const Case cases[] = {
        {"login's broker, account cut at 15", "8080", "12345678901234567890", "old", "new", "8080",
         "123456789012345", "old", "new"},
        {"40 characters fill the field", "9999", "880004", pwd40, pwd40, "9999", "880004", pwd40, pwd40},
        {"41 characters are cut to 40", "9999", "880004", pwd41, pwd41, "9999", "880004", pwd41.substr(0, 40),
         pwd41.substr(0, 40)},
        {"broker cut at 10", "12345678901", "u", "", "", "1234567890", "u", "", ""},
        // 39 ASCII bytes and a double-byte character: the character does not fit and is left out whole.
        {"no half character", "9999", "u", std::string(39, 'a') + "\xD6\xD0", "x", "9999", "u", std::string(39, 'a'),
         "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CThostFtdcUserPasswordUpdateField f = BuildFirstLoginPwdUpdate(c.broker, c.account, c.oldPwd, c.newPwd);
        // Reading the record as raw bytes, not by member, exposes a lost terminator: the string
        // would run on into the next field and fail the comparison.
        const char* bytes = reinterpret_cast<const char*>(&f);
        EXPECT_EQ(c.wantBroker, std::string(bytes + 0));
        EXPECT_EQ(c.wantAccount, std::string(bytes + 11));
        EXPECT_EQ(c.wantOld, std::string(bytes + 27));
        EXPECT_EQ(c.wantNew, std::string(bytes + 68));
        // Every byte after a field's text is zero up to the field's end.
        const size_t at[] = {0, 11, 27, 68, 109};
        // The fifth offset, 109, only marks the end of the last field. With a 40-character old
        // password the text ends at 27 + 40 = 67, leaving one byte to check before the new
        // password at 68.
        for (int i = 0; i < 4; ++i)
            for (size_t b = at[i] + std::strlen(bytes + at[i]); b < at[i + 1]; ++b) EXPECT_EQ(0, bytes[b]) << b;
    }
}

TEST(ProxySetupRules, TypeItemsAreCaseSensitive) {
    const struct {
        const char* type;
        int item;
        const char* written;
    } cases[] = {{"socks4", 1, "socks4"}, {"socks5", 2, "socks5"}, {"http", 3, "http"}, {"", 0, ""},
                 {"SOCKS5", 0, ""},       {"Http", 0, ""},          {"socks4a", 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.item, ProxyTypeToItem(c.type)) << c.type;
        // The round trip shows what an unknown type turns into: "SOCKS5" gives item 0, which is
        // written back as an empty type.
        EXPECT_EQ(c.written, ProxyItemToType(ProxyTypeToItem(c.type))) << c.type;
    }
    // Valid items run from 0 to 3; an index just outside either end yields the empty type.
    EXPECT_EQ("", ProxyItemToType(-1));
    EXPECT_EQ("", ProxyItemToType(4));
}

TEST(ProxySetupRules, FrontTextSplitAtTheLastColon) {
    const struct {
        const char* text;
        bool colon;
        const char *address, *port;
    } cases[] = {{"tcp://180.168.146.187:10130", true, "tcp://180.168.146.187", "10130"},
                 {"127.0.0.1:41205", true, "127.0.0.1", "41205"},
                 {"host:", true, "host", ""},
                 {":", true, "", ""},
                 {"no-colon-here", false, "", ""},
                 {"", false, "", ""}};
    for (const auto& c : cases) {
        // Seeded with non-empty texts so that the rows without a colon prove both outputs are
        // cleared, not left as they were.
        std::string address = "x", port = "y";
        EXPECT_EQ(c.colon, SplitFrontText(c.text, address, port)) << c.text;
        EXPECT_EQ(c.address, address) << c.text;
        EXPECT_EQ(c.port, port) << c.text;
        // Joining undoes the split only where there was a colon. "no-colon-here" leaves two empty
        // parts, and joining those gives ":" instead of the text.
        if (c.colon) {
            EXPECT_EQ(c.text, JoinFrontText(address, port));
        }
    }
    EXPECT_EQ(":", JoinFrontText("", ""));
}

TEST(ProxySetupRules, RowsOfSelectedBlocksOnceHighestFirst) {
    // Row 4 lies in two blocks but is listed once. Descending order matters to a caller deleting
    // one by one: removing row 5 leaves the indexes 4, 3 and 1 valid.
    EXPECT_EQ((std::vector<int>{5, 4, 3, 1}), RowsToDelete({{1, 1}, {3, 5}, {4, 4}}, 6));
    // A block reaching past both ends is clipped to the existing rows: -1 to 7 over three rows
    // becomes 0 to 2.
    EXPECT_EQ((std::vector<int>{2, 1, 0}), RowsToDelete({{-1, 7}}, 3));
    EXPECT_TRUE(RowsToDelete({}, 3).empty());
    EXPECT_TRUE(RowsToDelete({{0, 2}}, 0).empty());
}

namespace {

// Builds a link-state package by hand: a 12-byte head, then text fields of 3, 20, 20, 255, 3 and 3
// bytes, 316 in all. The third head number repeats that total.
std::string LinkPackage(const char* type, const char* exchange, const char* name, const char* comment,
                        const char* status, const char* severity) {
    std::string p(316, '\0');
    const int32_t head[3] = {67, 0, 316};
    std::memcpy(&p[0], head, sizeof head);
    // Copies at most the field's width and adds no terminator. Shorter texts end at the zero fill,
    // while a text of full width runs straight into the next field, as the last test row needs.
    auto put = [&](size_t at, size_t width, const char* text) { std::memcpy(&p[at], text, std::min(width, std::strlen(text))); };
    put(12, 3, type);
    put(15, 20, exchange);
    put(35, 20, name);
    put(55, 255, comment);
    put(310, 3, status);
    put(313, 3, severity);
    return p;
}

} // namespace

TEST(LinkStatusRecordRead, KeysTablesAndUnterminatedFields) {
    struct Case {
        const char* name;
        std::string package;
        LinkStatusRow want;
    };
    const std::string full(255, 'c');
    // Numbers are compared by value, so "01" counts as type 1 and takes the exchange as its key,
    // even an empty one. Other types keep their own text as key. Values outside the tables, and
    // texts such as "-1" or " 2", give empty names.
    const Case cases[] = {
        {"exchange link keyed by exchange", LinkPackage("1", "SHFE", "gw1", "ok", "1", "1"),
         {"SHFE", "Exchange", "gw1", "ok", "Running", "Information"}},
        {"other types keyed by the type text", LinkPackage("5", "SHFE", "md", "", "4", "5"),
         {"5", "MD", "md", "", "Offline", "Fatal"}},
        {"out of range", LinkPackage("12", "X", "n", "", "7", "9"), {"12", "", "n", "", "", ""}},
        {"not numbers", LinkPackage("a", "X", "n", "", "-1", " 2"), {"a", "", "n", "", "", ""}},
        {"type 1 without an exchange name", LinkPackage("1", "", "n", "", "0", "0"), {"", "Exchange", "n", "", "", ""}},
        {"leading zero", LinkPackage("01", "DCE", "n", "", "02", "003"), {"DCE", "Exchange", "n", "", "Closed", "Attention"}},
        // Every field filled to its width: each is read within it.
        {"no terminators",
         LinkPackage("999", "EEEEEEEEEEEEEEEEEEEE", "NNNNNNNNNNNNNNNNNNNN", full.c_str(), "222", "333"),
         {"999", "", std::string(20, 'N'), full, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a pointer is passed, without a length, so the reader depends on the fixed layout
        // and the package must hold all 316 bytes.
        const LinkStatusRow r = ReadLinkStatus(c.package.data());
        EXPECT_EQ(c.want.Key, r.Key);
        EXPECT_EQ(c.want.Type, r.Type);
        EXPECT_EQ(c.want.Name, r.Name);
        EXPECT_EQ(c.want.Comment, r.Comment);
        EXPECT_EQ(c.want.Status, r.Status);
        EXPECT_EQ(c.want.Severity, r.Severity);
    }
}
