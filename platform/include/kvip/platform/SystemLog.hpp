#pragma once

#include <string>

namespace kvip {

// Lines for the user's eyes or a later look into the log ("Kvip AI: …"): a settings file moved
// aside, a failed save, an application that is not installed. A backend writes each one where
// the user will find it, standard error included.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
};

} // namespace kvip
