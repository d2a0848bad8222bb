#pragma once

#include <QByteArray>
#include <QString>

namespace kvip {

// Reading a file that someone else may have replaced by anything: a FIFO, a device, a folder or
// a file far too large. Links are followed; opening never waits for a writer.
struct RegularFileRead {
    enum class Outcome { missing, read, notRegular, tooLarge, failed };
    Outcome outcome = Outcome::missing;
    QByteArray bytes; // when read
    QString error;    // when failed
};

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

} // namespace kvip
