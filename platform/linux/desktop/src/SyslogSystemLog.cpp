/*
 * Writes each line to syslog and standard error, passing it as an argument so percent signs in it
 * stay literal.
 */
#include "SyslogSystemLog.hpp"

#include <cstdio>
#include <syslog.h>

namespace kvip {

SyslogSystemLog::SyslogSystemLog(const char* identifier) {
    openlog(identifier, LOG_PID, LOG_USER);
}

SyslogSystemLog::~SyslogSystemLog() {
    closelog();
}

void SyslogSystemLog::log(const std::string& line) {
    syslog(LOG_NOTICE, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace kvip
