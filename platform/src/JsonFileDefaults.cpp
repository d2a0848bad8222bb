#include "kvip/platform/JsonFileDefaults.hpp"

#include "kvip/platform/RegularFileRead.hpp"
#include "kvip/platform/SettingsDocument.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kvip {

JsonFileDefaults::JsonFileDefaults(QString filePath, SystemLog& log)
    : filePath_(std::move(filePath)), log_(log) {
    load();
}

JsonFileDefaults::~JsonFileDefaults() {
    sync();
}

QString JsonFileDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kvip-ai/settings.json");
}

bool JsonFileDefaults::sync() {
    if (dirty_) {
        write();
    }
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

std::optional<DefaultsValue> JsonFileDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) {
        return it->second;
    }
    return std::nullopt;
}

void JsonFileDefaults::setValue(const std::string& key, DefaultsValue value) {
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
    scheduleFlush();
}

void JsonFileDefaults::keepBeforeReplacing(const std::string& key) {
    keepText(replacedLoaded_ ? encodeSettingsDocument(values_) : loadedText_, {key});
}

void JsonFileDefaults::keepText(const QByteArray& text, const std::set<std::string>& keys) {
    if (!keptText_) {
        keptText_ = text;
    }
    keptKeys_.insert(keys.begin(), keys.end());
}

void JsonFileDefaults::load() {
    auto read = readRegularFile(filePath_, maxFileBytes);
    switch (read.outcome) {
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
    loadedText_ = std::move(read.bytes);
    if (!decoded->unreadableKeys.empty()) {
        keepText(loadedText_, decoded->unreadableKeys);
    }
}

QString JsonFileDefaults::freeAsideName() const {
    auto stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto aside = filePath_ + QStringLiteral(".corrupt-") + stamp;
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
    if (!keptText_) {
        return std::nullopt;
    }
    const auto aside = freeAsideName();
    QSaveFile copy(aside);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        copy.write(*keptText_) != keptText_->size() || !copy.commit()) {
        return QStringLiteral("kopien %1 kunne ikke skrives: %2").arg(aside, copy.errorString());
    }
    QStringList keys;
    for (const auto& key : keptKeys_) {
        keys << QLatin1Char('"') + QString::fromStdString(key) + QLatin1Char('"');
    }
    log_.log(QStringLiteral("Kvip AI: indstillingsfilen %1 havde værdier, der ikke kunne læses "
                            "(%2); filen er gemt uændret som %3")
                 .arg(filePath_, keys.join(QStringLiteral(", ")), aside)
                 .toStdString());
    keptText_.reset();
    keptKeys_.clear();
    return std::nullopt;
}

void JsonFileDefaults::scheduleFlush() {
    if (!QCoreApplication::instance()) {
        write();
        return;
    }
    if (flushQueued_) {
        return;
    }
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        &flushContext_,
        [this] {
            flushQueued_ = false;
            sync();
        },
        Qt::QueuedConnection);
}

void JsonFileDefaults::write() {
    // QSaveFile writes a temporary file next to the target, syncs it and renames it over the
    // old one, so the file on disk is always either the old document or the new one.
    // The value that cannot be read is dropped by this write: keep the text it came in first.
    auto error = writeKeptCopy();
    if (!error) {
        error = saveDocument();
    }
    if (!error) {
        dirty_ = false;
        failing_ = false;
        replacedLoaded_ = true;
        loadedText_ = QByteArray();
        return;
    }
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
    // Unbuffered, so that the count returned is what reached the file: Qt reports a short
    // write (disk full) as a smaller count without an error, and QSaveFile would still commit
    // the truncated text.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    const auto document = encodeSettingsDocument(values_);
    const auto written = file.write(document);
    if (written == document.size()) {
        if (file.commit()) {
            return std::nullopt;
        }
        return file.errorString();
    }
    std::optional<QString> error =
        file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("kun %1 af %2 byte blev skrevet").arg(written).arg(document.size());
    file.cancelWriting();
    return error;
}

} // namespace kvip
