#pragma once

#include <QString>
#include <optional>

namespace kvip {

// A folder that no other user can enter: a real folder (not a link), owned by this user, mode
// 0700. Nobody else can put a file or a socket in it, take one out or replace one.

// Why `path` is not such a folder (in Danish, naming the path), or nothing when it is one.
std::optional<QString> privateFolderProblem(const QString& path);

// `path` as such a folder, made (mode 0700) when nothing is there; why it is not one, or nothing.
std::optional<QString> makePrivateFolder(const QString& path);

// "<temporary folder>/<name>-<user ID>": this user's name for a folder in the shared temporary
// folder ($TMPDIR when it is an absolute path, else /tmp). Anyone may have made it first, so
// it is only used once makePrivateFolder() accepts it.
QString perUserTemporaryFolder(const QString& name);

} // namespace kvip
