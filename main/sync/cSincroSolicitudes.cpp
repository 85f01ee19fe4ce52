// The node's requests: listed from the node, carried out on the master and then on the node.
#include <QDate>

#include "Ask.h"
#include "Autorizacion.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrVistas.h"
#include "cRsTmp.h"
#include "cSincro.h"

namespace telvar::sync {

using namespace telvar::dbaccess;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A column the recordset lacks reads as empty text, so callers handle a missing column and a blank
// one alike; EjecutarSolicitud then rejects the request as incomplete.
QString Campo(ado::Recordset& rs, const char* nombre) {
    const QString n = QString::fromLatin1(nombre);
    return rs.Fields().contains(n) ? rs.Fields().Item(n).Value().toText() : QString();
}

// The tables whose requests the approval dialog files, besides the exchanged ones.
const QStringList& TablasAprobacion() {
    // Names are kept in lower case because RevisarSolicitud lowers the request's table name before
    // looking it up here.
    static const QStringList t = {QStringLiteral("transacciones"), QStringLiteral("documentossalida"),
                                  QStringLiteral("documentosentrada"), QStringLiteral("contenedores")};
    return t;
}

}  // namespace

// MoverNodo has to succeed first, since the node's name and database are read from the current row
// of RsNodos. The list that ends up in RsVS is what TextoSolicitud, mRsVS and EjecutarSolicitud
// work on.
std::optional<bool> cSincro::AbrirRV(int IdxNodo) {
    if (!edMaster_ || !MoverNodo(IdxNodo)) return false;
    const Variant nombreBD = RsNodos->Fields().Item(QStringLiteral("NombreBD")).Value();
    // A null name leaves NombreBDNodo as it was. Otherwise {YYYY} becomes the current year of this
    // machine's clock, so "datos_{YYYY}" read during 2031 gives "datos_2031". Trimming comes last,
    // so a name of blanks alone also counts as empty.
    if (!nombreBD.isNull()) {
        NombreBDNodo =
            nombreBD.toText().replace(QStringLiteral("{YYYY}"), QString::number(QDate::currentDate().year())).trimmed();
        if (NombreBDNodo.isEmpty()) return std::nullopt;
    }
    Estado(QStringLiteral("Estableciendo conexion con el NODO ") + RsNodos->Fields().Item(QStringLiteral("Nombre")).Value().toText());
    if (!ConectarNodo()) return false;

    auto& vistas = dataforms::VistasAPP();
    // The view catalogue is shared, so it points at the node only while this SQL is generated. The
    // previous connection is put back before any of the returns below; a return placed in between
    // would leave other users of the catalogue working against the node.
    TsrADO* anterior = vistas.EntornoDatos();
    vistas.setEntornoDatos(edNodo_);
    auto v = vistas.IdSql(QStringLiteral("05_SolicitudesSinc"), QStringLiteral("VISTA"));
    // The two failures differ for the user: a view that is not found returns false silently, while
    // SQL that cannot be generated falls through to the null recordset and its message.
    const bool generada = v && vistas.GenerarSQL(v);
    const QString sql = generada ? v->StrSQL : QString();
    vistas.setEntornoDatos(anterior);
    if (!v) {
        RsVSok = false;
        return false;
    }
    ado::RecordsetPtr rs = generada ? edNodo_->OpenRS(sql) : nullptr;
    if (!rs) {
        RsVSok = false;
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return false;
    }
    // RsVS is the recordset cRsTmp builds from the opened one, not the opened one itself. That is
    // why EjecutarSolicitud marks the request at the node with its own UPDATE besides editing the
    // list.
    grid::cRsTmp copia;
    copia.setRsOrigen(rs);
    copia.CrearRsTMP();
    RsVS = copia.rstmp;
    RsVSok = RsVS != nullptr;
    // A list without requests is still a success and returns true; only the positioning is
    // skipped.
    if (RsVSok && RsVS->RecordCount() > 0) RsVS->MoveFirst();
    return RsVSok;
}

QString cSincro::TextoSolicitud() {
    if (!RsVS || RsVS->isBOF() || RsVS->isEOF()) return {};
    ado::Recordset& rs = *RsVS;
    return QStringLiteral("El Usuario: ") + Campo(rs, "SolicitadoPor") + QStringLiteral(" Solicita ") +
           Campo(rs, "AccionSolicitada") + QStringLiteral(" El siguiente Documento") + kCRLF + kCRLF +
           Campo(rs, "Descripcion").replace(QLatin1Char(';'), kCRLF) + kCRLF + kCRLF +
           QStringLiteral("El motivo de la Solicitud es: ") + kCRLF + Campo(rs, "Explicacion");
}

// Accion 0 goes to the first request, 1 to the previous, 2 to the next and 3 to the last. MovRsVS
// is emitted only when the position really changes: on row 3 of 3, action 2 finds 3 < 3 false and
// stays quiet. The text is refreshed in either case.
void cSincro::mRsVS(int Accion, QString* TxtB) {
    if (!RsVSok || !RsVS || RsVS->RecordCount() < 1) {
        if (TxtB) TxtB->clear();
        return;
    }
    ado::Recordset& rs = *RsVS;
    const long long total = rs.RecordCount();
    switch (Accion) {
    case 0:
        if (rs.isBOF()) rs.MoveFirst();
        if (rs.AbsolutePosition() > 1) {
            rs.MoveFirst();
            emit MovRsVS();
        }
        break;
    case 1:
        if (rs.isBOF()) rs.MoveFirst();
        if (rs.AbsolutePosition() > 1) {
            rs.MovePrevious();
            emit MovRsVS();
        }
        break;
    case 2:
        // From past the end this returns to the last row, where the position equals the total, so
        // no further move or signal follows.
        if (rs.isEOF()) rs.MoveLast();
        if (rs.AbsolutePosition() < total) {
            rs.MoveNext();
            emit MovRsVS();
        }
        break;
    case 3:
        if (rs.isEOF()) rs.MoveLast();
        if (rs.AbsolutePosition() < total) {
            rs.MoveLast();
            emit MovRsVS();
        }
        break;
    default: break;
    }
    if (TxtB) *TxtB = TextoSolicitud();
}

// Returns the first reason found, checking the action, then the table, then the key column. The
// action must arrive trimmed and in upper case, as EjecutarSolicitud passes it, because the
// comparison is exact.
QString cSincro::RevisarSolicitud(const QString& tabla, const QString& campo, const QString& accion) {
    static const QStringList acciones = {QStringLiteral("APROBAR"), QStringLiteral("DESAPROBAR"), QStringLiteral("ELIMINAR")};
    if (!acciones.contains(accion))
        return QStringLiteral("La accion << ") + accion + QStringLiteral(" >> no es valida");
    // The request names a table of the map (or one the approval dialog files for) and its key.
    QString llaveMapa;
    bool enMapa = false;
    // A master that cannot be read is said as such, not taken for a refusal.
    const QString sinMaster = QStringLiteral("No se pudo consultar la Base de Datos << MASTER >>");
    ado::RecordsetPtr m =
        edMaster_->OpenRS(QStringLiteral("SELECT NomLlave FROM sincrobd WHERE NomTabla = ") + ado::sqlLiteral(tabla));
    if (!m) return sinMaster + kCRLF + edMaster_->LastErrorDesc();
    if (m->RecordCount() > 0) {
        enMapa = true;
        llaveMapa = m->Fields().Item(0).Value().toText();
    }
    if (!enMapa && !TablasAprobacion().contains(tabla.toLower()))
        return QStringLiteral("La tabla << ") + tabla + QStringLiteral(" >> no se Sincroniza");
    bool esLlave = enMapa && llaveMapa.compare(campo, Qt::CaseInsensitive) == 0;
    if (!esLlave) {
        // Reached when the map does not confirm the column, including tables known only to the
        // approval dialog. The master's schema then decides, and only a single-column primary key
        // passes: with a key of two columns, one value could match several rows.
        ado::RecordsetPtr k = edMaster_->OpenRS(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                                               "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY' "
                                                               "AND TABLE_NAME = ") +
                                                ado::sqlLiteral(tabla));
        if (!k) return sinMaster + kCRLF + edMaster_->LastErrorDesc();
        esLlave = k->RecordCount() == 1 && k->Fields().Item(0).Value().toText().compare(campo, Qt::CaseInsensitive) == 0;
    }
    if (!esLlave)
        return QStringLiteral("El campo << ") + campo + QStringLiteral(" >> no es la llave de la tabla << ") + tabla +
               QStringLiteral(" >>");
    return {};
}

// Builds the statements that run unchanged on both databases, in list order. Any action other than
// the two approvals ends in a delete, so RevisarSolicitud must have accepted the action
// beforehand.
QStringList cSincro::SentenciasSolicitud(const QString& tabla, const QString& campo, const QString& valor,
                                         const QString& accion) {
    const QString v = ado::sqlLiteral(valor);
    auto borrar = [&](const QString& t, const QString& c) {
        return QStringLiteral("DELETE FROM ") + ado::sqlIdentifier(t) + QStringLiteral(" WHERE ") + ado::sqlIdentifier(c) +
               QStringLiteral(" = ") + v;
    };
    if (accion == QLatin1String("APROBAR") || accion == QLatin1String("DESAPROBAR"))
        return {QStringLiteral("UPDATE ") + ado::sqlIdentifier(tabla) + QStringLiteral(" SET `Aprobado` = ") +
                (accion == QLatin1String("APROBAR") ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(" WHERE ") +
                ado::sqlIdentifier(campo) + QStringLiteral(" = ") + v};
    const QString t = tabla.toLower();
    // A document's lines go before its header, both found by the same value: for 15, the
    // itemsentradas rows whose DocRelacionado is 15, then the documentosentrada row whose IdDocEnt
    // is 15.
    if (t == QLatin1String("documentosentrada"))
        return {borrar(QStringLiteral("itemsentradas"), QStringLiteral("DocRelacionado")),
                borrar(QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"))};
    if (t == QLatin1String("documentossalida"))
        return {borrar(QStringLiteral("itemssalidas"), QStringLiteral("DocRelacionado")),
                borrar(QStringLiteral("documentossalida"), QStringLiteral("IdDocSal"))};
    return {borrar(tabla, campo)};
}

void cSincro::EjecutarSolicitud(QString* TxtB) {
    QString accionAut, mensaje, usuario = NomUsuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("12_102"), QStringLiteral("Modulo de Sincronizacion"), 5, QString(), accionAut,
                               mensaje, QStringLiteral("BD"), usuario))
        return;
    if (!RsVSok || !RsVS || RsVS->RecordCount() < 1) return;
    ado::Recordset& rs = *RsVS;
    if (rs.isBOF() || rs.isEOF()) {
        Ask::msgBox(QStringLiteral("Debe ubicarse en Un Registro válido"));
        return;
    }
    // The table and column names are trimmed, but the key value keeps its spaces because it is
    // matched as it stands.
    const QString tabla = Campo(rs, "Tabla").trimmed(), campo = Campo(rs, "CampoLlave").trimmed(),
                  valor = Campo(rs, "ValorLlave");
    if (tabla.isEmpty() || campo.isEmpty() || valor.isEmpty()) {
        Ask::msgBox(QStringLiteral("Esta Solicitud esta incompleta"));
        return;
    }
    const QString accion = Campo(rs, "AccionSolicitada").trimmed().toUpper();
    if (accion == QLatin1String("ELIMINAR") && tabla.toLower() == QLatin1String("contenedores")) {
        Ask::msgBox(QStringLiteral("Eliminar un Contenedor despues de Sincronizar es una Operacion muy ariesgada") + kCRLF +
                    QStringLiteral("Por favor consulte a ") + security::DireccionSoporte());
        return;
    }
    if (const QString motivo = RevisarSolicitud(tabla, campo, accion); !motivo.isEmpty()) {
        Ask::msgBox(QStringLiteral("Esta Solicitud no se puede ejecutar") + kCRLF + motivo);
        return;
    }
    if (!edNodo_) return;
    const QStringList sentencias = SentenciasSolicitud(tabla, campo, valor, accion);
    // This mark runs last in the node's transaction, so the request becomes APROBADO there only
    // together with the change it asked for.
    const QString marca = QStringLiteral("UPDATE sincronizar_re SET Estado = 'APROBADO', UsuarioRemoto = ") +
                          ado::sqlLiteral(usuario) + QStringLiteral(" WHERE Id = ") +
                          QString::number(rs.Fields().Item(QStringLiteral("ID")).Value().cLngLng());
    // Each side in one transaction, the master first: a failure leaves the request pending, and
    // running it again only repeats what is already done.
    auto ladoCompleto = [&](TsrADO& ed, const QStringList& lista, const QString& lado) {
        auto falla = [&](const QString& error) {
            Ask::msgBox(QStringLiteral("No se pudo ejecutar la Solicitud en la Base de Datos << ") + lado +
                            QStringLiteral(" >>") + kCRLF + error + kCRLF + QStringLiteral("La Solicitud queda pendiente"),
                        vbExclamation);
            return false;
        };
        // A side whose server is gone refuses the BEGIN already.
        if (!ed.BEGIN()) return falla(ed.LastErrorDesc());
        // The count in n is not examined, so a statement that matches no row does not stop the
        // side. Repeating a delete the master already committed depends on this.
        for (QString s : lista) {
            Sesion().ultimoSQL = s;
            int n = 0;
            if (!ed.ExecuteSQL(s, n)) {
                // The error text is taken before the rollback, which could replace it.
                const QString error = ed.LastErrorDesc();
                if (ed.TransaccionIniciada()) ed.ROLLBACK();
                return falla(error);
            }
        }
        return ed.COMMIT() || falla(ed.LastErrorDesc());
    };
    if (!ladoCompleto(*edMaster_, sentencias, QStringLiteral("MASTER"))) return;
    if (!ladoCompleto(*edNodo_, QStringList(sentencias) << marca, QStringLiteral("NODO"))) return;

    rs.Fields().Item(QStringLiteral("Estado")).setValue(Variant(QStringLiteral("APROBADO")));
    rs.Update();
    // The position is saved because the following row inherits it. Deleting row 3 of 5 leaves 4
    // rows, 4 >= 3 holds, and position 3 now shows the former row 4. Deleting row 5 of 5 fails the
    // test, so the text is cleared and no signal is sent.
    const long long p = rs.AbsolutePosition();
    rs.Delete();
    if (p > 0 && rs.RecordCount() >= p) {
        rs.setAbsolutePosition(p);
        emit MovRsVS();
        if (TxtB) *TxtB = TextoSolicitud();
    } else if (TxtB) {
        TxtB->clear();
    }
}

}  // namespace telvar::sync
