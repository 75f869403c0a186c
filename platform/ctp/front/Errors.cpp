#include "platform/ctp/front/Errors.h"

#include <iconv.h>
#include <map>
#include <mutex>
#include <string>

namespace qm::ctpfront {

namespace {

std::string ToGbk(const char* utf8)
{
    std::string in(utf8);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return in;
    out.resize(out.size() - dstLeft);
    return out;
}

const std::map<int, const char*>& Texts()
{
    static const std::map<int, const char*> texts = {
        {ERR_INVALID_LOGIN, "CTP:不合法的登录"},
        {ERR_NOT_LOGIN_YET, "CTP:还没有登录"},
        {ERR_NOT_AUTHENTICATED, "CTP:客户端未认证"},
        {ERR_BAD_FIELD, "CTP:报单字段有误"},
        {ERR_INSTRUMENT_NOT_FOUND, "CTP:找不到合约"},
        {ERR_DUPLICATE_ORDER_REF, "CTP:不允许重复报单"},
        {ERR_ORDER_NOT_FOUND, "CTP:撤单找不到相应报单"},
        {ERR_UNSUITABLE_ORDER_STATUS, "CTP:报单已全成交或已撤销，不能再撤"},
        {ERR_OVER_CLOSE_POSITION, "CTP:平仓量超过持仓量"},
        {ERR_INSUFFICIENT_MONEY, "CTP:资金不足"},
        {ERR_SETTLEMENT_NOT_CONFIRMED, "CTP:结算结果未确认"},
        {ERR_OVER_CLOSETODAY_POSITION, "CTP:平今仓位不足"},
        {ERR_OVER_CLOSEYESTERDAY_POSITION, "CTP:平昨仓位不足"},
        {ERR_AUTH_FAILED, "CTP:客户端认证失败"},
        {ERR_ORDER_TYPE_UNSUPPORTED, "CTP:交易所不支持的报单类型"},
        {ERR_WRONG_OLD_PASSWORD, "CTP:原口令不匹配"},
        {ERR_BAD_NEW_PASSWORD, "CTP:新口令不符合要求"},
        {ERR_WRONG_FUNDS_PASSWORD, "CTP:资金密码错误"},
        {ERR_BANK_NOT_REGISTERED, "CTP:未找到银期签约关系"},
        {ERR_WRONG_BANK_PASSWORD, "CTP:银行密码错误"},
        {ERR_BANK_INSUFFICIENT, "CTP:银行账户余额不足"},
        {ERR_BAD_AMOUNT, "CTP:转账金额有误"},
        {ERR_PARKED_NOT_FOUND, "CTP:找不到预埋单"},
        {ERR_EXEC_ORDER_NOT_FOUND, "CTP:找不到执行宣告"},
        {ERR_NOT_AN_OPTION, "CTP:不是期权合约"},
        {ERR_NOT_TRADING, "CTP:合约不在交易状态"},
        {ERR_NEED_RETRY, "CTP:查询未就绪，请稍后重试"},
        {ERR_PRICE_OUT_OF_LIMIT, "CTP:报单价格超出涨跌停板"},
        {ERR_UNSUPPORTED, "CTP:该功能暂不支持"},
    };
    return texts;
}

} // namespace

std::string_view Gbk(const char* utf8)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> cache;
    std::lock_guard<std::mutex> lk(mutex);
    auto it = cache.find(utf8);
    if (it == cache.end())
        it = cache.emplace(utf8, ToGbk(utf8)).first;
    return it->second;
}

const char* ErrorText(int id)
{
    auto it = Texts().find(id);
    return Gbk(it != Texts().end() ? it->second : "CTP:未知错误").data();
}

} // namespace qm::ctpfront
