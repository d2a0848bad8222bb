#pragma once

#include "kvip/platform/SystemLog.hpp"

namespace kvip {

// syslog(3) under the program's identifier (the journal takes it), and stderr as well when
// that is a terminal, so a program started by hand shows its log where it was started.
class SyslogSystemLog : public SystemLog {
public:
    // `identifier` must outlive the log (syslog keeps the pointer).
    explicit SyslogSystemLog(const char* identifier);
    ~SyslogSystemLog() override;
    void log(const std::string& line) override;

private:
    bool toTerminal_;
};

} // namespace kvip
