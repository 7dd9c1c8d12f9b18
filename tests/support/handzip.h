#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Zip archives written byte by byte, for the archives that libzip will not write: two entries of one name,
// as another program (or a damaged copy) can leave them.
namespace talvora::test::HandZip {

// An archive of stored (uncompressed) entries, in this order, names exactly as given.
QByteArray stored(const QList<QPair<QByteArray, QByteArray>> &entries);

} // namespace talvora::test::HandZip
