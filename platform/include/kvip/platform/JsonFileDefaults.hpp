#pragma once

#include "kvip/platform/DefaultsDomain.hpp"
#include "kvip/platform/SettingsDocument.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <set>

namespace kvip {

class FileDescriptor;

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

    // "$XDG_CONFIG_HOME/kvip-ai/settings.json" (default "~/.config/kvip-ai/settings.json"), in
    // the folders of UserDirectories.
    static QString standardPath();

    const QString& filePath() const { return filePath_; }

    // Writes any pending change now; true when the file holds every value.
    bool sync();

    std::vector<std::string> storedKeys() const override;
    void keepBeforeReplacing(const std::string& key) override;

    // A real settings file is a few kB. Larger ones are read, but never than maxFileBytes;
    // what is written never passes it either, so that it is read again.
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
    // The file is indented for people to read up to this size, and compact beyond it.
    static constexpr qint64 maxIndentedBytes = 1024 * 1024;

protected:
    const DefaultsValue* storedValue(const std::string& key) const override;
    void setValue(const std::string& key, DefaultsValue value) override;

private:
    // How the file of `values` is laid out: indented unless that passes maxIndentedBytes.
    static SettingsLayout layoutFor(const SettingsValues& values);
    void load();
    void moveAside(const QString& reason);
    QString freeAsideName() const;
    // Keeps the file as it stands before the next write replaces it, naming `keys`.
    void keep(std::set<std::string> keys);
    // Writes the text to keep aside, if any; the reason when that failed.
    std::optional<QString> writeKeptCopy();
    void scheduleFlush();
    void write();
    // Replaces the file with the current values; the reason when that failed.
    std::optional<QString> saveDocument() const;

    QString filePath_;
    SystemLog& log_;
    std::map<std::string, DefaultsValue> values_;
    // The file as loaded, still open until the first write replaces it: a copy of it can then
    // still be made without holding its text.
    std::unique_ptr<FileDescriptor> loadedFile_;
    qint64 loadedBytes_ = 0;
    // What to copy aside before the next write (the loaded file, or a text of the values), and
    // the keys that could not be read in it.
    bool keepLoaded_ = false;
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
