/*
 * Makes Brazilian Portuguese the default locale and installs Qt's translation.
 */
#include "platform/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace talvora {

bool installPortuguese(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator is not installed yet, so deleting it suffices; the default locale stays
        // changed.
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

} // namespace talvora
