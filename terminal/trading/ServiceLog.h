// Log lines of the trading service.
#pragma once
#include "terminal/util/WriteLog.h"

// One line of CPlatFormService's own log writer, headed by the source file's name and line.
#define SVC_LOG(fmt, ...)                                                                          \
    CWriteLog::WriteLog(m_pWriteLog, "CPlatFormService", 2, "[%s][%d]:" fmt, __FILE_NAME__, __LINE__, \
                        ##__VA_ARGS__)
