#include "kvip/gnome/ExtensionInstaller.hpp"

#include "GLibPointers.hpp"
#include "ProgramIdentity.hpp"
#include "kvip/platform/RegularFileRead.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvip::gnome {

namespace {

const QString uuid = QStringLiteral("kvip-ai@kvip.dk");
const QStringList installedPrograms = {QStringLiteral("/usr/bin/kvip-ai"),
                                       QStringLiteral("/usr/local/bin/kvip-ai")};
constexpr int commandTimeoutMs = 60000;
// A list of program paths, one a line; far past this, it is not one.
constexpr qint64 maximumListBytes = 1 << 20;

struct Run {
    bool ok = false;
    QString output;
};

// Runs a program directly (no shell) and collects what it printed.
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(commandTimeoutMs))
        return {false, QStringLiteral("%1 kunne ikke startes").arg(program)};
    process.waitForFinished(commandTimeoutMs);
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

// Adds this program to the extension's allowed executables, keeping the file as the extension
// trusts it: a regular file of the user's, writable by the user alone. Empty when nothing had to
// change, else what was done (or what failed).
QString allowThisProgram(bool* ok) {
    *ok = true;
    const QString program = QString::fromStdString(runningProgram());
    if (installedPrograms.contains(program))
        return {};
    const QString folder = QString::fromStdString(UserDirectories::current().programConfig());
    const QString path = folder + QStringLiteral("/gnome-allowed-executables");
    // The extension trusts only a regular file itself, never one behind a link: anything else
    // at the list's place is left alone (not written through, nor waited on) and named.
    struct stat facts{};
    const bool present = ::lstat(QFile::encodeName(path).constData(), &facts) == 0;
    const auto read = readRegularFile(path, maximumListBytes);
    QString refusal;
    if ((present && !S_ISREG(facts.st_mode)) ||
        read.outcome == RegularFileRead::Outcome::notRegular)
        refusal = QStringLiteral("ikke en almindelig fil");
    else if (read.outcome == RegularFileRead::Outcome::tooLarge)
        refusal = QStringLiteral("filen er for stor");
    else if (read.outcome == RegularFileRead::Outcome::failed)
        refusal = read.error;
    if (!refusal.isEmpty()) {
        *ok = false;
        return QStringLiteral("kan ikke skrive %1: %2").arg(path, refusal);
    }
    QFile file(path);
    const bool listed = QString::fromUtf8(read.bytes).split(QLatin1Char('\n')).contains(program);
    if (!listed) {
        QDir().mkpath(folder);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *ok = false;
            return QStringLiteral("kan ikke skrive %1: %2").arg(path, file.errorString());
        }
        file.write((program + QLatin1Char('\n')).toUtf8());
        file.close();
    }
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    return listed ? QString()
                  : QStringLiteral("%1 er føjet til %2, så udvidelsen betjener denne kopi af "
                                   "programmet.")
                        .arg(program, path);
}

// Lists the extension as enabled in the shell's settings, so that the next login loads it even
// where the running shell could not enable it yet. False without the shell's schema.
bool enableAtLogin() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
    if (!schema)
        return false;
    const bool complete = g_settings_schema_has_key(schema, "enabled-extensions") &&
                          g_settings_schema_has_key(schema, "disabled-extensions");
    g_settings_schema_unref(schema);
    if (!complete)
        return false;
    glib::Object<GSettings> settings(g_settings_new("org.gnome.shell"));
    const auto edit = [&](const char* key, bool listed) {
        glib::Strv current(g_settings_get_strv(settings.get(), key));
        std::vector<const char*> next;
        bool found = false;
        for (char** each = current.get(); *each; ++each) {
            found = found || uuid == QLatin1String(*each);
            if (uuid != QLatin1String(*each))
                next.push_back(*each);
        }
        const QByteArray id = uuid.toUtf8();
        if (listed)
            next.push_back(id.constData());
        next.push_back(nullptr);
        if (found != listed)
            g_settings_set_strv(settings.get(), key, next.data());
    };
    edit("enabled-extensions", true);
    edit("disabled-extensions", false);
    g_settings_sync();
    return true;
}

} // namespace

int shellMajorVersion(const QString& versionOutput) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("GNOME Shell (\\d+)")).match(versionOutput);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString extensionVariantFor(int major) {
    if (major >= 45)
        return QStringLiteral("esm");
    if (major >= 43)
        return QStringLiteral("legacy");
    return {};
}

InstallResult installGnomeExtension() {
    const Run version = run(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
    const int major = shellMajorVersion(version.output);
    if (!version.ok || major == 0)
        return {false, QStringLiteral("GNOME Shell blev ikke fundet (gnome-shell --version: %1)")
                           .arg(version.output)};
    const QString variant = extensionVariantFor(major);
    if (variant.isEmpty())
        return {false, QStringLiteral(
                           "GNOME Shell %1 er for gammel; udvidelsen kræver GNOME 43 eller nyere")
                           .arg(major)};
    const QString folder = shippedFolder(QStringLiteral("gnome-extension/") + variant,
                                         QStringLiteral("metadata.json"));
    if (folder.isEmpty())
        return {false,
                QStringLiteral("udvidelsen (%1) blev ikke fundet ved programmet").arg(variant)};

    // gnome-extensions installs bundles: pack the folder with every file it holds.
    QTemporaryDir bundleDir;
    QStringList pack = {QStringLiteral("pack"), QStringLiteral("--force"),
                        QStringLiteral("--out-dir=") + bundleDir.path()};
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name != QLatin1String("extension.js") && name != QLatin1String("metadata.json"))
            pack << QStringLiteral("--extra-source=") + QDir(folder).filePath(name);
    pack << folder;
    const QString bundle = bundleDir.filePath(uuid + QStringLiteral(".shell-extension.zip"));
    for (const QStringList& arguments :
         {pack, QStringList{QStringLiteral("install"), QStringLiteral("--force"), bundle}}) {
        const Run step = run(QStringLiteral("gnome-extensions"), arguments);
        if (!step.ok)
            return {false, QStringLiteral("gnome-extensions %1 mislykkedes: %2")
                               .arg(arguments.first(), step.output)};
    }
    // A running shell that does not know the new extension yet refuses to enable it; the
    // settings then enable it at the next login.
    const bool enabledNow =
        run(QStringLiteral("gnome-extensions"), {QStringLiteral("enable"), uuid}).ok;
    if (!enabledNow && !enableAtLogin())
        return {false, QStringLiteral("udvidelsen er installeret, men kunne ikke slås til")};
    bool allowed = true;
    const QString allowance = allowThisProgram(&allowed);
    if (!allowed)
        return {false, allowance};
    QString message =
        QStringLiteral("GNOME Shell-udvidelsen %1 er installeret og slået til (til GNOME %2).")
            .arg(uuid)
            .arg(major);
    if (!allowance.isEmpty())
        message += QLatin1Char('\n') + allowance;
    message += QStringLiteral("\nLog ud og ind igen, hvis Kvip AI ikke finder udvidelsen.");
    return {true, message};
}

} // namespace kvip::gnome
