/*
 * Helpers that look up fields in a recordset, copy it, and take a field's value out as text or
 * into a file. Field names are trimmed before each lookup, and byte values are handled apart from
 * all others.
 */
#include "TsrAdoBL.h"

#include "Cp1252.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

namespace telvar {

bool TsrAdoBL::ExisteCampoRS(ado::Recordset* rs, const QString& campo)
{
    // A null or closed recordset counts as not having the field, so callers need no check of their
    // own.
    if (!rs || rs->State() != ado::adStateOpen) return false;
    return rs->Fields().indexOf(campo.trimmed()) >= 0;
}

ado::RecordsetPtr TsrAdoBL::Clone(ado::Recordset& rs, bool SoloDatosFiltrados, int LockType)
{
    return rs.copy(SoloDatosFiltrados, LockType);
}

ado::RecordsetPtr TsrAdoBL::Clone(const ado::RecordsetPtr& rs, bool SoloDatosFiltrados, int LockType)
{
    if (!rs) throw VbError(91, QStringLiteral("No se ha establecido la variable de objeto"));
    return Clone(*rs, SoloDatosFiltrados, LockType);
}

QString TsrAdoBL::CargarTexto(const ado::Field& campo)
{
    const Variant v = campo.Value();
    // Bytes are decoded as Windows-1252 text; other types use their own text form.
    if (v.type() == VarType::ByteArray) return Cp1252::decodeText(v.bytesValue());
    return v.toText();
}

QString TsrAdoBL::CargarTexto(ado::Recordset& rs, const QString& campo)
{
    return CargarTexto(rs.Fields().Item(campo.trimmed()));
}

QString TsrAdoBL::BlobToFile(ado::Recordset& rs, const QString& campo, const QString& Folder, const QString& Archivo)
{
    const Variant v = rs.Fields().Item(campo.trimmed()).Value();
    QByteArray bytes;
    if (v.type() == VarType::ByteArray)
        bytes = v.bytesValue();
    else
        bytes = v.toText().toUtf8();
    // An empty value writes no file and returns an empty string.
    if (bytes.isEmpty()) return QString();
    return TsrSistemaArchivos::BytesToFile(bytes, Archivo, QString(), Folder, true);
}

} // namespace telvar
