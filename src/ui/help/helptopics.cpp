/*
 * Maps windows to help pages and routes the F1 key to the help window. pages() is a fixed table
 * from window object names to page file names. pageFor() walks outward from the window holding a
 * widget, through the windows that opened it, and stops at the first page it finds; a window's own
 * "helpPage" property counts before the table. installKey() puts one application-wide event filter
 * in place, and on a bare F1 that filter hands the widget to HelpWindow::showHelpFor, which picks
 * the page through pageFor().
 */
#include "helptopics.h"

#include "helpwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace marcora::ui {

namespace {

// Catches F1 before any widget does: a text field would otherwise swallow it.
class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true consumes the event, so neither the focused widget nor later filters see it;
    // false lets it go on. Because it is installed on the application, it sees events for every
    // object, not only widgets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 counts, so Shift+F1 or Ctrl+F1 pass through. Objects that are not widgets
        // are skipped because the static_cast below needs a widget.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
            return false;
        QWidget* w = static_cast<QWidget*>(watched);
        // Matched by the object name that HelpWindow gives itself in its constructor, so any
        // widget inside the help window counts.
        if (w->window()->objectName() == QLatin1String("frm_Help"))
            return true; // already looking at the help
        // The widget is passed rather than its window, so showHelpFor can find both the page and
        // the outermost window that will own the help.
        HelpWindow::showHelpFor(w);
        return true;
    }
};

} // namespace

const QHash<QString, QString>& HelpTopics::pages()
{
    // A function-local static is built once on the first call, and the returned reference stays
    // valid for the life of the program. Several windows share one page; for example, the four
    // frm_Habil entries and frm_Extra all lead to horarios.html.
    static const QHash<QString, QString> map = {
        {QStringLiteral("frm_FirstStart"), QStringLiteral("primer-inicio.html")},
        {QStringLiteral("frm_Main"), QStringLiteral("ventana-principal.html")},
        {QStringLiteral("frm_About"), QStringLiteral("ventana-principal.html")},
        {QStringLiteral("frm_Help"), QStringLiteral("como-usar-la-ayuda.html")},
        {QStringLiteral("frm_Login"), QStringLiteral("usuarios.html")},
        {QStringLiteral("frm_Users"), QStringLiteral("usuarios.html")},
        {QStringLiteral("frm_UserDet"), QStringLiteral("usuarios.html")},
        {QStringLiteral("frm_Empresa"), QStringLiteral("divisiones.html")},
        {QStringLiteral("frm_EmpDet"), QStringLiteral("divisiones.html")},
        {QStringLiteral("frm_Dep"), QStringLiteral("divisiones.html")},
        {QStringLiteral("frm_DepDet"), QStringLiteral("divisiones.html")},
        {QStringLiteral("frm_Horario"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Habil"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Habil1"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Habil2"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Habil3"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Extra"), QStringLiteral("horarios.html")},
        {QStringLiteral("frm_Personal"), QStringLiteral("empleados.html")},
        {QStringLiteral("frm_PersDetail"), QStringLiteral("empleados.html")},
        {QStringLiteral("frm_PersImport"), QStringLiteral("importar-empleados.html")},
        {QStringLiteral("frm_PersImpProc"), QStringLiteral("importar-empleados.html")},
        {QStringLiteral("frm_Inhabil"), QStringLiteral("dias-inhabiles.html")},
        {QStringLiteral("frm_InhDet"), QStringLiteral("dias-inhabiles.html")},
        {QStringLiteral("frm_Permiso"), QStringLiteral("permisos.html")},
        {QStringLiteral("frm_PerDet"), QStringLiteral("permisos.html")},
        {QStringLiteral("frm_Event"), QStringLiteral("eventos.html")},
        {QStringLiteral("frm_EventAdd"), QStringLiteral("eventos.html")},
        {QStringLiteral("frm_Import"), QStringLiteral("importacion.html")},
        {QStringLiteral("frm_ImpProcess"), QStringLiteral("importacion.html")},
        {QStringLiteral("frm_Grupal"), QStringLiteral("cambios-en-grupo.html")},
        {QStringLiteral("frm_Report"), QStringLiteral("reportes.html")},
        {QStringLiteral("rep_Preview"), QStringLiteral("reportes.html")},
        {QStringLiteral("frm_Analize"), QStringLiteral("analisis.html")},
        {QStringLiteral("frm_Explain"), QStringLiteral("explicacion-del-dia.html")},
        {QStringLiteral("frm_Tablero"), QStringLiteral("tablero.html")},
        {QStringLiteral("frm_ExpProcess"), QStringLiteral("exportaciones.html")},
        {QStringLiteral("frm_EmpExpProcess"), QStringLiteral("exportaciones.html")},
        {QStringLiteral("frm_R1KRB"), QStringLiteral("disenador-de-credenciales.html")},
        {QStringLiteral("frm_ReportDesigner"), QStringLiteral("disenador-de-credenciales.html")},
        {QStringLiteral("frm_Config"), QStringLiteral("opciones.html")},
        {QStringLiteral("dlg_NomipaqFolder"), QStringLiteral("opciones.html")},
        {QStringLiteral("frm_Bitacora"), QStringLiteral("bitacora.html")},
        {QStringLiteral("frm_Respaldar"), QStringLiteral("respaldos.html")},
        {QStringLiteral("frm_Restaurar"), QStringLiteral("respaldos.html")},
        {QStringLiteral("frm_Migrate"), QStringLiteral("migracion.html")},
    };
    return map;
}

QString HelpTopics::pageFor(const QWidget* w, QString* windowTitle)
{
    // The title comes from the window F1 was pressed in, before the walk moves outward. A caller
    // that gets an empty page can then name the window the user was looking at. When w is null the
    // title is left untouched.
    if (windowTitle && w)
        *windowTitle = w->window()->windowTitle();
    // Each step goes from a window to the window of its parent widget. For example, a message box
    // parented to a widget inside a list window steps to that list window, then to the main
    // window, and stops there because the top window has no parent.
    for (const QWidget* win = w ? w->window() : nullptr; win;
         win = win->parentWidget() ? win->parentWidget()->window() : nullptr) {
        // The property wins over the table, so a window can point to a page other than its table
        // entry, or have a page with no entry at all.
        const QString own = win->property("helpPage").toString();
        if (!own.isEmpty())
            return own;
        // value() gives an empty string for an unknown name, so an unlisted window just moves the
        // walk on.
        const QString page = pages().value(win->objectName());
        if (!page.isEmpty())
            return page;
    }
    // Also reached straight away when w is null.
    return QString();
}

void HelpTopics::installKey()
{
    // The QPointer becomes null if the filter object is destroyed with the application, so a later
    // call would install a new filter.
    static QPointer<HelpKeyFilter> filter;
    // Without an application object there is nothing to install on yet, and the call can be
    // repeated later.
    if (filter || !qApp)
        return;
    // Parented to the application so it is deleted with it.
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace marcora::ui
