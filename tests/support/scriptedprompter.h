#pragma once

#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace marcora::test {

// Records every message and answers questions from a queue (default: No / Cancel).
class ScriptedPrompter : public core::Prompter
{
public:
    struct Entry
    {
        QString kind; // "info", "warning", "error", "question", "retry"
        QString text;
        bool defaultNo = false; // asked with "No" as the default button
    };

    QList<Entry> entries;
    QList<bool> answers;   // consumed by askYesNo, askYesNoDefaultNo and askRetry in order
    QList<Answer> choices; // consumed by askYesNoCancel (default: Cancel)
    // Called when a question is asked, before it is answered: what the window shows meanwhile.
    std::function<void(const QString&)> whileAsking;

    void info(const QString& t) override { entries.append({QStringLiteral("info"), t}); }
    void warning(const QString& t) override { entries.append({QStringLiteral("warning"), t}); }
    void error(const QString& t) override { entries.append({QStringLiteral("error"), t}); }
    bool askYesNo(const QString& t, Icon) override
    {
        asked(t);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    bool askYesNoDefaultNo(const QString& t, Icon) override
    {
        asked(t, true);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    Answer askYesNoCancel(const QString& t, Icon) override
    {
        asked(t);
        return choices.isEmpty() ? Answer::Cancel : choices.takeFirst();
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

private:
    void asked(const QString& t, bool defaultNo = false)
    {
        entries.append({QStringLiteral("question"), t, defaultNo});
        if (whileAsking)
            whileAsking(t);
    }
};

} // namespace marcora::test
