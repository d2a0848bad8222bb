/*
 * Reads the bytes through the bounded regular-file reader and lets GLib parse them from memory; a
 * failed read or a failed parse gives false.
 */
#include "RegularKeyFile.hpp"

#include "kvip/platform/RegularFileRead.hpp"

#include <QFile>

namespace kvip {

bool loadRegularKeyFile(GKeyFile* file, const std::string& path) {
    const auto read = readRegularFile(QFile::decodeName(path.c_str()), maximumKeyFileBytes);
    return read.outcome == RegularFileRead::Outcome::read &&
           g_key_file_load_from_data(file, read.bytes.constData(), gsize(read.bytes.size()),
                                     G_KEY_FILE_NONE, nullptr);
}

} // namespace kvip
