#include "SyslogSystemLog.hpp"

#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace kvip {

SyslogSystemLog::SyslogSystemLog(const char* identifier) : toTerminal_(isatty(STDERR_FILENO) == 1) {
    openlog(identifier, LOG_PID, LOG_USER);
}

SyslogSystemLog::~SyslogSystemLog() {
    closelog();
}

void SyslogSystemLog::log(const std::string& line) {
    syslog(LOG_NOTICE, "%s", line.c_str());
    if (toTerminal_)
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace kvip
