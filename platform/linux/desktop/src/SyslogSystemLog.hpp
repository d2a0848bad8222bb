#pragma once

#include "kvip/platform/SystemLog.hpp"

namespace kvip {

// syslog(3) under the program's identifier, and standard error for every line: a program
// started from the desktop has no terminal, and often no system log socket either, while its
// standard error reaches the session's journal (or ~/.xsession-errors), as a terminal does when
// it is started by hand.
class SyslogSystemLog : public SystemLog {
public:
    // `identifier` must outlive the log (syslog keeps the pointer).
    explicit SyslogSystemLog(const char* identifier);
    ~SyslogSystemLog() override;
    void log(const std::string& line) override;
};

} // namespace kvip
