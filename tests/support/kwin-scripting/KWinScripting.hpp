#pragma once

// What KWin knows, for assertions: a JavaScript expression runs in a test-only KWin script
// (loaded over org.kde.KWin /Scripting, as any session program may) that sends its value as JSON
// back to this test over the bus; the script is unloaded again at once.

#include <QDBusInterface>
#include <QObject>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kvip::testing {

// KWin's scripting interface (loadScript, start, unloadScript), for scripts of a test's own.
QDBusInterface kwinScriptingInterface();
// `text` as a JavaScript string literal.
QString javaScriptString(const QString& text);

class KWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.kvip.test.KWinProbe")

public:
    KWinScripting();
    ~KWinScripting() override;

    // The value of `expression` in KWin's scripting (`workspace` and the rest); nullopt when the
    // script could not be loaded or did not answer, the exception's text under "error" when the
    // expression threw.
    std::optional<nlohmann::json> evaluate(const std::string& expression);

public Q_SLOTS:
    Q_SCRIPTABLE void Report(const QString& token, const QString& json);

private:
    std::map<QString, std::string> reports_;
    int next_ = 0;
};

} // namespace kvip::testing
