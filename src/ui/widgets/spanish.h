#pragma once

class QCoreApplication;

namespace marcora::ui {

// The program speaks Spanish whatever the system language: Qt's own dialogs, menus and buttons
// through its Spanish translations (qtbase_es, from qt6-translations-l10n) and every date, time
// and number widget through the Mexican Spanish locale, set as the default before any window.
// Returns false when the translations could not be found (the texts of Qt's own dialogs then
// stay in English; nothing else changes).
bool installSpanish(QCoreApplication& app);

} // namespace marcora::ui
