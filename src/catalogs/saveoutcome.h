#pragma once

namespace marcora::catalogs {

// How a catalogue save ended. A refusal or a failure has already been shown to the user.
enum class SaveStatus { Saved, Refused, Failed };

// What a catalogue service's save answers: the status and, after a refusal, the field the editor
// puts the focus on (each service names its own fields; `None` is their first value).
template <typename Field> struct SaveOutcome
{
    SaveStatus status = SaveStatus::Failed;
    Field focus = Field::None;

    static SaveOutcome saved() { return {SaveStatus::Saved, Field::None}; }
    static SaveOutcome refused(Field field) { return {SaveStatus::Refused, field}; }
    static SaveOutcome failed() { return {SaveStatus::Failed, Field::None}; }

    bool isSaved() const { return status == SaveStatus::Saved; }
    bool operator==(const SaveOutcome&) const = default;
};

// How a catalogue removal ended. Declined: the user answered No. Refused: something still uses
// the row (employees of a division, a schedule in use); the reason was shown. Failed: a database
// error, shown.
enum class RemoveOutcome { Removed, Declined, Refused, Failed };

} // namespace marcora::catalogs
