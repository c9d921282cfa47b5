#pragma once

#include "carddocument.h"
#include "reportselection.h"

#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QList>
#include <QMap>
#include <QString>

namespace marcora::reports {

// Identification cards and barcode label sheets, laid out by a card template file ("R1000.rtm",
// "R1001.rtm" in the database folder; format in docs/admin/tarjetas.md) over one row of fields
// per employee. Barcodes are Interleaved 2 of 5 of the "Numero Codigo de Barras" field.
class CardSheet
{
public:
    using Row = CardRow;

    CardSheet(const core::SessionState& session, core::Prompter& prompter);

    static QString templatePath(const QString& folder, bool completeCard);
    static QString title(bool completeCard);
    // The data fields a template may name: the fixed ones and the configured additional fields.
    static QStringList fieldNames(const core::SessionState& session);
    static QString photoField() { return QStringLiteral("Fotografía"); }

    // The text of a template file. A file that is not there gives true with `missing` set (the
    // cards then come out empty, with a warning); one that cannot be read (not a regular file,
    // too large) gives false with the message.
    static bool readTemplate(const QString& path, QByteArray& json, bool& missing, QString& error);
    // The warning for a template file that is not there.
    static QString missingTemplateText(const QString& path);

    // The employees of the selection as card rows; false when reading failed.
    bool load(const ReportSelection& sel, bool checkDigit, int version, QList<Row>& out);
    // Lays the rows out with the template text; an empty or unreadable template gives an empty
    // layout (and the reason in `error`).
    static CardDocument build(const QByteArray& templateJson, const QList<Row>& rows, const QString& title,
                              QString* error = nullptr);

    // Records in the trail that the cards of `cards` employees were written to `file`.
    static void recordExport(const QString& file, int cards);

private:
    const core::SessionState& m_session;
    core::Prompter& m_prompter;
};

} // namespace marcora::reports
