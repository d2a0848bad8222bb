#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace kvip {

// A file that appears whole or not at all: the bytes go to a new file beside `path`, which is
// synced and then renamed onto `path`. The rename replaces whatever `path` names, a link itself
// and never the file it points to, so nothing is ever written through a link. The new file
// keeps the permissions of a regular file it replaces. Used on one thread.
class FileReplacement {
public:
    explicit FileReplacement(QString path);
    // Removes the new file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends the bytes; false once anything has failed (a full disk), and from then on.
    bool write(std::string_view bytes);
    // Puts the new file in place; the reason when that, or any write before, failed.
    std::optional<QString> commit();

private:
    void fail(const QString& what);

    QString path_;
    QString temporary_;
    int fd_ = -1;
    std::optional<QString> error_;
};

} // namespace kvip
