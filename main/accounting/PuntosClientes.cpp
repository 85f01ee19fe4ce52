/*
 * Exports point-carrying sales lines in one chain that Exportar drives. It asks for permission and
 * a date range, Consultar turns the range into a recordset, and Escribir walks that recordset
 * once, writing each row through Campo while it gathers the customers to report. The methods are
 * static and share no state: the recordset and the `clientes` text carry all that passes between
 * them. A step that fails, is refused or finds nothing ends the export there.
 */
#include "PuntosClientes.h"

#include <QFile>

#include "Ask.h"
#include "Cifrar.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametro.h"
#include "TsrParametros.h"

namespace telvar::accounting {

// Quoted when it holds a separator (the comma, or the semicolon a spreadsheet set to the regional
// list separator also splits at), a quote or a line break.
QString PuntosClientes::Campo(const QString& valor) {
    if (!valor.contains(u',') && !valor.contains(u';') && !valor.contains(u'"') && !valor.contains(u'\n') &&
        !valor.contains(u'\r'))
        return valor;
    QString v = valor;
    // Inner quotes are doubled before the outer pair goes on; in the other order the outer pair
    // would be doubled too. `Tubo 5" PVC, gris` comes out as `"Tubo 5"" PVC, gris"`.
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

ado::RecordsetPtr PuntosClientes::Consultar(dbaccess::TsrADO& ed, double fechaIni, double fechaFin) {
    // The inner joins drop a line whose customer or product row is missing. FechaText removes the
    // dashes and keeps eight characters, so 2024-03-15 becomes 20240315. Both date limits are
    // inclusive.
    const QString sql =
        QStringLiteral("SELECT t.Codigo, d.CodTercero, CONCAT(t.Nombre, ' ', t.Apellido) NombreCliente, i.CodProducto, i.Cant, \r\n"
                       "       LEFT(CAST(REPLACE(d.Fecha, '-', '') as char), 8) FechaText, d.NumeroDoc \r\n"
                       "FROM ((documentossalida d JOIN terceros t ON d.CodTercero = t.IdTercero) \r\n"
                       "JOIN itemssalidas i ON d.IdDocSal = i.DocRelacionado) \r\n"
                       "JOIN productos p ON i.CodProducto = p.IdProd \r\n"
                       "WHERE (d.TipoDocumento IN ('TV', 'OS')) AND (Not d.Excluir) AND (p.Puntos > 0) AND (d.Fecha >= ") +
        ado::sqlLiteral(GeneralPRG::FechaSQL(fechaIni)) + QStringLiteral(") AND (d.Fecha <= ") +
        ado::sqlLiteral(GeneralPRG::FechaSQL(fechaFin)) + QStringLiteral(") ORDER BY i.Orden");
    auto rs = ed.OpenRS(sql);
    if (!rs) Ask::msgBox(QStringLiteral("Ocurrio un error Abriendo el DataSet"));
    return rs;
}

bool PuntosClientes::Escribir(ado::Recordset& rs, const QString& ruta, QString& clientes) {
    clientes.clear();
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Ask::msgBox(QStringLiteral("No se pudo escribir el archivo ") + ruta);
        return false;
    }
    // The rows go out in query order and the fields in SELECT order, with no heading line, so
    // changing the SELECT changes the file's layout.
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        QStringList campos;
        for (int i = 0; i < rs.Fields().Count(); ++i) campos << Campo(rs[i].Value().toText());
        f.write((campos.join(u',') + QStringLiteral("\r\n")).toUtf8());
        const Variant codigo = rs["Codigo"].Value();
        const QString nombre = rs["NombreCliente"].Value().toText();
        // A null code or one under 8 characters puts the customer on the list, and the `contains`
        // test keeps repeated sales from repeating the name. Code 1234 gives `Ana Ruiz <<  1234
        // >>`; a blank code gives the name alone.
        if ((codigo.isNull() || codigo.toText().size() < 8) && !clientes.contains(nombre)) {
            if (!clientes.isEmpty()) clientes += QStringLiteral("\r\n");
            clientes += nombre;
            if (!codigo.toText().trimmed().isEmpty()) clientes += QStringLiteral(" <<  ") + codigo.toText() + QStringLiteral(" >>");
        }
    }
    f.close();
    return true;
}

void PuntosClientes::Exportar() {
    auto& ses = Sesion();
    TsrParametros p;
    const Variant hoy = Variant::fromDate(FechaSesion());
    p.Add(QStringLiteral("Fecha Inicial"), QStringLiteral("FECHA"), QStringLiteral("Medium Date"), hoy);
    p.Add(QStringLiteral("Fecha Final"), QStringLiteral("FECHA"), QStringLiteral("Medium Date"), hoy);
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("01_100"), QStringLiteral("Exportar datos"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuarioAut, &p))
        return;
    const double ini = p.Item(QStringLiteral("Fecha Inicial")).Valor().cDate();
    const double fin = p.Item(QStringLiteral("Fecha Final")).Valor().cDate();
    // Equal dates pass, which makes a one-day export possible.
    if (ini > fin) {
        Ask::msgBox(QStringLiteral("La << Fecha Inicial >> no puede ser mayor que la << Fecha Final >>"));
        return;
    }
    if (!ses.fmED) return;
    auto rs = Consultar(*ses.fmED, ini, fin);
    // An empty result stops here, before a file is chosen, because Escribir truncates its target
    // on opening.
    if (!rs || rs->RecordCount() == 0) return;
    const QString ruta = Ask::openFile(QStringLiteral("Destino - Seleccione el archivo de destino"),
                                       QStringLiteral("Archivos de Datos (*.csv)|*.csv|Archivos de Excel (*.xls)|*.xls|Todos los archivos (*.*)|*.*"));
    if (ruta.isEmpty()) return;
    QString clientes;
    if (!Escribir(*rs, ruta, clientes)) return;
    // The file is already written at this point; when there are customers to correct, their list
    // is shown instead of opening it.
    if (!clientes.isEmpty())
        Ask::msgBox(QStringLiteral("Los Siguientes Clientes no tienen Codigo o esta errado\r\n\r\n") + clientes);
    else
        Cifrar::AbrirArchivo(ruta);
}

}  // namespace telvar::accounting
