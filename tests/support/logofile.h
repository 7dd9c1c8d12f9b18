#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace talvora::test {

// The logo setting of a print test, as a path in `folder`: "none" an empty path; "missing" a path naming no
// file; "text" a file that is not a picture; "picture" a picture of `size` filled with `colour`. An empty
// path too when the file cannot be written (the test's own check then fails on what it prints).
QString logoFile(const QString &folder, const QString &kind, QSize size = QSize(100, 40), QColor colour = Qt::black);

} // namespace talvora::test
