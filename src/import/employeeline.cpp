/*
 * Splits a tab-separated employee line into eleven trimmed fields and checks them in a fixed
 * order, filling an EmployeeRecord. validate returns the reason of the first failure, which the
 * import run writes to its report. A photograph field, when present, is resolved against the
 * source file's folder and loaded as a bitmap.
 */
#include "employeeline.h"

#include "bitmapfile.h"

#include "core/cardnumbers.h"
#include "storage/dialect.h"

#include <QDir>
#include <QFileInfo>

namespace marcora::import {

QStringList EmployeeLine::split(const QString& line)
{
    // Extra fields are dropped and missing ones padded with empties, so every index below
    // FieldCount exists. For example, "123\tP01" becomes "123", "P01" and nine empty fields.
    QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() > FieldCount)
        fields.erase(fields.begin() + FieldCount, fields.end());
    for (QString& f : fields)
        f = f.trimmed();
    while (fields.size() < FieldCount)
        fields.append(QString());
    return fields;
}

QString EmployeeLine::validate(const QStringList& f, const std::array<QString, 5>& labels,
                               const QString& sourceFolder, EmployeeRecord& out)
{
    // out is reset first, so a refused line carries nothing over from an earlier line.
    out = EmployeeRecord();
    // A control character left inside a field (a stray CR, a NUL from a broken copy) would end
    // up in names and lists where it cannot be seen or typed.
    for (qsizetype i = 0; i < f.size() && i < FieldCount; ++i)
        for (QChar c : f[i])
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return QStringLiteral("El campo %1 contiene caracteres de control.").arg(i + 1);
    const QString& card = f.value(0);
    if (card.isEmpty())
        return QStringLiteral("No ha sido posible obtener el número de tarjeta.");
    // Digits only (a sign or blanks inside would make a key no clock ever sends), and not zero.
    bool digits = true, nonZero = false;
    // "000" fails because nonZero stays false, and "12a" fails on the letter. Both give the same
    // numeric message.
    for (QChar c : card) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            digits = false;
        else if (c != QLatin1Char('0'))
            nonZero = true;
    }
    if (!digits || !nonZero)
        return QStringLiteral("El número de tarjeta debe ser numérico.");
    // The length is checked only after the digit check, so "12a" reports "numérico", not the
    // length.
    if (card.size() > 15)
        return QStringLiteral("El número de tarjeta debe ser hasta de 15 dígitos.");
    out.card = core::cardKey(card);

    out.payroll = f.value(1);
    // Payroll and name are required, while the two surnames may be empty and are checked only for
    // length.
    if (out.payroll.isEmpty())
        return QStringLiteral("No ha sido posible obtener el número de nómina.");
    if (out.payroll.size() > 30)
        return QStringLiteral("El número de nómina debe ser hasta de 30 caracteres.");
    out.name = f.value(2);
    if (out.name.isEmpty())
        return QStringLiteral("No ha sido posible obtener el nombre del empleado.");
    if (out.name.size() > 30)
        return QStringLiteral("El nombre del empleado debe ser hasta de 30 caracteres.");
    out.pat = f.value(3);
    if (out.pat.size() > 30)
        return QStringLiteral("El apellido paterno del empleado debe ser hasta de 30 caracteres.");
    out.mat = f.value(4);
    if (out.mat.size() > 30)
        return QStringLiteral("El apellido materno del empleado debe ser hasta de 30 caracteres.");
    for (int k = 0; k < 5; ++k) {
        out.add[k] = f.value(5 + k);
        if (out.add[k].size() > 50)
            return QStringLiteral("El campo adicional %1 (%2) debe ser hasta de 50 caracteres.")
                .arg(k + 1)
                .arg(labels[k]);
    }

    const QString photo = f.value(10);
    if (!photo.isEmpty()) {
        const QFileInfo info(photo);
        // A relative path is joined to the source file's folder, and an absolute one is used as it
        // is.
        const QString path = info.isRelative() ? QDir(sourceFolder).filePath(photo) : photo;
        if (!QFileInfo::exists(path))
            return QStringLiteral("No se ha encontrado el archivo con la fotografía: ") + path;
        // The extension check ignores case and comes after the existence check.
        if (QFileInfo(path).suffix().toLower() != QLatin1String("bmp"))
            return QStringLiteral("La fotografía no es un mapa de bits de Windows (*.bmp): ") + path;
        QString error;
        if (!BitmapFile::load(path, out.picture, error))
            return QStringLiteral("Imposible cargar la imagen:") + path + QStringLiteral(". ") + error;
        // picturePath is set only after a successful load, so a failed photograph leaves it empty.
        out.picturePath = path;
    }
    return QString();
}

} // namespace marcora::import
