#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace marcora::storage::audit {

enum class Action {
    Alta,
    Cambio,
    Baja,
    Importacion,
    Analisis,
    Purga,
    Compactacion,
    InicioSesion,
    AccesoDenegado,
    Exportacion
};

// The word stored and shown for an action ("alta", "importación", ...).
QString actionText(Action a);
// Every action word, in the order of the enumeration (for the window's filter).
QStringList actionTexts();

// A record's fields as name and value, in the order the record shows them.
using Fields = QList<QPair<QString, QVariant>>;

struct Entry
{
    Action action = Action::Cambio;
    QString table;
    QString key;
    QString card; // stored form; empty when the entry concerns no single employee
    QString before;
    QString after;
    QString user; // empty: whoever is working (a refused login names who tried)
};

// An entry for one record: alta when `before` is empty, baja when `after` is empty, cambio
// otherwise; before and after keep only the fields whose values differ (all of them for an
// alta or a baja). A cambio that changes nothing has empty texts (see isEmptyChange).
Entry change(const QString& table, const QString& key, const Fields& before, const Fields& after,
             const QString& card = QString());
bool isEmptyChange(const Entry& e);

// An entry for a run (import, analysis, purge, ...): `details` is what it worked on and counted.
Entry run(Action action, const QString& table, const Fields& details);

// The stored values of the rows of `table` matching `where` (bound `values`), one Fields per
// row, named as the table declares its columns. A password column is never read.
bool snapshot(QSqlDatabase& db, const QString& table, const QString& where, const QVariantList& values,
              QList<Fields>& rows, QString& error);
// One row (empty Fields when there is none).
bool snapshot(QSqlDatabase& db, const QString& table, const QString& where, const QVariantList& values,
              Fields& row, QString& error);
// Records one entry per row that changed between two snapshots, rows matched by `keyField`
// (also the card when `keyIsCard`). Rows that did not change write nothing.
bool recordRows(QSqlDatabase& db, const QString& table, const QString& keyField, const QList<Fields>& before,
                const QList<Fields>& after, bool keyIsCard, QString& error);
// A field's value in `fields` (invalid when absent).
QVariant valueOf(const Fields& fields, const QString& name);

// One record's change, read around the write in the caller's transaction:
//     audit::Change c(db, "Dep");
//     ok = c.before("ID = ?", {id}, error) && <write> && c.after(key, "ID = ?", {id}, error);
// after() records an alta, cambio or baja from what the two reads found (nothing when the row
// neither was nor is there, or nothing changed).
class Change
{
public:
    Change(QSqlDatabase& db, QString table, QString card = QString())
        : m_db(db), m_table(std::move(table)), m_card(std::move(card))
    {
    }
    bool before(const QString& where, const QVariantList& values, QString& error);
    bool after(const QString& key, const QString& where, const QVariantList& values, QString& error);
    // For a delete: records what before() read as gone.
    bool removed(const QString& key, QString& error);
    // A field the table's columns do not show as it is (a password: only that it was set).
    void note(const QString& field, const QString& was, const QString& now)
    {
        m_extra.append({field, {was, now}});
    }
    const Fields& was() const { return m_before; }

private:
    QSqlDatabase& m_db;
    QString m_table;
    QString m_card;
    Fields m_before;
    QList<QPair<QString, QPair<QString, QString>>> m_extra;
};

// Who is working: the logged-in user, else the system login name; the session number; this host.
QString systemLoginName();

// Writes `e` on `db` inside the caller's transaction, stamped now with the current user,
// session number and host. A cambio that changes nothing writes no entry and succeeds.
bool record(QSqlDatabase& db, const Entry& e, QString& error);

// The same, in a transaction of its own, for events that change nothing else (logins, runs
// whose work was committed in parts).
bool recordAlone(const Entry& e, QString& error);

} // namespace marcora::storage::audit
