#include "spanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace marcora::ui {

bool installSpanish(QCoreApplication& app)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(spanish);
    // Owned by the application: a translator must outlive every window that uses it.
    auto* qt = new QTranslator(&app);
    if (!qt->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

} // namespace marcora::ui
