#include "Volcado.h"

#include <QStringList>

#include "GeneralPRG.h"
#include "CriteriaText.h"
#include "SqlText.h"
#include "VbDate.h"

namespace telvar::engine {

namespace {

bool Citado(int tipo) {
    switch (tipo) {
    case ado::adChar: case ado::adWChar: case ado::adVarChar: case ado::adLongVarChar: case ado::adVarWChar:
    case ado::adLongVarWChar: case ado::adDate: case ado::adDBDate: case ado::adDBTime: case ado::adDBTimeStamp:
        return true;
    default:
        return false;
    }
}

QString Valor(const ado::Field& f, bool insertar) {
    const Variant v = f.Value();
    const int tipo = f.Type();
    if (v.isNull() || v.isEmpty()) return insertar && Citado(tipo) ? QStringLiteral("''") : QStringLiteral("NULL");
    if (Citado(tipo)) {
        if (v.isDate()) {
            const QDateTime d = VbDate::toQDateTime(v.dateValue());
            return ado::sqlLiteral(d.time() == QTime(0, 0) && tipo == ado::adDBDate ? d.toString(QStringLiteral("yyyy-MM-dd"))
                                                                                     : d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        return ado::sqlLiteral(v.toText());
    }
    if (tipo == ado::adBoolean) return v.toText().toUpper() == u"TRUE" || v.toText() == u"-1" || v.toText() == u"1"
                                           ? QStringLiteral("1") : QStringLiteral("0");
    // A value that reads as no number goes as text for the server to convert, never dropped.
    const QString n = GeneralPRG::NormalizarNumero(v.toText(), QStringLiteral("."));
    return n.isEmpty() ? ado::sqlLiteral(v.toText()) : n;
}

// Columns and values of the current row.
void Fila(ado::Recordset& rs, bool insertar, QString& columnas, QString& valores) {
    QStringList c, v;
    auto f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) {
        c << f.Item(i).Name();
        v << Valor(f.Item(i), insertar);
    }
    columnas = c.join(QStringLiteral(", "));
    valores = v.join(QStringLiteral(", "));
}

}  // namespace

QString TextoVolcado(const QString& comando, const QString& tablaMaestra, const ado::RecordsetPtr& maestro,
                     const QString& tablaDetalle, const ado::RecordsetPtr& detalle) {
    if (!maestro || maestro->RecordCount() <= 0) return QString();
    const bool insertar = comando == u"INSERT";
    maestro->MoveFirst();
    QString columnas, valores;
    Fila(*maestro, insertar, columnas, valores);
    if (insertar)
        return QStringLiteral("INSERT INTO ") + tablaMaestra + QStringLiteral(" (") + columnas + QStringLiteral(")  VALUES (")
               + valores + QStringLiteral("); ");
    QString r = QStringLiteral("REPLACE INTO ") + tablaMaestra + QStringLiteral(" (") + columnas + QStringLiteral(") \r VALUES (")
                + valores + QStringLiteral("); ");
    if (detalle && detalle->RecordCount() > 0) {
        detalle->setSort(ado::criterionField(detalle->Fields().Item(0).Name()));
        detalle->MoveFirst();
        while (!detalle->isEOF()) {
            Fila(*detalle, false, columnas, valores);
            r += QStringLiteral("\r\rREPLACE INTO ") + tablaDetalle + QStringLiteral(" (") + columnas
                 + QStringLiteral(")\r VALUES (") + valores + QStringLiteral("); ");
            detalle->MoveNext();
        }
    }
    return r;
}

}  // namespace telvar::engine
