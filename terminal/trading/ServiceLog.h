// Log lines of the trading service.
#pragma once
#include "terminal/trading/RecordLog.h"
#include "terminal/util/LogSupport.h"

// One line of CPlatFormService's own log writer, headed by the source file's name and line.
// Its formats are UTF-8 in the source: the writer takes GBK, as the fields of the records are.
#define SVC_LOG(fmt, ...)                                                                                  \
    do {                                                                                                   \
        if (false) recordlog::CheckFormat("[%s][%d]:" fmt, __FILE_NAME__, __LINE__, ##__VA_ARGS__);        \
        recordlog::Write(m_pWriteLog, "CPlatFormService", 2, qm_log::GbkOfLiteral("[%s][%d]:" fmt), __FILE_NAME__, \
                         __LINE__, ##__VA_ARGS__);                                                         \
    } while (0)
