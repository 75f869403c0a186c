// Log lines of the trading service.
#pragma once
#include "terminal/trading/RecordLog.h"

// One line of CPlatFormService's own log writer, headed by the source file's name and line.
#define SVC_LOG(fmt, ...)                                                                          \
    QM_RECORD_LOG(m_pWriteLog, "CPlatFormService", 2, "[%s][%d]:" fmt, __FILE_NAME__, __LINE__, \
                        ##__VA_ARGS__)
