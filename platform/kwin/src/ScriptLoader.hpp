#pragma once

#include "KWinOwner.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QObject>
#include <QString>

namespace kvip::kwin {

// Loads the program's KWin script into KWin over KWin's scripting interface (org.kde.KWin
// /Scripting), with no install step: at once when KWin is on the bus, and again each time its
// name gets a new owner (KWin restarted). Before each load it unloads a script of the same
// plugin name, which a copy of the program that crashed leaves behind; it unloads its own when it
// goes (at quit). Failures are logged; the program then sees no pointer and no window.
class ScriptLoader : public QObject {
    Q_OBJECT
public:
    // `scriptFile` is the script's main.js; empty when it was not found beside the program
    // (logged once, and nothing is loaded).
    ScriptLoader(KWinOwner& kwin, SystemLog& log, QString scriptFile, QString pluginName,
                 QObject* parent = nullptr);
    ~ScriptLoader() override;

Q_SIGNALS:
    // KWin runs the script (the reply of its Script.run came).
    void running();

private:
    // One try (counted from 0) at loading the script into the current KWin.
    void load(int attempt);

    KWinOwner& kwin_;
    SystemLog& log_;
    QString scriptFile_;
    QString pluginName_;
    // The KWin connection each load was made for: a reply for an older one is dropped.
    QString loadingFor_;
};

// Where the program's KWin script is: the main.js of the folder shipped beside the program
// (installed or in the build tree), else empty.
QString shippedScriptFile();

} // namespace kvip::kwin
