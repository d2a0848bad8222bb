/*
 * Reads the file whole under a size cap, then parses it from memory; a failed read returns false
 * before GLib touches `file`.
 */
#include "KeyFileRead.hpp"

#include "kvip/platform/RegularFileRead.hpp"

namespace kvip {

bool loadKeyFile(GKeyFile* file, const std::string& path) {
    constexpr qint64 maxBytes = 1 << 20;
    const RegularFileRead read = readRegularFile(QString::fromStdString(path), maxBytes);
    return read.outcome == RegularFileRead::Outcome::read &&
           g_key_file_load_from_data(file, read.bytes.constData(), gsize(read.bytes.size()),
                                     G_KEY_FILE_NONE, nullptr);
}

} // namespace kvip
