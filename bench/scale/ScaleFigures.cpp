// kvip-scale-figures: the real kvip-ai with 10 to 10,000 actions over a catalogue of 200
// desktop entries (run it through run-scale-figures.sh, inside the desktop fixture). For each
// size: start until the single-instance socket answers (monitoring on), a second kvip-ai until
// the running copy has answered it and until its settings window (the Actions tab) is up, and
// a third kvip-ai started at once, while that window is being built.

#include "Desktop.hpp"
#include "Session.hpp"
#include "SettingsWindow.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kvip::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int catalogueSize = 200;
constexpr int runs = 3;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

QString median(std::vector<double> values) {
    if (values.empty()) {
        return QStringLiteral("n/a");
    }
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 ms (%2-%3)")
        .arg(values[values.size() / 2], 0, 'f', 0)
        .arg(values.front(), 0, 'f', 0)
        .arg(values.back(), 0, 'f', 0);
}

QString entryID(int i) {
    return QStringLiteral("org.example.Scale%1").arg(i, 3, 10, QLatin1Char('0'));
}

void writeCatalogue() {
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(folder);
    for (int i = 0; i < catalogueSize; ++i) {
        QFile file(folder + QLatin1Char('/') + entryID(i) + QStringLiteral(".desktop"));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Scale app %1\n"
                                  "Icon=utilities-terminal\nExec=true\n")
                       .arg(i)
                       .toUtf8());
    }
}

// Every modifier, a letter on a third of them, an application from the catalogue on most and
// one the system does not know on every tenth.
Settings settingsWith(int actions) {
    static const char* const modifiers[] = {"none", "option", "command", "control"};
    std::vector<StoredAction> list;
    for (int i = 0; i < actions; ++i) {
        StoredAction action;
        action.modifier = modifiers[i % 4];
        if (i % 3 == 0) {
            action.keyCode = i % 40;
        }
        action.appID = i % 10 == 9 ? "org.example.Missing" + std::to_string(i)
                                   : entryID(i % catalogueSize).toStdString();
        list.push_back(action);
    }
    return Settings::withActions(std::move(list));
}

bool socketAnswers() {
    QLocalSocket probe;
    probe.connectToServer(session::runtimeSocket());
    return probe.waitForConnected(20);
}

struct Figures {
    std::vector<double> start, answered, window, third;
    int unanswered = 0; // copies that gave up on the running one
};

void measure(int actions, Figures& figures) {
    session::writeSettings(settingsWith(actions));
    QFile::remove(session::runtimeSocket());
    const auto started = Clock::now();
    KvipAI kvip;
    if (!waitUntil(socketAnswers, 300000)) {
        std::printf("%d actions: no socket\n", actions);
        return;
    }
    figures.start.push_back(millis(Clock::now() - started));

    const auto asked = Clock::now();
    KvipAI second; // hands over: the first copy shows its settings window
    const bool answered = second.waitForExit(300000) && second.exitCode() == 0;
    const auto answeredAt = Clock::now();
    if (answered) {
        figures.answered.push_back(millis(answeredAt - asked));
    } else {
        ++figures.unanswered;
    }
    KvipAI third; // asked while the window is being built
    const auto thirdAsked = Clock::now();
    if (third.waitForExit(300000) && third.exitCode() == 0) {
        figures.third.push_back(millis(Clock::now() - thirdAsked));
    } else {
        ++figures.unanswered;
    }
    if (waitUntil([&] { return settingsWindow::find(kvip.pid()).has_value(); }, 300000)) {
        figures.window.push_back(millis(Clock::now() - asked));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    writeCatalogue();
    std::printf("%-8s %-22s %-22s %-22s %-22s %s\n", "actions", "start -> monitoring",
                "2nd kvip-ai answered", "3rd, during the window", "Actions tab up", "gave up");
    for (int actions : {10, 100, 1000, 10000}) {
        Figures figures;
        for (int run = 0; run < (actions >= 10000 ? 1 : runs); ++run) {
            measure(actions, figures);
        }
        std::printf("%-8d %-22s %-22s %-22s %-22s %d\n", actions,
                    median(figures.start).toUtf8().constData(),
                    median(figures.answered).toUtf8().constData(),
                    median(figures.third).toUtf8().constData(),
                    median(figures.window).toUtf8().constData(), figures.unanswered);
        std::fflush(stdout);
    }
    return 0;
}
