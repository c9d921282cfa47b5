#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace marcora::import {

// The lists the employee import offers for one division: working schedules (Horario types 1 to
// 3), overtime windows (type 4) and departments, each ordered by name.
class EmployeeImportChoices
{
public:
    struct Item
    {
        int id = 0;
        QString name;
    };

    QList<Item> schedules;
    QList<Item> overtime;
    QList<Item> departments;

    // Reads the lists on the calling thread's connection; false with the engine's message.
    bool load(int divisionId, QString* error = nullptr);

    // The id of the item whose name matches `name` (compared upper-cased and trimmed).
    static std::optional<int> find(const QList<Item>& items, const QString& name);
};

} // namespace marcora::import
