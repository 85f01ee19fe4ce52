/*
 * Lists the states a container has reached and records a move to the next one. The menu hands the
 * current container's id either to a read-only list or to the change path, which works out order
 * limits in server variables, offers the states within them, asks for authorisation when the
 * chosen state names users, and inserts one row in estados_conte. The statements that set the
 * variables must run before the query that reads them. Leaving the list without a row, or failing
 * the authorisation, ends the change before anything is written.
 */
#include "EstadosContenedor.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "cContenedor.h"

namespace telvar::containers {

namespace {
// The columns of the states offered, in the pick list's order.
const QString kColumnasEstado =
    QStringLiteral("SELECT Estado, Orden, IF(Opcional, 'Si', 'No') Opcional, Descripcion, Usuarios, ID FROM estados ");
}  // namespace

void EstadosContenedor::CmdOpcConte_Click() {
    // The answer is the position of the chosen option in the semicolon list, counted from 0, so
    // Cancelar (2) matches neither branch below.
    const int r = DlgPersonal::MensajePersonal(QStringLiteral("Opcines - contenedores"), QStringLiteral("¿Qué desea hacer?"),
                                               QStringLiteral("Ver Estado; Cambiar Estado; Cancelar"), 0, 2, 2000);
    const QString conte = host_.IdRS().toText();
    if (r == 0) VerEstado(conte);
    else if (r == 1) CambiarEstado(conte);
}

void EstadosContenedor::VerEstado(const QString& conte) {
    // The USO filter keeps out states defined for anything other than containers; the change path
    // applies the same filter in each of its queries.
    const QString sql = Lineas({QStringLiteral("SELECT e.Orden, e.Estado, c.Fecha, c.Comentario, c.Usuario, c.IdConte "),
                                QStringLiteral("FROM estados_conte c JOIN estados e ON c.IdEst = e.ID "),
                                QStringLiteral("WHERE c.IdConte = ") + ado::sqlLiteral(conte) +
                                    QStringLiteral(" AND e.USO = 'CONTENEDORES' "),
                                QStringLiteral("ORDER BY e.Orden")});
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    GeneralBD::BuscarEnLista(QStringLiteral("600; 1500; 1200; 4000"), QString(), 0, valor, sql, descripcion, registro, filas);
}

void EstadosContenedor::CambiarEstado(const QString& conte) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // The server variables live on the window's connection: every statement runs there.
    ed->ExecuteSQL(QStringLiteral("SET @CONTE = ") + ado::sqlLiteral(conte) + QStringLiteral(";"));
    ed->ExecuteSQL(Lineas({QStringLiteral("SET @OrdenMax = (SELECT e.Orden FROM estados_conte c JOIN estados e ON c.IdEst = e.ID "),
                           QStringLiteral("WHERE c.IdConte = @CONTE AND e.USO = 'CONTENEDORES' "),
                           QStringLiteral("ORDER BY e.Orden DESC LIMIT 1);")}));
    // A container with no state yet gives NULL, and a comparison with NULL never holds, so nothing
    // would be offered. With 0, states of positive Orden qualify.
    ed->ExecuteSQL(QStringLiteral("SET @OrdenMax = (IF(ISNULL(@OrdenMax), 0, @OrdenMax));"));
    // When no mandatory state is left this is NULL, and then neither half of the union below
    // returns a row.
    ed->ExecuteSQL(Lineas({QStringLiteral("SET @PriObl = (SELECT MIN(Orden) FROM estados "),
                           QStringLiteral("WHERE USO = 'CONTENEDORES' AND Orden > @OrdenMax AND NOT Opcional);")}));
    // With 20 reached, 30 optional, 40 mandatory and 50 optional, the list offers 30 and 40 but
    // not 50: a mandatory state cannot be jumped over. The parentheses keep the first ORDER BY and
    // LIMIT inside their own half of the union.
    const auto rs = ed->OpenRS(
        Lineas({QStringLiteral("(") + kColumnasEstado,
                QStringLiteral("WHERE USO = 'CONTENEDORES' AND Orden > @OrdenMax AND NOT Opcional ORDER BY Orden LIMIT 1) "),
                QStringLiteral("UNION ALL (") + kColumnasEstado,
                QStringLiteral("WHERE USO = 'CONTENEDORES' AND Orden > @OrdenMax AND Orden < @PriObl AND Opcional) "),
                QStringLiteral("ORDER BY Orden")}),
        ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando Estados"));
        return;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay mas estados disponibles"));
        return;
    }
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    ado::RecordsetPtr fila;
    // The SQL argument stays empty because the rows come ready in rs; the chosen row comes back
    // through fila.
    if (!GeneralBD::BuscarEnLista(QStringLiteral("1500; 700; 1000; 5000"), QString(), 0, valor, QString(), descripcion,
                                  registro, filas, QStringLiteral("BOUND"), QString(), QString(), &fila, rs))
        return;
    if (!fila || fila->isEOF() || fila->isBOF()) return;
    const Variant id = (*fila)["ID"].Value(), estado = (*fila)["Estado"].Value(), usuarios = (*fila)["Usuarios"].Value();
    if (id.isNull() || id.toText().isEmpty()) return;

    // The session's user signs the change unless the state names users; in that case the variable
    // goes through Autorizar and its content afterwards is what the row stores.
    QString usuarioAut = Sesion().usuario;
    if (!usuarios.isNull() && !usuarios.toText().isEmpty()) {
        TsrParametros p;
        p.Add(QStringLiteral("Estado"), QStringLiteral("TEXTO"), QString(), estado, QString(), estado, true);
        QString accion = QStringLiteral("ForzarAut");
        QString mensaje = QStringLiteral("Solicitando Autorización para cambiar el estado del Contenedor \n << ") + conte +
                          QStringLiteral(" >>");
        if (!GeneralPRG::Autorizar(QStringLiteral("TMP7000"), QString(), 5, usuarios.toText(), accion, mensaje,
                                   QStringLiteral("BD"), usuarioAut, &p))
            return;
    }
    // No column list is given, so the five values depend on the column order of estados_conte. The
    // date is the session's program date, not the server's clock.
    const bool ok = ed->ExecuteSQL(QStringLiteral("INSERT INTO estados_conte VALUES (") + id.toText() + QStringLiteral(", ") +
                                   ado::sqlLiteral(conte) + QStringLiteral(", ") +
                                   ado::sqlLiteral(GeneralPRG::FechaSQL(Sesion().fechaProg)) + QStringLiteral(", ") +
                                   ado::sqlLiteral(usuarioAut) + QStringLiteral(", '');"));
    Ask::msgBox(ok ? QStringLiteral("El estado se ha cambiado correctamente")
                   : QStringLiteral("Ocurrió un error intentando cambiar el Estado del Contenedor"));
}

}  // namespace telvar::containers
