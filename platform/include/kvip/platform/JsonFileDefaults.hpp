#pragma once

#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QObject>
#include <QString>
#include <map>
#include <set>

namespace kvip {

// A user-defaults domain kept in one human-readable JSON file. Each value is stored with its
// type, so booleans, integers, doubles, strings, data and string arrays come back as they went
// in. Every assignment reaches the disk, by an atomic replace of the whole file, before the
// current turn of the event loop ends (at once when there is no QCoreApplication). Used on one
// thread only.
class JsonFileDefaults : public DefaultsDomain {
public:
    // Loads `filePath`. What cannot be read as a settings document (not a regular file once
    // links are followed, larger than maxFileBytes, not a document) is renamed aside (kept
    // next to it as "<name>.corrupt-<time>"), `log` gets one line, and the domain starts
    // empty. A missing file is an empty domain. A value that cannot be read holds nothing; the
    // file is then copied aside, with one line, before the first write drops that value.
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
    void keepBeforeReplacing(const std::string& key) override;

    // A real settings file is a few kB.
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

protected:
    std::optional<DefaultsValue> storedValue(const std::string& key) const override;
    void setValue(const std::string& key, DefaultsValue value) override;

private:
    void load();
    void moveAside(const QString& reason);
    QString freeAsideName() const;
    void keepText(const QByteArray& text, const std::set<std::string>& keys);
    // Writes the text to keep aside, if any; the reason when that failed.
    std::optional<QString> writeKeptCopy();
    void scheduleFlush();
    void write();
    // Replaces the file with the current values; the reason when that failed.
    std::optional<QString> saveDocument() const;

    QString filePath_;
    SystemLog& log_;
    std::map<std::string, DefaultsValue> values_;
    // The file as loaded, until the first write replaces it.
    QByteArray loadedText_;
    bool replacedLoaded_ = false;
    // What to copy aside before the next write, and the keys that could not be read in it.
    std::optional<QByteArray> keptText_;
    std::set<std::string> keptKeys_;
    bool dirty_ = false;
    bool flushQueued_ = false;
    // Set after a failed write so that a run of failures is logged once.
    bool failing_ = false;
    // Target of the queued flush; destroying it drops a flush still in the queue.
    QObject flushContext_;
};

} // namespace kvip
