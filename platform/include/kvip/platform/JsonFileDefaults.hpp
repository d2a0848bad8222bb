#pragma once

#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QObject>
#include <QString>
#include <map>

namespace kvip {

// A user-defaults domain kept in one human-readable JSON file. Each value is stored with its
// type, so booleans, integers, doubles, strings, data and string arrays come back as they went
// in. Every assignment reaches the disk, by an atomic replace of the whole file, before the
// current turn of the event loop ends (at once when there is no QCoreApplication). Used on one
// thread only.
class JsonFileDefaults : public DefaultsDomain {
public:
    // Loads `filePath`. A file that cannot be read as a settings document is renamed aside
    // (kept next to it as "<name>.corrupt-<time>"), `log` gets one line, and the domain starts
    // empty. A missing file is an empty domain.
    JsonFileDefaults(QString filePath, SystemLog& log);
    ~JsonFileDefaults() override;
    JsonFileDefaults(const JsonFileDefaults&) = delete;
    JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

    // "$XDG_CONFIG_HOME/kvip-ai/settings.json" (default "~/.config/kvip-ai/settings.json").
    static QString standardPath();

    const QString& filePath() const { return filePath_; }

    // Writes any pending change now; true when the file holds every value.
    bool sync();

    std::vector<std::string> storedKeys() const override;

protected:
    std::optional<DefaultsValue> storedValue(const std::string& key) const override;
    void setValue(const std::string& key, DefaultsValue value) override;

private:
    void load();
    void moveAside(const QString& reason);
    void scheduleFlush();
    void write();
    // Replaces the file with the current values; the reason when that failed.
    std::optional<QString> saveDocument() const;

    QString filePath_;
    SystemLog& log_;
    std::map<std::string, DefaultsValue> values_;
    bool dirty_ = false;
    bool flushQueued_ = false;
    // Set after a failed write so that a run of failures is logged once.
    bool failing_ = false;
    // Target of the queued flush; destroying it drops a flush still in the queue.
    QObject flushContext_;
};

} // namespace kvip
