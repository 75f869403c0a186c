// GBK texts of the trader callbacks (log formats, glosses, titles); each with its text above it.
#pragma once

namespace traderspi_text {

// [%s][%d]:CTraderSpi::CTraderSpi(构造CTraderSpi对象)
inline constexpr char kLogConstructed[] = "[%s][%d]:CTraderSpi::CTraderSpi(\xB9\xB9\xD4\xEC" "CTraderSpi\xB6\xD4\xCF\xF3)";
// [%s][%d]:CTraderSpi::~CTraderSpi(析构CTraderSpi对象)
inline constexpr char kLogDestroyed[] = "[%s][%d]:CTraderSpi::~CTraderSpi(\xCE\xF6\xB9\xB9" "CTraderSpi\xB6\xD4\xCF\xF3)";
// [%s][%d]:OnFrontConnected(与交易所成功建立TCP连接)\n\t\t\t --->ReqUserLogin(用户登录请求):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],\t UserProductInfo=[%s]
inline constexpr char kLogFrontConnectedLogin[] = "[%s][%d]:OnFrontConnected(\xD3\xEB\xBD\xBB\xD2\xD7\xCB\xF9\xB3\xC9\xB9\xA6\xBD\xA8\xC1\xA2TCP\xC1\xAC\xBD\xD3)\n\t\t\t --->ReqUserLogin(\xD3\xC3\xBB\xA7\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],\t UserProductInfo=[%s]";
// [%s][%d]:OnFrontConnected(与交易所成功建立TCP连接)\n\t\t\t --->ReqAuthenticate(客户端认证请求):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],UserID=[%s],UserProductInfo=[%s]
inline constexpr char kLogFrontConnectedAuth[] = "[%s][%d]:OnFrontConnected(\xD3\xEB\xBD\xBB\xD2\xD7\xCB\xF9\xB3\xC9\xB9\xA6\xBD\xA8\xC1\xA2TCP\xC1\xAC\xBD\xD3)\n\t\t\t --->ReqAuthenticate(\xBF\xCD\xBB\xA7\xB6\xCB\xC8\xCF\xD6\xA4\xC7\xEB\xC7\xF3):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],UserID=[%s],UserProductInfo=[%s]";
// [%s][%d]:OnRspAuthenticate(客户端认证失败)，iRequestID=%d,pRspInfo=%x,pRspAuthenticateField=%x,ErrorID=%d,ErrorMsg=%s,UserProductInfo=%s
inline constexpr char kLogAuthFailed[] = "[%s][%d]:OnRspAuthenticate(\xBF\xCD\xBB\xA7\xB6\xCB\xC8\xCF\xD6\xA4\xCA\xA7\xB0\xDC)\xA3\xACiRequestID=%d,pRspInfo=%x,pRspAuthenticateField=%x,ErrorID=%d,ErrorMsg=%s,UserProductInfo=%s";
// [%s][%d]:OnRspAuthenticate(客户端认证响应)\n\t\t\t --->ReqUserLogin(用户登录请求):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],\t UserProductInfo=[%s]
inline constexpr char kLogAuthLogin[] = "[%s][%d]:OnRspAuthenticate(\xBF\xCD\xBB\xA7\xB6\xCB\xC8\xCF\xD6\xA4\xCF\xEC\xD3\xA6)\n\t\t\t --->ReqUserLogin(\xD3\xC3\xBB\xA7\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],\t UserProductInfo=[%s]";
// [%s][%d]:OnRspUserLogin(登录请求响应) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]\n\t\t\t TradingDay=[%s],\t LoginTime=[%s],\t BrokerID=[%s],\t UserID=[%s],\t SystemName=[%s]\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t MaxOrderRef[%s],\t SHFETime=[%s],\t DCETime=[%s],\n\t\t\t CZCETime[%s],\t FFEXTime=[%s],\t CurTickCount=[%ul]
inline constexpr char kLogRspUserLogin[] = "[%s][%d]:OnRspUserLogin(\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]\n\t\t\t TradingDay=[%s],\t LoginTime=[%s],\t BrokerID=[%s],\t UserID=[%s],\t SystemName=[%s]\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t MaxOrderRef[%s],\t SHFETime=[%s],\t DCETime=[%s],\n\t\t\t CZCETime[%s],\t FFEXTime=[%s],\t CurTickCount=[%ul]";
// [%s][%d]:OnRspUserLogin(登录请求响应),pRspUserLogin is NULL
inline constexpr char kLogRspUserLoginNull[] = "[%s][%d]:OnRspUserLogin(\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pRspUserLogin is NULL";
// [%s][%d]:OnRspUserLogin(登录请求响应)\n\t\t\t --->ReqQrySettlementInfoConfirm(请求查询投资者结算结果确认):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]
inline constexpr char kLogLoginQrySettlement[] = "[%s][%d]:OnRspUserLogin(\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6)\n\t\t\t --->ReqQrySettlementInfoConfirm(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB\xC8\xB7\xC8\xCF):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]";
// [%s][%d]:OnRspQrySettlementInfoConfirm(请求查询投资者结算结果确认响应)\n\t\t\t m_bSettlementInfoConfirmed=%d\n\t\t\t pSettlementInfoConfirm=%x \n\t\t\t BrokerID=%s InvestorID=%s ConfirmDate=%s ConfirmTime=%s
inline constexpr char kLogQrySettlementConfirm[] = "[%s][%d]:OnRspQrySettlementInfoConfirm(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB\xC8\xB7\xC8\xCF\xCF\xEC\xD3\xA6)\n\t\t\t m_bSettlementInfoConfirmed=%d\n\t\t\t pSettlementInfoConfirm=%x \n\t\t\t BrokerID=%s InvestorID=%s ConfirmDate=%s ConfirmTime=%s";
// [%s][%d]:OnRspSettlementInfoConfirm(投资者结算结果确认响应),ErrorID=[%d],ErrorMsg=[%s]
inline constexpr char kLogRspSettlementConfirm[] = "[%s][%d]:OnRspSettlementInfoConfirm(\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB\xC8\xB7\xC8\xCF\xCF\xEC\xD3\xA6),ErrorID=[%d],ErrorMsg=[%s]";
// [%s][%d]:打开保证金监管系统资金账户页面
inline constexpr char kLogOpenCfmmcPage[] = "[%s][%d]:\xB4\xF2\xBF\xAA\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xD2\xB3\xC3\xE6";
// [%s][%d]:监控中心站点未设置(ctpauth.ini的CfmmcHost为空)，不打开保证金监管系统资金账户页面
inline constexpr char kLogNoCfmmcHost[] = "[%s][%d]:\xBC\xE0\xBF\xD8\xD6\xD0\xD0\xC4\xD5\xBE\xB5\xE3\xCE\xB4\xC9\xE8\xD6\xC3(ctpauth.ini\xB5\xC4" "CfmmcHost\xCE\xAA\xBF\xD5)\xA3\xAC\xB2\xBB\xB4\xF2\xBF\xAA\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xD2\xB3\xC3\xE6";
// [%s][%d]:OnRspQryCFMMCTradingAccountKey(查询保证金监管系统经纪公司资金账户密钥响应) ErrorID=[%d],ErrorMsg=[%s], nRequestID=%d bIsLast=%d
inline constexpr char kLogQryKey[] = "[%s][%d]:OnRspQryCFMMCTradingAccountKey(\xB2\xE9\xD1\xAF\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xBE\xAD\xBC\xCD\xB9\xAB\xCB\xBE\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xC3\xDC\xD4\xBF\xCF\xEC\xD3\xA6) ErrorID=[%d],ErrorMsg=[%s], nRequestID=%d bIsLast=%d";
// [%s][%d]:OnRspQryCFMMCTradingAccountKey(查询保证金监管系统经纪公司资金账户密钥响应) pRspInfo==NULL, nRequestID=%d bIsLast=%d
// [%s][%d]:OnRspQueryCFMMCTradingAccountToken(请求查询监控中心用户令牌响应) ErrorID=[%d],ErrorMsg=[%s], nRequestID=%d bIsLast=%d
inline constexpr char kLogQueryToken[] = "[%s][%d]:OnRspQueryCFMMCTradingAccountToken(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBC\xE0\xBF\xD8\xD6\xD0\xD0\xC4\xD3\xC3\xBB\xA7\xC1\xEE\xC5\xC6\xCF\xEC\xD3\xA6) ErrorID=[%d],ErrorMsg=[%s], nRequestID=%d bIsLast=%d";
// [%s][%d]:OnRspQueryCFMMCTradingAccountToken(请求查询监控中心用户令牌响应) pRspInfo==NULL, nRequestID=%d bIsLast=%d
inline constexpr char kLogQueryTokenNoInfo[] = "[%s][%d]:OnRspQueryCFMMCTradingAccountToken(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBC\xE0\xBF\xD8\xD6\xD0\xD0\xC4\xD3\xC3\xBB\xA7\xC1\xEE\xC5\xC6\xCF\xEC\xD3\xA6) pRspInfo==NULL, nRequestID=%d bIsLast=%d";
// Takes four arguments in this order: a string and an int for the bracketed prefix, then
// nRequestID and bIsLast, both as ints. The words pRspInfo==NULL are plain text and take no
// argument, and with no response info there is no ErrorID or ErrorMsg to print, unlike in
// kLogQryKey. Its readable form stands above the two token formats. If the text is edited, a hex
// escape followed by one of 0-9, A-F or a-f must end its literal first, as kLogNoCfmmcHost does
// before CfmmcHost, or the compiler reads that character as part of the escape.
inline constexpr char kLogQryKeyNoInfo[] = "[%s][%d]:OnRspQryCFMMCTradingAccountKey(\xB2\xE9\xD1\xAF\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xBE\xAD\xBC\xCD\xB9\xAB\xCB\xBE\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xC3\xDC\xD4\xBF\xCF\xEC\xD3\xA6) pRspInfo==NULL, nRequestID=%d bIsLast=%d";
// [%s][%d]:打开保证金监管系统资金账户页面：Urlbuf=[%s]
inline constexpr char kLogOpenKeyPage[] = "[%s][%d]:\xB4\xF2\xBF\xAA\xB1\xA3\xD6\xA4\xBD\xF0\xBC\xE0\xB9\xDC\xCF\xB5\xCD\xB3\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xD2\xB3\xC3\xE6\xA3\xBAUrlbuf=[%s]";
// [%s][%d]:OnFrontDisconnected(与交易所失去TCP连接), Reason=[%#x]
inline constexpr char kLogFrontDisconnected[] = "[%s][%d]:OnFrontDisconnected(\xD3\xEB\xBD\xBB\xD2\xD7\xCB\xF9\xCA\xA7\xC8\xA5TCP\xC1\xAC\xBD\xD3), Reason=[%#x]";
// [%s][%d]:OnRspUserLogout(登出请求响应) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],
inline constexpr char kLogRspUserLogout[] = "[%s][%d]:OnRspUserLogout(\xB5\xC7\xB3\xF6\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],";
// [%s][%d]:OnRspUserLogout(登出请求响应),pUserLogout is NULL
inline constexpr char kLogRspUserLogoutNull[] = "[%s][%d]:OnRspUserLogout(\xB5\xC7\xB3\xF6\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pUserLogout is NULL";
// [%s][%d]:OnRspUserPasswordUpdate(用户口令更新请求响应) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s]
inline constexpr char kLogPasswordUpdate[] = "[%s][%d]:OnRspUserPasswordUpdate(\xD3\xC3\xBB\xA7\xBF\xDA\xC1\xEE\xB8\xFC\xD0\xC2\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s]";
// [%s][%d]:OnRspUserPasswordUpdate(用户口令更新请求响应),pUserPasswordUpdate is NULL
inline constexpr char kLogPasswordUpdateNull[] = "[%s][%d]:OnRspUserPasswordUpdate(\xD3\xC3\xBB\xA7\xBF\xDA\xC1\xEE\xB8\xFC\xD0\xC2\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pUserPasswordUpdate is NULL";
// [%s][%d]:OnRspTradingAccountPasswordUpdate(资金账户口令更新请求响应) : ErrorID=[%d],ErrorMsg=[%s],BrokerID=[%s] AccountID=[%s],nRequestID=[%d],bIsLast=[%d]
inline constexpr char kLogAccountPasswordUpdate[] = "[%s][%d]:OnRspTradingAccountPasswordUpdate(\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xBF\xDA\xC1\xEE\xB8\xFC\xD0\xC2\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrorID=[%d],ErrorMsg=[%s],BrokerID=[%s] AccountID=[%s],nRequestID=[%d],bIsLast=[%d]";
// [%s][%d]:OnRspTradingAccountPasswordUpdate(资金账户口令更新请求响应),pTradingAccountPasswordUpdate is NULL
inline constexpr char kLogAccountPasswordUpdateNull[] = "[%s][%d]:OnRspTradingAccountPasswordUpdate(\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xBF\xDA\xC1\xEE\xB8\xFC\xD0\xC2\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pTradingAccountPasswordUpdate is NULL";
// 中国期货市场监控中心 投资者查询服务系统
inline constexpr char kCfmmcTitle[] = "\xD6\xD0\xB9\xFA\xC6\xDA\xBB\xF5\xCA\xD0\xB3\xA1\xBC\xE0\xBF\xD8\xD6\xD0\xD0\xC4 \xCD\xB6\xD7\xCA\xD5\xDF\xB2\xE9\xD1\xAF\xB7\xFE\xCE\xF1\xCF\xB5\xCD\xB3";
// 商品期权仿真
inline constexpr char kGroupCommodityOption[] = "\xC9\xCC\xC6\xB7\xC6\xDA\xC8\xA8\xB7\xC2\xD5\xE6";
// 原油仿真
inline constexpr char kGroupCrudeOil[] = "\xD4\xAD\xD3\xCD\xB7\xC2\xD5\xE6";
// 完成
inline constexpr char kDone[] = "\xCD\xEA\xB3\xC9";
// 报单录入请求响应
inline constexpr char kGlossOrderInsert[] = "\xB1\xA8\xB5\xA5\xC2\xBC\xC8\xEB\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6";
// 报单操作请求响应
inline constexpr char kGlossOrderAction[] = "\xB1\xA8\xB5\xA5\xB2\xD9\xD7\xF7\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6";
// 预埋单录入请求响应
inline constexpr char kGlossParkedOrderInsert[] = "\xD4\xA4\xC2\xF1\xB5\xA5\xC2\xBC\xC8\xEB\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6";
// 预埋撤单录入请求响应
inline constexpr char kGlossParkedOrderAction[] = "\xD4\xA4\xC2\xF1\xB3\xB7\xB5\xA5\xC2\xBC\xC8\xEB\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6";
// 删除预埋单响应
inline constexpr char kGlossRemoveParkedOrder[] = "\xC9\xBE\xB3\xFD\xD4\xA4\xC2\xF1\xB5\xA5\xCF\xEC\xD3\xA6";
// 删除预埋撤单响应
inline constexpr char kGlossRemoveParkedOrderAction[] = "\xC9\xBE\xB3\xFD\xD4\xA4\xC2\xF1\xB3\xB7\xB5\xA5\xCF\xEC\xD3\xA6";
// 报单录入错误回报
inline constexpr char kGlossErrRtnOrderInsert[] = "\xB1\xA8\xB5\xA5\xC2\xBC\xC8\xEB\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// 报单操作错误回报
inline constexpr char kGlossErrRtnOrderAction[] = "\xB1\xA8\xB5\xA5\xB2\xD9\xD7\xF7\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// GBK of "条件单错误回报"
inline constexpr char kGlossErrRtnConditionalOrder[] = "\xCC\xF5\xBC\xFE\xB5\xA5\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// 报单通知
inline constexpr char kGlossRtnOrder[] = "\xB1\xA8\xB5\xA5\xCD\xA8\xD6\xAA";
// 成交通知
inline constexpr char kGlossRtnTrade[] = "\xB3\xC9\xBD\xBB\xCD\xA8\xD6\xAA";
// 请求查询报单响应
inline constexpr char kGlossQryOrder[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xB1\xA8\xB5\xA5\xCF\xEC\xD3\xA6";
// 请求查询成交响应
inline constexpr char kGlossQryTrade[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xB3\xC9\xBD\xBB\xCF\xEC\xD3\xA6";
// 请求查询预埋单响应
inline constexpr char kGlossQryParkedOrder[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB5\xA5\xCF\xEC\xD3\xA6";
// 请求查询预埋撤单响应
inline constexpr char kGlossQryParkedOrderAction[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB3\xB7\xB5\xA5\xCF\xEC\xD3\xA6";
// 查询最大报单数量响应
inline constexpr char kGlossQueryMaxOrderVolume[] = "\xB2\xE9\xD1\xAF\xD7\xEE\xB4\xF3\xB1\xA8\xB5\xA5\xCA\xFD\xC1\xBF\xCF\xEC\xD3\xA6";
// 请求查询资金账户响应
inline constexpr char kGlossQryTradingAccount[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7\xCF\xEC\xD3\xA6";
// 请求查询投资者响应
inline constexpr char kGlossQryInvestor[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xCF\xEC\xD3\xA6";
// 请求查询交易编码响应
inline constexpr char kGlossQryTradingCode[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xB1\xE0\xC2\xEB\xCF\xEC\xD3\xA6";
// 请求查询合约保证金率响应
inline constexpr char kGlossQryMarginRate[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xB1\xA3\xD6\xA4\xBD\xF0\xC2\xCA\xCF\xEC\xD3\xA6";
// 请求查询合约手续费率响应
inline constexpr char kGlossQryCommissionRate[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA\xCF\xEC\xD3\xA6";
// 请求查询期权合约手续费率响应
inline constexpr char kGlossQryOptionCommRate[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA\xCF\xEC\xD3\xA6";
// 请求查询期权交易成本响应
inline constexpr char kGlossQryOptionTradeCost[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC6\xDA\xC8\xA8\xBD\xBB\xD2\xD7\xB3\xC9\xB1\xBE\xCF\xEC\xD3\xA6";
// 请求查询交易所响应
inline constexpr char kGlossQryExchange[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xCB\xF9\xCF\xEC\xD3\xA6";
// 请求查询产品响应
inline constexpr char kGlossQryProduct[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xB2\xFA\xC6\xB7\xCF\xEC\xD3\xA6";
// 请求查询合约响应
inline constexpr char kGlossQryInstrument[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xCF\xEC\xD3\xA6";
// 请求查询投资者结算结果响应
inline constexpr char kGlossQrySettlementInfo[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB\xCF\xEC\xD3\xA6";
// 请求查询投资者持仓明细响应
inline constexpr char kGlossQryPositionDetail[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8\xCF\xEC\xD3\xA6";
// 请求查询投资者持仓响应
inline constexpr char kGlossQryPosition[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xB3\xD6\xB2\xD6\xCF\xEC\xD3\xA6";
// 请求查询投资者组合持仓明细响应
inline constexpr char kGlossQryPositionCombDetail[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xD7\xE9\xBA\xCF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8\xCF\xEC\xD3\xA6";
// 请求查询客户通知响应
inline constexpr char kGlossQryNotice[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBF\xCD\xBB\xA7\xCD\xA8\xD6\xAA\xCF\xEC\xD3\xA6";
// 请求查询转帐流水响应
inline constexpr char kGlossQryTransferSerial[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD7\xAA\xD5\xCA\xC1\xF7\xCB\xAE\xCF\xEC\xD3\xA6";
// 合约交易状态通知
inline constexpr char kGlossRtnInstrumentStatus[] = "\xBA\xCF\xD4\xBC\xBD\xBB\xD2\xD7\xD7\xB4\xCC\xAC\xCD\xA8\xD6\xAA";
// 交易通知
inline constexpr char kGlossRtnTradingNotice[] = "\xBD\xBB\xD2\xD7\xCD\xA8\xD6\xAA";
// 查询交易通知返回
inline constexpr char kGlossQryTradingNotice[] = "\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xCD\xA8\xD6\xAA\xB7\xB5\xBB\xD8";
// 请求查询签约银行响应
inline constexpr char kGlossQryContractBank[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC7\xA9\xD4\xBC\xD2\xF8\xD0\xD0\xCF\xEC\xD3\xA6";
// 请求查询经纪公司交易参数响应
inline constexpr char kGlossQryBrokerTradingParams[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBE\xAD\xBC\xCD\xB9\xAB\xCB\xBE\xBD\xBB\xD2\xD7\xB2\xCE\xCA\xFD\xCF\xEC\xD3\xA6";
// 请求查询银期签约关系响应
inline constexpr char kGlossQryAccountregister[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD2\xF8\xC6\xDA\xC7\xA9\xD4\xBC\xB9\xD8\xCF\xB5\xCF\xEC\xD3\xA6";
// 请求查询汇率响应
inline constexpr char kGlossQryExchangeRate[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBB\xE3\xC2\xCA\xCF\xEC\xD3\xA6";
// 开盘前
inline constexpr char kStatus0[] = "\xBF\xAA\xC5\xCC\xC7\xB0";
// 非交易
inline constexpr char kStatus1[] = "\xB7\xC7\xBD\xBB\xD2\xD7";
// 连续交易
inline constexpr char kStatus2[] = "\xC1\xAC\xD0\xF8\xBD\xBB\xD2\xD7";
// 集合竞价报单
inline constexpr char kStatus3[] = "\xBC\xAF\xBA\xCF\xBE\xBA\xBC\xDB\xB1\xA8\xB5\xA5";
// 集合竞价价格平衡
inline constexpr char kStatus4[] = "\xBC\xAF\xBA\xCF\xBE\xBA\xBC\xDB\xBC\xDB\xB8\xF1\xC6\xBD\xBA\xE2";
// 集合竞价撮合
inline constexpr char kStatus5[] = "\xBC\xAF\xBA\xCF\xBE\xBA\xBC\xDB\xB4\xE9\xBA\xCF";
// 收盘
inline constexpr char kStatus6[] = "\xCA\xD5\xC5\xCC";
// 期货发起银行资金转期货应答
inline constexpr char kGlossRspBankToFuture[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xD2\xF8\xD0\xD0\xD7\xCA\xBD\xF0\xD7\xAA\xC6\xDA\xBB\xF5\xD3\xA6\xB4\xF0";
// 期货发起期货资金转银行应答
inline constexpr char kGlossRspFutureToBank[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xC6\xDA\xBB\xF5\xD7\xCA\xBD\xF0\xD7\xAA\xD2\xF8\xD0\xD0\xD3\xA6\xB4\xF0";
// 期货发起查询银行余额应答
inline constexpr char kGlossRspQueryBankMoney[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xB2\xE9\xD1\xAF\xD2\xF8\xD0\xD0\xD3\xE0\xB6\xEE\xD3\xA6\xB4\xF0";
// 期货发起银行资金转期货通知
inline constexpr char kGlossRtnBankToFuture[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xD2\xF8\xD0\xD0\xD7\xCA\xBD\xF0\xD7\xAA\xC6\xDA\xBB\xF5\xCD\xA8\xD6\xAA";
// 期货发起期货资金转银行通知
inline constexpr char kGlossRtnFutureToBank[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xC6\xDA\xBB\xF5\xD7\xCA\xBD\xF0\xD7\xAA\xD2\xF8\xD0\xD0\xCD\xA8\xD6\xAA";
// 期货发起查询银行余额通知
inline constexpr char kGlossRtnQueryBankBalance[] = "\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xB2\xE9\xD1\xAF\xD2\xF8\xD0\xD0\xD3\xE0\xB6\xEE\xCD\xA8\xD6\xAA";
// 询价响应
inline constexpr char kGlossRspForQuoteInsert[] = "\xD1\xAF\xBC\xDB\xCF\xEC\xD3\xA6";
// 行权错误响应
inline constexpr char kGlossRspExecOrderInsert[] = "\xD0\xD0\xC8\xA8\xB4\xED\xCE\xF3\xCF\xEC\xD3\xA6";
// 执行宣告操作请求响应
inline constexpr char kGlossRspExecOrderAction[] = "\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6\xB2\xD9\xD7\xF7\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6";
// 询价录入错误回报
inline constexpr char kGlossErrRtnForQuoteInsert[] = "\xD1\xAF\xBC\xDB\xC2\xBC\xC8\xEB\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// 执行宣告录入错误回报
inline constexpr char kGlossErrRtnExecOrderInsert[] = "\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6\xC2\xBC\xC8\xEB\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// 执行宣告操作错误回报
inline constexpr char kGlossErrRtnExecOrderAction[] = "\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6\xB2\xD9\xD7\xF7\xB4\xED\xCE\xF3\xBB\xD8\xB1\xA8";
// 请求查询执行宣告响应
inline constexpr char kGlossQryExecOrder[] = "\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6\xCF\xEC\xD3\xA6";
// 行权通知
inline constexpr char kGlossRtnExecOrder[] = "\xD0\xD0\xC8\xA8\xCD\xA8\xD6\xAA";
// 询价通知
inline constexpr char kGlossRtnForQuoteRsp[] = "\xD1\xAF\xBC\xDB\xCD\xA8\xD6\xAA";

}  // namespace traderspi_text
