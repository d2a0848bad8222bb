/*
 * Keeps settings in memory and saves them as one document in a file. The constructor loads the
 * file, or moves it aside when it cannot be used; setValue() marks the values dirty and schedules
 * a write, and sync() writes at once if anything is pending. Before a write replaces values that
 * could not be read, the earlier contents are copied to a separate file. State that a failed write
 * still needs is left in place, so the next setValue() or sync() tries again.
 */
#include "kvip/platform/JsonFileDefaults.hpp"

#include "RegularFileWrite.hpp"
#include "kvip/platform/RegularFileRead.hpp"
#include "kvip/platform/SettingsDocument.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvip {

JsonFileDefaults::JsonFileDefaults(QString filePath, SystemLog& log)
    : filePath_(std::move(filePath)), log_(log) {
    load();
}

JsonFileDefaults::~JsonFileDefaults() {
    // Saves a change whose queued flush has not run yet.
    sync();
}

QString JsonFileDefaults::standardPath() {
    return QFile::decodeName(
        QByteArray::fromStdString(UserDirectories::current().programConfig() + "/settings.json"));
}

bool JsonFileDefaults::sync() {
    if (dirty_) {
        write();
    }
    // True when nothing was pending or the write succeeded; write() clears dirty_ only on success.
    return !dirty_;
}

std::vector<std::string> JsonFileDefaults::storedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) {
        keys.push_back(entry.first);
    }
    return keys;
}

const DefaultsValue* JsonFileDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) {
        return &it->second;
    }
    return nullptr;
}

void JsonFileDefaults::setValue(const std::string& key, DefaultsValue value) {
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
    scheduleFlush();
}

// Must be called before the value is replaced: once the loaded file has been let go, the copy is
// made from the values as they are at this moment.
void JsonFileDefaults::keepBeforeReplacing(const std::string& key) {
    keep({key});
}

void JsonFileDefaults::keep(std::set<std::string> keys) {
    // Picks one source for the copy, the first time only. While the loaded file is still held, its
    // own bytes are used; after a successful write has released it, the current values are encoded
    // instead. Later calls just add keys, so the earliest contents are the ones kept.
    if (!keepLoaded_ && !keptText_) {
        keepLoaded_ = loadedFile_ != nullptr;
        if (!keepLoaded_) {
            keptText_ = encodeSettingsDocument(values_, layoutFor(values_));
        }
    }
    keptKeys_.merge(keys);
}

SettingsLayout JsonFileDefaults::layoutFor(const SettingsValues& values) {
    return settingsDocumentSize(values, SettingsLayout::indented, maxIndentedBytes) <=
                   maxIndentedBytes
               ? SettingsLayout::indented
               : SettingsLayout::compact;
}

void JsonFileDefaults::load() {
    auto read = readRegularFile(filePath_, maxFileBytes);
    switch (read.outcome) {
    // A missing file is the normal first start: no values and no log line.
    case RegularFileRead::Outcome::missing:
        return;
    case RegularFileRead::Outcome::notRegular:
        moveAside(QStringLiteral("ikke en almindelig fil"));
        return;
    case RegularFileRead::Outcome::tooLarge:
        moveAside(QStringLiteral("større end %1 MiB").arg(maxFileBytes / (1024 * 1024)));
        return;
    case RegularFileRead::Outcome::failed:
        moveAside(read.error);
        return;
    case RegularFileRead::Outcome::read:
        break;
    }
    auto decoded = decodeSettingsDocument(read.bytes);
    if (!decoded) {
        moveAside(QStringLiteral("ikke et gyldigt indstillingsdokument"));
        return;
    }
    values_ = std::move(decoded->values);
    // The open file is held so that its exact bytes can be copied later, and loadedBytes_ records
    // how many. It must be set before keep() below, which otherwise would encode values_, where
    // the unreadable values are absent.
    loadedFile_ = std::make_unique<FileDescriptor>(std::move(read.file));
    loadedBytes_ = read.bytes.size();
    if (!decoded->unreadableKeys.empty()) {
        // This only notes what to keep. The copy is made by the next write, so a program that just
        // reads its settings leaves no extra file.
        keep(std::move(decoded->unreadableKeys));
    }
}

QString JsonFileDefaults::freeAsideName() const {
    auto stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto aside = filePath_ + QStringLiteral(".corrupt-") + stamp;
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    // When the plain name is taken, the suffixes -2, -3 and so on are tried.
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n) {
        aside =
            filePath_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    return aside;
}

void JsonFileDefaults::moveAside(const QString& reason) {
    const auto aside = freeAsideName();
    // A plain rename moves a link, FIFO or folder itself; QFile::rename could fall back to
    // copying, which reads what must not be read.
    if (QDir().rename(filePath_, aside)) {
        log_.log(QStringLiteral(
                     "Kvip AI: indstillingsfilen %1 kunne ikke læses (%2); den er flyttet til %3")
                     .arg(filePath_, reason, aside)
                     .toStdString());
    } else {
        log_.log(
            QStringLiteral("Kvip AI: indstillingsfilen %1 kunne ikke læses (%2) og ikke flyttes")
                .arg(filePath_, reason)
                .toStdString());
    }
}

std::optional<QString> JsonFileDefaults::writeKeptCopy() {
    // Nothing to keep counts as success, so write() goes on to save the document.
    if (!keepLoaded_ && !keptText_) {
        return std::nullopt;
    }
    const auto aside = freeAsideName();
    FileReplacement copy(aside);
    const auto write = [&copy](std::string_view piece) { return copy.write(piece); };
    // keep() sets either keepLoaded_ or keptText_, so only one of the two sources is written.
    auto error = keepLoaded_ ? readAgain(*loadedFile_, loadedBytes_, write) : std::nullopt;
    if (keptText_) {
        write(
            std::string_view(keptText_->constData(), static_cast<std::size_t>(keptText_->size())));
    }
    if (!error) {
        error = copy.commit();
    }
    if (error) {
        return QStringLiteral("kopien %1 kunne ikke skrives: %2").arg(aside, *error);
    }
    // A hostile file may hold a million of them, or one of a million letters: the line names
    // the first few, each cut short.
    constexpr std::size_t namedKeys = 20;
    constexpr std::size_t keyLetters = 100;
    QStringList keys;
    for (const auto& key : keptKeys_) {
        // Checked before adding a name: 25 keys give 20 names and "og 5 andre", while exactly 20
        // give just the names.
        if (static_cast<std::size_t>(keys.size()) == namedKeys) {
            keys << QStringLiteral("og %1 andre").arg(keptKeys_.size() - namedKeys);
            break;
        }
        // No letter takes more than 4 bytes.
        QString name = QString::fromStdString(key.substr(0, 4 * keyLetters));
        // The byte cut above can split a character at the end of a long key. Its 400 bytes still
        // decode to more than 100 UTF-16 units, so this shortening removes the damaged tail.
        if (name.size() > static_cast<qsizetype>(keyLetters)) {
            name = name.left(keyLetters) + QStringLiteral("…");
        }
        keys << QLatin1Char('"') + name + QLatin1Char('"');
    }
    log_.log(QStringLiteral("Kvip AI: indstillingsfilen %1 havde værdier, der ikke kunne læses "
                            "(%2); filen er gemt uændret som %3")
                 .arg(filePath_, keys.join(QStringLiteral(", ")), aside)
                 .toStdString());
    // Cleared only once the copy is committed. If the copy fails, the next write tries it again;
    // if only the document fails afterwards, no second copy is made.
    keepLoaded_ = false;
    keptText_.reset();
    keptKeys_.clear();
    return std::nullopt;
}

void JsonFileDefaults::scheduleFlush() {
    // Without an application object there is no event loop to run a queued flush, so the value is
    // written immediately.
    if (!QCoreApplication::instance()) {
        write();
        return;
    }
    // Many setValue() calls before the event loop runs again share one write.
    if (flushQueued_) {
        return;
    }
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        &flushContext_,
        [this] {
            // Cleared before sync(), so that a change made from here on can queue a new flush.
            flushQueued_ = false;
            sync();
        },
        Qt::QueuedConnection);
}

void JsonFileDefaults::write() {
    // The value that cannot be read is dropped by this write: keep the text it came in first.
    auto error = writeKeptCopy();
    // If the copy failed, the document is not saved either, since saving would destroy the only
    // text of the unreadable values.
    if (!error) {
        error = saveDocument();
    }
    if (!error) {
        dirty_ = false;
        failing_ = false;
        // The path now holds the new document, so a later keep() must start from the values in
        // memory and not from the file once loaded.
        loadedFile_.reset();
        return;
    }
    // Only the first failure in a row is logged. Three failed writes give one line, and a success
    // in between makes the next failure count as new.
    if (!failing_) {
        failing_ = true;
        log_.log(QStringLiteral("Kvip AI: kunne ikke gemme indstillingerne i %1: %2")
                     .arg(filePath_, *error)
                     .toStdString());
    }
}

std::optional<QString> JsonFileDefaults::saveDocument() const {
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath())) {
        return QStringLiteral("mappen kunne ikke oprettes");
    }
    // The file on disk is always either the old document or the new one, whole; and never one
    // that the reader would refuse: a document that grows past maxFileBytes is not written.
    FileReplacement file(filePath_);
    qint64 size = 0;
    writeSettingsDocument(values_, layoutFor(values_), [&](std::string_view piece) {
        size += static_cast<qint64>(piece.size());
        // The piece that crosses the limit is counted but not written, which is how the check
        // below recognises an oversized document. That return comes before commit().
        return size <= maxFileBytes && file.write(piece);
    });
    if (size > maxFileBytes) {
        return QStringLiteral("indstillingerne fylder mere end de %1 MiB, der kan læses igen")
            .arg(maxFileBytes / (1024 * 1024));
    }
    return file.commit();
}

} // namespace kvip
