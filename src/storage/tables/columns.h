#pragma once

#include <QString>
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace marcora::storage::tables {

// The type a column is declared with. The texts are those of the original table definitions
// ("CHAR(30)", "BLOB(240,1)"...): backups, the upgrade and the migration compare them, and
// Dialect::columnType turns each into the engine's own type.
enum class SqlKind { Char, Integer, Boolean, Date, Time, Float, Memo, Graphic, AutoInc };

struct SqlType
{
    SqlKind kind = SqlKind::Integer;
    int size = 0; // characters of a Char

    QString text() const
    {
        switch (kind) {
        case SqlKind::Char:
            return QStringLiteral("CHAR(%1)").arg(size);
        case SqlKind::Integer:
            return QStringLiteral("INTEGER");
        case SqlKind::Boolean:
            return QStringLiteral("BOOLEAN");
        case SqlKind::Date:
            return QStringLiteral("DATE");
        case SqlKind::Time:
            return QStringLiteral("TIME");
        case SqlKind::Float:
            return QStringLiteral("FLOAT");
        case SqlKind::Memo:
            return QStringLiteral("BLOB(240,1)");
        case SqlKind::Graphic:
            return QStringLiteral("BLOB(0,5)");
        case SqlKind::AutoInc:
            return QStringLiteral("AUTOINC");
        }
        return {};
    }
};

namespace sql {
constexpr SqlType chars(int n)
{
    return {SqlKind::Char, n};
}
inline constexpr SqlType integer{SqlKind::Integer};
inline constexpr SqlType boolean{SqlKind::Boolean};
inline constexpr SqlType date{SqlKind::Date};
inline constexpr SqlType time{SqlKind::Time};
inline constexpr SqlType real{SqlKind::Float};
// Free text of any length (messages, audit values).
inline constexpr SqlType memo{SqlKind::Memo};
// Binary data (pictures).
inline constexpr SqlType graphic{SqlKind::Graphic};
// An integer key the engine numbers.
inline constexpr SqlType autoInc{SqlKind::AutoInc};
} // namespace sql

// One column of a row struct known at compile time: its name, the member that holds its value,
// its declared type, its place in the stored table and how a clerk reads it. Writers and readers
// visit a table's fields with the member's own type, so no value passes through a variant.
template <class Row, class M> struct Field
{
    using RowType = Row;
    using MemberType = M;

    const char* name;
    M Row::*member;
    SqlType type;
    int stored;        // position in the table as created (older tables grew at the end)
    const char* label; // the column as an explanation names it
};

template <class Row, class M>
constexpr Field<Row, M> field(const char* name, M Row::*member, SqlType type, int stored, const char* label)
{
    return {name, member, type, stored, label};
}

// Calls f(field) for every field of the tuple, in declared order.
template <class Fields, class F> constexpr void forEachField(const Fields& fields, F&& f)
{
    std::apply([&f](const auto&... each) { (f(each), ...); }, fields);
}

// Whether the fields' stored positions are 0..n-1, each once, and their names differ.
template <class Fields> constexpr bool wellFormed(const Fields& fields)
{
    constexpr std::size_t n = std::tuple_size_v<Fields>;
    int seen[n] = {};
    const char* names[n] = {};
    bool ok = true;
    std::size_t i = 0;
    forEachField(fields, [&](const auto& f) {
        if (f.stored < 0 || std::size_t(f.stored) >= n || seen[f.stored]++)
            ok = false;
        names[i++] = f.name;
    });
    const auto same = [](const char* a, const char* b) {
        for (; *a && *a == *b; ++a, ++b) {
        }
        return *a == *b;
    };
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            if (same(names[a], names[b]))
                ok = false;
    return ok;
}

// The position of the field whose member is `Member`; the tuple's size when none is.
template <auto Member, class Fields> constexpr std::size_t fieldIndex(const Fields& fields)
{
    using M = std::remove_cvref_t<decltype(Member)>;
    constexpr std::size_t n = std::tuple_size_v<Fields>;
    std::size_t found = n;
    std::size_t i = 0;
    forEachField(fields, [&](const auto& f) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(f.member)>, M>) {
            if (f.member == Member)
                found = i;
        }
        ++i;
    });
    return found;
}

} // namespace marcora::storage::tables
