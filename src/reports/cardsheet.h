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

    // The employees of the selection as card rows; false when reading failed.
    bool load(const ReportSelection& sel, bool checkDigit, int version, QList<Row>& out);
    // Lays the rows out with the template text; an empty or unreadable template gives an empty
    // layout (and the reason in `error`).
    static CardDocument build(const QByteArray& templateJson, const QList<Row>& rows, const QString& title,
                              QString* error = nullptr);

private:
    const core::SessionState& m_session;
    core::Prompter& m_prompter;
};

} // namespace marcora::reports
