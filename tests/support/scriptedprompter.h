#pragma once

#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marcora::test {

// Records every message and answers questions from a queue (default: No / Cancel).
class ScriptedPrompter : public core::Prompter
{
public:
    struct Entry
    {
        QString kind; // "info", "warning", "error", "question", "retry"
        QString text;
    };

    QList<Entry> entries;
    QList<bool> answers; // consumed by askYesNo and askRetry in order

    void info(const QString& t) override { entries.append({QStringLiteral("info"), t}); }
    void warning(const QString& t) override { entries.append({QStringLiteral("warning"), t}); }
    void error(const QString& t) override { entries.append({QStringLiteral("error"), t}); }
    bool askYesNo(const QString& t, Icon) override
    {
        entries.append({QStringLiteral("question"), t});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    bool askRetry(const QString& t, Icon) override
    {
        entries.append({QStringLiteral("retry"), t});
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& e : entries)
            out << e.text;
        return out;
    }
    void clear() { entries.clear(); }
};

} // namespace marcora::test
