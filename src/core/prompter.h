#pragma once

#include <QString>

namespace marcora::core {

// Every question or message to the user goes through a Prompter. The GUI shows message
// boxes titled "Marcora"; the command line answers from its flags or prints; tests script it.
class Prompter
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Yes, No, Retry, Cancel, Ok };

    virtual ~Prompter() = default;

    virtual void info(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question; `icon` is Question unless a caller says otherwise.
    virtual bool askYesNo(const QString& text, Icon icon = Icon::Question) = 0;
    // Retry/Cancel after a failure; true means retry.
    virtual bool askRetry(const QString& text, Icon icon = Icon::Error) = 0;
    // Yes/No before something that cannot be undone: "No" is the default button, so a stray
    // Enter destroys nothing. Prompters without buttons answer as askYesNo.
    virtual bool askYesNoDefaultNo(const QString& text, Icon icon = Icon::Question)
    {
        return askYesNo(text, icon);
    }
    // Yes/No/Cancel, as before closing an editor with changes: Answer::Yes, No or Cancel.
    // Prompters that cannot offer Cancel answer Yes or No.
    virtual Answer askYesNoCancel(const QString& text, Icon icon = Icon::Question)
    {
        return askYesNo(text, icon) ? Answer::Yes : Answer::No;
    }

    static QString title() { return QStringLiteral("Marcora"); }
};

// A Prompter that says nothing and answers a fixed way; for workers and batch runs.
class SilentPrompter : public Prompter
{
public:
    explicit SilentPrompter(bool yes = false) : m_yes(yes) {}
    void info(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString&) override {}
    bool askYesNo(const QString&, Icon) override { return m_yes; }
    bool askRetry(const QString&, Icon) override { return false; }

private:
    bool m_yes;
};

} // namespace marcora::core
