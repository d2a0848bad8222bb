#pragma once

#include <QLocale>

namespace kvip::testing {

// Names sort by the user's locale: while one of these lives, it is American English, so that
// the expected orders do not depend on the machine's; the system's comes back after it.
struct EnglishLocale {
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(QLocale::system()); }
    EnglishLocale(const EnglishLocale&) = delete;
    EnglishLocale& operator=(const EnglishLocale&) = delete;
};

} // namespace kvip::testing
