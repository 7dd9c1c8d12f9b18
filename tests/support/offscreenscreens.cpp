/*
 * Writes the screen list to a temporary file and names it in QT_QPA_PLATFORM, which Qt reads when
 * the application is constructed.
 */
#include "support/offscreenscreens.h"

#include <QFile>
#include <QTemporaryFile>

namespace talvora::test {

OffscreenScreens::OffscreenScreens(const char *screens)
{
    QTemporaryFile file;
    // The file must outlive this local object; the destructor removes it instead.
    file.setAutoRemove(false);
    if (!file.open())
        qFatal("cannot write the offscreen screens");
    file.write(QByteArrayLiteral("{\"screens\": ") + screens + QByteArrayLiteral("}"));
    file.close();
    m_file = file.fileName();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(m_file));
}

OffscreenScreens::~OffscreenScreens()
{
    QFile::remove(m_file);
}

} // namespace talvora::test
