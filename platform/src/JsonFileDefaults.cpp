#include "kvip/platform/JsonFileDefaults.hpp"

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

void JsonFileDefaults::load() {
    QFile file(filePath_);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(file.errorString());
        return;
    }
    auto decoded = decodeSettingsDocument(file.readAll());
    file.close();
    if (!decoded) {
        moveAside(QStringLiteral("ikke et gyldigt indstillingsdokument"));
        return;
    }
    values_ = std::move(*decoded);
}

void JsonFileDefaults::moveAside(const QString& reason) {
    auto stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto aside = filePath_ + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside =
            filePath_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    QFile file(filePath_);
    if (file.rename(aside)) {
        log_.log(QStringLiteral(
                     "Kvip AI: indstillingsfilen %1 kunne ikke læses (%2); den er flyttet til %3")
                     .arg(filePath_, reason, aside)
                     .toStdString());
    } else {
        log_.log(QStringLiteral(
                     "Kvip AI: indstillingsfilen %1 kunne ikke læses (%2) og ikke flyttes: %3")
                     .arg(filePath_, reason, file.errorString())
                     .toStdString());
    }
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
    auto error = saveDocument();
    if (!error) {
        dirty_ = false;
        failing_ = false;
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
