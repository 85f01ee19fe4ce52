/*
 * Exchanges pending rows between a master database and one of its nodes. BuscarCambios asks the
 * user and hands over to Ejecutar, which connects and checks the node, notes the documents about
 * to travel, and has SincOD carry each table of the sincrobd map in its given direction. A row is
 * pending while its Sinc is 'N' or 'M'; once carried it is marked 'Z' or, at a master of several
 * nodes, noted for that node. AlTerminar then rebuilds stock and costs, also after a run cut
 * short. The steps share the node data that Ejecutar prepares, so their order matters.
 */
#include "cSincro.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <exception>
#include <functional>

#include "Ask.h"
#include "DlgPersonal.h"
#include "Field.h"
#include "Fields.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TraductorErrores.h"

namespace telvar::sync {

using namespace telvar::dbaccess;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// For these codes the callers stop the run and ask the user to try later, since the statements
// that follow would fail as well.
bool ConexionPerdida(int codigo) {
    return codigo == CodigoError::ConexionPerdida || codigo == CodigoError::PerdidaEnConsulta ||
           codigo == CodigoError::SinConexion;
}

QString Texto(ado::Recordset& rs, const QString& campo) {
    return rs.Fields().Item(campo).Value().toText();
}

// The first value of a one-row query; -1 when it could not be read.
long long Contar(TsrADO& ed, const QString& sql) {
    ado::RecordsetPtr rs = ed.OpenRS(sql);
    // The -1 keeps a failed read apart from a true zero. Tests for less than 1 treat it as no row
    // found, tests for more than 0 as nothing to tell, and the clean-up in AlTerminar, which needs
    // exactly 0, is not done.
    if (!rs || rs->RecordCount() < 1) return -1;
    return rs->Fields().Item(0).Value().cLngLng();
}

// Who a database is: its company, its year (from the month it starts), its key prefix and
// its server's clock.
struct Identidad {
    bool leida = false;
    QString base, nit, empresa, anio, prefijo;
    QDateTime reloj;
    QString Texto() const {
        return QStringLiteral("<< ") + base + QStringLiteral(" >> (") + empresa + QStringLiteral(", NIT ") + nit +
               QStringLiteral(", año ") + anio + QLatin1Char(')');
    }
};

// One query brings the whole identity in one row. The companies are joined in the order of
// Empresa, so two databases with the same companies give the same text whatever the order of their
// rows, and MAX keeps each parameter to a single value. When nothing is read, leida stays false.
Identidad LeerIdentidad(TsrADO& ed) {
    Identidad id;
    ado::RecordsetPtr rs = ed.OpenRS(QStringLiteral(
        "SELECT DATABASE(), (SELECT GROUP_CONCAT(Nit ORDER BY Empresa SEPARATOR ', ') FROM empresas), "
        "(SELECT GROUP_CONCAT(NombreEmpresa ORDER BY Empresa SEPARATOR ', ') FROM empresas), "
        "(SELECT MAX(Valor) FROM parametros WHERE Variable = 'MesInicial'), "
        "(SELECT MAX(Valor) FROM parametros WHERE Variable = 'PREFIJO'), DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i:%s')"));
    if (!rs || rs->RecordCount() < 1) return id;
    auto celda = [&](int i) { return rs->Fields().Item(i).Value().toText().trimmed(); };
    id.leida = true;
    id.base = celda(0);
    id.nit = celda(1);
    id.empresa = celda(2);
    const QString mes = celda(3);
    // The first two characters of MesInicial are read as the year: 2401 gives 2024. A shorter
    // value gives a question mark.
    id.anio = mes.size() >= 2 ? QStringLiteral("20") + mes.left(2) : QStringLiteral("?");
    id.prefijo = celda(4);
    // Read with the pattern the query wrote it in. A text that does not fit gives an invalid date,
    // and RevisarNodo then leaves out the comparison of clocks.
    id.reloj = QDateTime::fromString(celda(5), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return id;
}

// Resets Procesando however the run ends.
struct EnProceso {
    bool& bandera;
    explicit EnProceso(bool& b) : bandera(b) { bandera = true; }
    ~EnProceso() { bandera = false; }
};

}  // namespace

namespace {
// The installed function lives in a static local, which is built at its first use, so it can be
// installed during start-up whatever the order in which files are initialised.
cSincro::Reponderar& Reponderacion() {
    static cSincro::Reponderar f;
    return f;
}

}  // namespace

QString cSincro::DocumentosPendientes(TsrADO& ed) {
    // The documents of one end with a row pending (for this node, at the master of several): a
    // header or a line of theirs.
    QStringList partes;
    // Each entry holds the kind, the table, its key and the column that names the document. For a
    // header the last two are the same; a line names its document through DocRelacionado.
    for (const auto& [tipo, tabla, llave, doc] :
         {std::tuple{"E", "documentosentrada", "IdDocEnt", "IdDocEnt"}, std::tuple{"E", "itemsentradas", "IdEntrada", "DocRelacionado"},
          std::tuple{"S", "documentossalida", "IdDocSal", "IdDocSal"}, std::tuple{"S", "itemssalidas", "IdSalida", "DocRelacionado"}}) {
        QString parte = QStringLiteral("SELECT '") + QLatin1String(tipo) + QStringLiteral("' AS Tipo, ") + QLatin1String(doc) +
                        QStringLiteral(" AS IdDoc FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE Sinc IN ('N', 'M')");
        // Comparing addresses tells which end is being asked. At a master of several nodes a row
        // may be pending for other nodes only, and the extra condition leaves those out.
        if (&ed == edMaster_)
            if (const std::optional<MarcasNodo> marcas = Marcas(QLatin1String(tabla), QLatin1String(llave)))
                parte += QStringLiteral(" AND ") + marcas->Pendiente();
        partes << parte;
    }
    // UNION drops repeats: a document with its header and three lines pending comes out once.
    return partes.join(QStringLiteral(" UNION "));
}

void cSincro::InstalarReponderar(Reponderar f) { Reponderacion() = std::move(f); }

// BaseDatosNodo falls back on this name for a node that has no database name of its own.
cSincro::cSincro(QObject* parent) : QObject(parent) { NombreBDNodo = Sesion().bdOrigen.trimmed(); }

cSincro::~cSincro() {
    RsVSok = false;
    // Closing may throw when the connection is already gone, and an exception that left the
    // destructor would end the program.
    try {
        if (RsVS && RsVS->State() == ado::adStateOpen) RsVS->Close();
    } catch (...) {
    }
    RsVS.reset();
}

void cSincro::Estado(const QString& texto) {
    // The signal takes its text by non-const reference, so the constant argument needs a copy.
    QString t = texto;
    emit MsgStatus(t);
}

// Gives no list both when the query fails, which is shown to the user, and when there are no
// nodes, which is not. RsNodos stays open in the same order as the names returned, so a name's
// position in the list is the index that MoverNodo expects.
std::optional<QStringList> cSincro::ListarNodos() {
    TsrADO* ed = edMaster_ ? edMaster_ : Sesion().fmED;
    const QString sql = QStringLiteral(
        "SELECT IdPuesto, Nombre, IP_Nodo, NombreBD FROM puestos WHERE IP_Nodo <> 'LOCAL' ORDER By IdPuesto;");
    Sesion().ultimoSQL = sql;
    RsNodos = ed ? ed->OpenRS(sql) : nullptr;
    if (!RsNodos) {
        DlgPersonal::MensajePersonal(QStringLiteral("Error abriendo el DataSet"),
                                     QStringLiteral("Ocurrio el error ") + QString::number(ed ? ed->LastErrorNumber() : 0) +
                                         QStringLiteral(": ") + (ed ? ed->LastErrorDesc() : QString()) + kCRLF + kCRLF +
                                         QStringLiteral("Para ver la Sentencia SQL haga click en el Logo"),
                                     QStringLiteral("Aceptar"), 0, 0, 0, 0, sql);
        return std::nullopt;
    }
    if (RsNodos->RecordCount() < 1) return std::nullopt;
    QStringList nombres;
    for (RsNodos->MoveFirst(); !RsNodos->isEOF(); RsNodos->MoveNext()) nombres << Texto(*RsNodos, QStringLiteral("Nombre"));
    return nombres;
}

bool cSincro::MoverNodo(int IdxNodo) {
    if (!RsNodos || RsNodos->State() != ado::adStateOpen || IdxNodo < 0 || IdxNodo >= RsNodos->RecordCount())
        return false;
    // The list counts from 0 and the recordset from 1: index 0 goes to position 1.
    RsNodos->setAbsolutePosition(IdxNodo + 1);
    return true;
}

// Reads the node at the current position of RsNodos. The mark {YYYY} becomes this computer's
// current year, so during 2025 a name datos{YYYY} gives datos2025. A null or blank name gives
// NombreBDNodo.
QString cSincro::BaseDatosNodo() {
    const Variant v = RsNodos->Fields().Item(QStringLiteral("NombreBD")).Value();
    if (v.isNull()) return NombreBDNodo;
    const QString nombre =
        v.toText().replace(QStringLiteral("{YYYY}"), QString::number(QDate::currentDate().year())).trimmed();
    return nombre.isEmpty() ? NombreBDNodo : nombre;
}

bool cSincro::ConectarNodo() {
    // One connection object per node: an object keeps the server of its first opening.
    const QString id = Texto(*RsNodos, QStringLiteral("IdPuesto"));
    // The map shares ownership of the connection while edNodo_ is a plain pointer to it, so the
    // entry must stay in the map for as long as the run uses the node.
    auto& nodo = nodos_[id];
    if (!nodo) nodo = std::make_shared<TsrADO>();
    edNodo_ = nodo.get();
    // The node is tried on the master's port, or on 3306 when the master gives none.
    const QString puerto = edMaster_ && !edMaster_->Puerto().isEmpty() ? edMaster_->Puerto() : QStringLiteral("3306");
    return nodo->AbrirCN(BdNodo, MYSQL50, Texto(*RsNodos, QStringLiteral("IP_Nodo")).trimmed(), BaseDatosNodo(),
                         Sesion().cuentaServidor, Sesion().claveServidor, puerto);
}

// Holds every check that must pass before a row moves: both identities readable, same companies
// and year, different prefixes, and no closed month in the way. Any of these returns false and the
// run ends with nothing exchanged. The comparison of clocks at the end only warns.
bool cSincro::RevisarNodo(const QString& nombre) {
    const Identidad master = LeerIdentidad(*edMaster_), nodo = LeerIdentidad(*edNodo_);
    if (!master.leida || !nodo.leida) {
        Ask::msgBox(QStringLiteral("No se pudo leer la empresa de la base de datos del ") +
                        (master.leida ? QStringLiteral("NODO ") + nombre : QStringLiteral("MASTER")) + kCRLF +
                        QStringLiteral("No se intercambió ningún registro."),
                    vbExclamation);
        return false;
    }
    if (master.nit != nodo.nit || master.anio != nodo.anio) {
        Ask::msgBox(QStringLiteral("La base de datos del NODO ") + nombre + QLatin1Char(' ') + nodo.Texto() + kCRLF +
                        QStringLiteral("no es de la misma empresa y año que la del MASTER ") + master.Texto() + QLatin1Char('.') +
                        kCRLF + QStringLiteral("No se intercambió ningún registro: corrija el nombre de la base de datos del "
                                               "NODO (NombreBD en Puestos)."),
                    vbExclamation);
        return false;
    }
    // Kept for Ajeno, which compares it with the start of the keys the node sends.
    prefijoNodo_ = nodo.prefijo.trimmed();
    if (master.prefijo.compare(nodo.prefijo, Qt::CaseInsensitive) == 0) {
        Ask::msgBox(QStringLiteral("El NODO ") + nombre + QStringLiteral(" tiene el mismo PREFIJO << ") + nodo.prefijo +
                        QStringLiteral(" >> que el MASTER: sus registros nuevos tendrían las mismas llaves.") + kCRLF +
                        QStringLiteral("No se intercambió ningún registro: asigne al NODO un PREFIJO propio en sus Parámetros."),
                    vbExclamation);
        return false;
    }
    // A month closed at one end takes no voucher or document of it from the other: the server
    // would refuse them row by row, half-way through the run.
    for (const bool haciaMaster : {true, false}) {
        // Each direction is tried in turn. MesesPendientes reads the months at the origin and
        // returns an expression that the destination resolves against its own meses table, so what
        // counts is the state of the month where the rows would arrive.
        TsrADO& origen = haciaMaster ? *edNodo_ : *edMaster_;
        TsrADO& destino = haciaMaster ? *edMaster_ : *edNodo_;
        const QString aqui = haciaMaster ? QStringLiteral("MASTER") : QStringLiteral("NODO");
        const QString alla = haciaMaster ? QStringLiteral("NODO") : QStringLiteral("MASTER");
        if (destino.DetieneMesCerrado(MesesPendientes(origen), QStringLiteral("Sincronizar con el NODO ") + nombre,
                                      QStringLiteral("en el ") + aqui + QStringLiteral(" y el ") + alla +
                                          QStringLiteral(" tiene comprobantes o documentos de ese mes por enviar"),
                                      QStringLiteral("No se intercambió ningún registro: pida al administrador que reabra ese mes en el ") +
                                          aqui + QStringLiteral(", sincronice y vuelva a cerrarlo (el usuario root lo reabre en Sistema > "
                                                                "\"Editor SQL\", poniendo de nuevo en 'A' el Estado del mes en la tabla meses).")))
            return false;
    }
    // A node's documents take its own clock's date: one far from the master's files them in
    // another day or month.
    if (master.reloj.isValid() && nodo.reloj.isValid() && qAbs(master.reloj.secsTo(nodo.reloj)) > 3600) {
        // A difference of up to 3600 seconds, one hour, raises no message. Beyond it the user is
        // told, and the exchange goes on all the same.
        const QString f = QStringLiteral("yyyy-MM-dd HH:mm");
        Ask::msgBox(QStringLiteral("El reloj del servidor del NODO ") + nombre + QStringLiteral(" marca ") + nodo.reloj.toString(f) +
                        QStringLiteral(" y el del MASTER ") + master.reloj.toString(f) + QLatin1Char('.') + kCRLF +
                        QStringLiteral("Los documentos que el NODO fecha con su reloj pueden quedar en otro día o mes: "
                                       "corrija la fecha y hora de ese servidor."),
                    vbExclamation);
    }
    return true;
}

// An expression for the first closed month, at the database that reads it, among the months of
// the vouchers and documents `origen` has pending (read here, passed as literals).
QString cSincro::MesesPendientes(TsrADO& origen) {
    // At the master of several nodes, what this node does not hold yet.
    QStringList partes;
    for (const auto& [tabla, llave] : {std::pair{"transacciones", "IdTransaccion"}, std::pair{"documentosentrada", "IdDocEnt"},
                                       std::pair{"documentossalida", "IdDocSal"}}) {
        QString parte = QStringLiteral("SELECT Mes FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE Sinc IN ('N', 'M')");
        if (&origen == edMaster_)
            if (const std::optional<MarcasNodo> marcas = Marcas(QLatin1String(tabla), QLatin1String(llave)))
                parte += QStringLiteral(" AND ") + marcas->Pendiente();
        partes << parte;
    }
    ado::RecordsetPtr rs = origen.OpenRS(partes.join(QStringLiteral(" UNION ")));
    QStringList meses;
    if (rs && rs->RecordCount() > 0)
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            const QString mes = rs->Fields().Item(0).Value().toText().trimmed();
            if (!mes.isEmpty()) meses << ado::sqlLiteral(mes);
        }
    // With no months to look up the expression is NULL, which names no closed month and is still
    // valid where a value is expected.
    if (meses.isEmpty()) return QStringLiteral("NULL");
    // A month is open only when its Estado is 'A'; a null or any other state counts as closed.
    // With 2401 and 2402 pending the list is IN ('2401', '2402'), and MIN gives the earliest of
    // them that is closed.
    return QStringLiteral("SELECT MIN(IdMes) FROM meses WHERE IdMes IN (") + meses.join(QStringLiteral(", ")) +
           QStringLiteral(") AND (Estado IS NULL OR Estado <> 'A')");
}

// A session variable lives in its own connection, so it has to be set at both ends, and cleared at
// both when the run ends, because the connections stay in use afterwards.
void cSincro::TotalesDiferidos(bool diferir) {
    // On the raw connections: a side lost by now is told by the run, not asked about again.
    const QString sql = diferir ? QStringLiteral("SET @totales_diferidos = 1") : QStringLiteral("SET @totales_diferidos = NULL");
    for (TsrADO* ed : {edMaster_, edNodo_}) {
        // Each end has its own try, so a failure at one does not keep the other from being set.
        try {
            if (ed && ed->CN()) ed->CN()->Execute(sql);
        } catch (...) {
        }
    }
}

// Writes down at the master, before any row travels, the documents each end is about to send. If
// the run is cut short the notes remain, and the end of a later run can still rebuild the stock
// and cost of what arrived. False means that the exchange must not start.
bool cSincro::AnotarPendientes() {
    costeados_.clear();
    // Only a map that carries documents has any to note.
    documentos_ = false;
    for (RsCfg_->MoveFirst(); !RsCfg_->isEOF(); RsCfg_->MoveNext()) {
        const QString t = Texto(*RsCfg_, QStringLiteral("NomTabla")).trimmed().toLower();
        if (t == u"documentosentrada" || t == u"itemsentradas" || t == u"documentossalida" || t == u"itemssalidas")
            documentos_ = true;
    }
    if (!documentos_) return true;
    // UUID_SHORT gives growing numbers on each server, and each end is asked for its own. The
    // value can exceed a signed 64-bit number, so it travels as text.
    auto orden = [](TsrADO& ed) {
        ado::RecordsetPtr rs = ed.OpenRS(QStringLiteral("SELECT CAST(UUID_SHORT() AS CHAR)"));
        return rs && !rs->isEOF() ? rs->Fields().Item(0).Value().toText() : QString();
    };
    const QString secMaster = orden(*edMaster_), secNodo = orden(*edNodo_);
    QStringList filas;
    bool leidas = !secMaster.isEmpty() && !secNodo.isEmpty();
    // Products with costed entry lines pending: the node's in 0, the master's in 1. With a single
    // node only the products in both sets are kept, so {A, B} and {B, C} leave {B}; with several
    // nodes all of the node's are kept, {A, B}. SincOD does not announce these cost rows as
    // changed on both sides.
    QSet<QString> costeados[2];
    // Side 0 is the node and side 1 the master. The name stored as Lado is the end a document
    // comes from, and RehacerExistencias uses it to pick what the opposite end received.
    for (int lado = 0; lado < 2 && leidas; ++lado) {
        TsrADO& ed = lado == 0 ? *edNodo_ : *edMaster_;
        const QString nombre = ado::sqlLiteral(lado == 0 ? QStringLiteral("NODO") : QStringLiteral("MASTER"));
        ado::RecordsetPtr rs = ed.OpenRS(DocumentosPendientes(ed));
        ado::RecordsetPtr cs = rs ? ed.OpenRS(QStringLiteral("SELECT DISTINCT CodProducto FROM itemsentradas WHERE "
                                                             "Sinc IN ('N', 'M') AND AfectoCosto <> 0 AND SecCosto IS NOT NULL"))
                                  : nullptr;
        // One unreadable list is enough to stop: a partial note would leave out documents that
        // could still travel.
        if (!rs || !cs) {
            leidas = false;
            break;
        }
        for (; !rs->isEOF(); rs->MoveNext())
            filas << QStringLiteral("(") + ado::sqlLiteral(Texto(*rs, QStringLiteral("Tipo"))) + QStringLiteral(", ") +
                         ado::sqlLiteral(Texto(*rs, QStringLiteral("IdDoc"))) + QStringLiteral(", ") + nombre + QStringLiteral(", ") +
                         ado::sqlLiteral(nodo_) +
                         QStringLiteral(", ") + secMaster + QStringLiteral(", ") + secNodo + QLatin1Char(')');
        for (; !cs->isEOF(); cs->MoveNext()) costeados[lado].insert(cs->Fields().Item(0).Value().toText());
    }
    // A document still pending has not arrived: its places are those of this run.
    bool ok = leidas;
    // Each INSERT takes up to 500 notes, so 1200 go as 500, 500 and 200. With nothing pending the
    // loop does not run and ok stays true. A document noted by an earlier run keeps its row and
    // takes the new sequence numbers.
    for (int i = 0; ok && i < filas.size(); i += 500)
        ok = edMaster_->ExecuteSQL(QStringLiteral("INSERT INTO sincro_documentos (Tipo, IdDoc, Lado, Nodo, SecMaster, SecNodo) VALUES ") +
                                   filas.mid(i, 500).join(QStringLiteral(", ")) +
                                   QStringLiteral(" ON DUPLICATE KEY UPDATE SecMaster = VALUES(SecMaster), SecNodo = VALUES(SecNodo)"));
    if (!ok) {
        Ask::msgBox(QStringLiteral("No se pudieron anotar los documentos pendientes de intercambio (sincro_documentos) en el MASTER:") +
                        kCRLF + (leidas ? edMaster_->LastErrorDesc() : QStringLiteral("no se pudieron leer en ambos lados.")) +
                        kCRLF + QStringLiteral("No se intercambió ningún registro."),
                    vbExclamation);
        return false;
    }
    // With several nodes the master's row is the company's figure, weighed again after the run.
    costeados_ = nodosClaves_.size() > 1 ? costeados[0] : costeados[0] & costeados[1];
    return true;
}

// Closes the run from what really arrived: the stock at each end for the documents of the other,
// then the costs at the master and their copy to the node, and last the removal of the notes. A
// run whose map carries no documents has nothing to do here.
void cSincro::AlTerminar() {
    if (!edMaster_ || !edNodo_ || !documentos_) return;
    RehacerExistencias(*edMaster_, QStringLiteral("NODO"));
    // Asked on the raw connection: a node lost by now was told by the run, not asked about again.
    bool nodoVivo = false;
    try {
        if (edNodo_->CN()) {
            edNodo_->CN()->Execute(QStringLiteral("SELECT 1"));
            nodoVivo = true;
        }
    } catch (...) {
    }
    if (nodoVivo) RehacerExistencias(*edNodo_, QStringLiteral("MASTER"));
    // When no function has been installed the costs are left alone, and the method goes on to the
    // notes.
    if (const Reponderar& reponderar = Reponderacion()) {
        QString error;
        // Over this node's notes: another's half-arrived run is weighed by its own.
        edMaster_->ExecuteSQL(QStringLiteral("SET @sincro_nodo = ") + ado::sqlLiteral(nodo_));
        // No value means that it failed, with the reason in error; an empty list means that there
        // is nothing to send to the node. The session variable is cleared right after the call,
        // before either case is looked at, so it does not stay set on the connection.
        const std::optional<QStringList> productos = reponderar(*edMaster_, nodosClaves_.size() > 1, error);
        edMaster_->ExecuteSQL(QStringLiteral("SET @sincro_nodo = NULL"));
        if (!productos) {
            Ask::msgBox(QStringLiteral("Los documentos del NODO llegaron, pero no se pudo ponderar de nuevo el costo promedio en el "
                                       "MASTER:") +
                            kCRLF + error + kCRLF + QStringLiteral("Se intentará de nuevo en el próximo intercambio."),
                        vbExclamation);
            // Leaving here also skips the removal of the notes, which the next exchange needs in
            // order to weigh these documents again.
            return;
        }
        // The master's rows go to the node as the exchange writes them; one that cannot stays
        // changed at the master and travels with the next exchange.
        if (!productos->isEmpty() && nodoVivo) {
            QStringList llaves;
            for (const QString& p : *productos) llaves << ado::sqlLiteral(p);
            const QString en = QStringLiteral(" WHERE CodProducto IN (") + llaves.join(QStringLiteral(", ")) + QLatin1Char(')');
            ado::RecordsetPtr rs = edMaster_->OpenRS(
                QStringLiteral("SELECT CodProducto, CostoBase, Impuesto, Gasto, DescFN, CostoVAL, CostoPP FROM costos") + en);
            bool ok = rs != nullptr;
            // The first update that fails ends the loop with ok false. None of the listed rows is
            // then marked or noted as delivered, those already written included, so they all stay
            // as they are at the master.
            for (; ok && !rs->isEOF(); rs->MoveNext()) {
                QString set;
                for (const char* c : {"CostoBase", "Impuesto", "Gasto", "DescFN", "CostoVAL", "CostoPP"}) {
                    const Variant v = rs->Fields().Item(QString::fromLatin1(c)).Value();
                    // Each amount is followed by a comma because the Sinc assignment always closes
                    // the list. A null is written as NULL, since an empty text would break the
                    // statement.
                    set += QString::fromLatin1(c) + QStringLiteral(" = ") + (v.isNull() ? QStringLiteral("NULL") : v.cCur().toString()) +
                           QStringLiteral(", ");
                }
                // Marked 'Z' at the node, so that its next exchange does not send the master's own
                // figure back as a change.
                ok = edNodo_->ExecuteSQL(QStringLiteral("UPDATE costos SET ") + set + QStringLiteral("Sinc = 'Z' WHERE CodProducto = ") +
                                         ado::sqlLiteral(Texto(*rs, QStringLiteral("CodProducto"))));
            }
            // With several nodes the others still have to take them.
            if (ok) {
                // Marcas gives nothing when there is a single node, and then the master's rows are
                // closed at once with 'Z'. Otherwise only this node is noted as holding them.
                if (const std::optional<MarcasNodo> marcas = Marcas(QStringLiteral("costos"), QStringLiteral("CodProducto")))
                    AnotarNodo(*marcas, llaves);
                else
                    edMaster_->ExecuteSQL(QStringLiteral("UPDATE costos SET Sinc = 'Z'") + en);
            }
        }
    }
    // Nothing pending at either end: the noted documents are all where they go.
    if (nodoVivo && !Cancelar) {
        // A count that fails gives -1, which is not 0, so the notes are kept when either end
        // cannot be read.
        auto cuenta = [&](TsrADO& ed) {
            return Contar(ed, QStringLiteral("SELECT COUNT(*) FROM (") + DocumentosPendientes(ed) + QStringLiteral(") p"));
        };
        // Only this node's: another's run cut off keeps its own.
        if (cuenta(*edMaster_) == 0 && cuenta(*edNodo_) == 0)
            edMaster_->ExecuteSQL(QStringLiteral("DELETE FROM sincro_documentos WHERE Nodo IN ('', ") + ado::sqlLiteral(nodo_) +
                                  QLatin1Char(')'));
    }
}

// Rebuilds at one end the stock of each workstation and month touched by the noted documents that
// came from the other. It sums the whole month again instead of adding the new documents to the
// old figures, so running it twice over the same documents gives the same stock.
bool cSincro::RehacerExistencias(TsrADO& ed, const QString& lado) {
    // The noted documents of that end, read at the master; their workstations and months where
    // they arrived.
    QStringList entradas, salidas;
    // Only this node's notes: another node's documents half-arrived are its run's to make.
    if (ado::RecordsetPtr notas = edMaster_->OpenRS(QStringLiteral("SELECT Tipo, IdDoc FROM sincro_documentos WHERE Lado = ") +
                                                    ado::sqlLiteral(lado) + QStringLiteral(" AND Nodo IN ('', ") +
                                                    ado::sqlLiteral(nodo_) + QStringLiteral(")"))) {
        for (; !notas->isEOF(); notas->MoveNext())
            (Texto(*notas, QStringLiteral("Tipo")) == u"E" ? entradas : salidas) << ado::sqlLiteral(Texto(*notas, QStringLiteral("IdDoc")));
    } else {
        return false;
    }
    if (entradas.isEmpty() && salidas.isEmpty()) return true;
    // IN (NULL) matches no row, so the query stays valid when only entries or only exits were
    // noted.
    auto lista = [](const QStringList& l) { return l.isEmpty() ? QStringLiteral("NULL") : l.join(QStringLiteral(", ")); };
    const QString donde_ = &ed == edMaster_ ? QStringLiteral("MASTER") : QStringLiteral("NODO");
    // The pairs come from the documents present at this end, so a noted document that has not
    // arrived adds none. UNION gives each workstation and month once, however many documents share
    // it.
    ado::RecordsetPtr rs = ed.OpenRS(
        QStringLiteral("SELECT Puesto, Mes FROM documentosentrada WHERE IdDocEnt IN (") + lista(entradas) +
        QStringLiteral(") UNION SELECT Puesto, Mes FROM documentossalida WHERE IdDocSal IN (") + lista(salidas) +
        QStringLiteral(") ORDER BY 1, 2"));
    if (!rs) return false;
    // Copied out in full first, so that the loop below can run its statements on the same
    // connection without depending on an open recordset.
    QList<std::pair<QString, QString>> puestosMes;
    for (; !rs->isEOF(); rs->MoveNext()) puestosMes.append({Texto(*rs, QStringLiteral("Puesto")), Texto(*rs, QStringLiteral("Mes"))});
    for (const auto& [puesto, mes] : puestosMes) {
        const QString p = ado::sqlLiteral(puesto), m = ado::sqlLiteral(mes);
        // As the day's pre-approval counts them, for the whole month of that workstation; an
        // annulled document counts nothing. The physical count stays.
        const QString cant = QStringLiteral("IF(d.ANULADO <> 0, 0, IF(c.ManejaKardex, IF(c.ManejaPendientes OR "
                                            "c.DisminuyePendientes, IFNULL(i.%1, 0), IFNULL(i.Cant, 0)), 0))");
        // In the expression above, %1 becomes Recibido for entries and Entregado for exits. A line
        // with Cant 10 and Recibido 6 counts 6 when its voucher type handles pending goods, and 10
        // when it handles only the kardex. The expression here takes Cant and depends on IncluirVI
        // alone.
        const QString vi = QStringLiteral("IF(d.ANULADO <> 0, 0, IF(c.IncluirVI, IFNULL(i.Cant, 0), 0))");
        // Entries and exits share this text, because both queries call the document d and the line
        // i.
        const QString donde = QStringLiteral(" JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento WHERE d.PreAprobado <> 0 "
                                             "AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) AND d.Puesto = ") +
                              p + QStringLiteral(" AND d.Mes = ") + m;
        // The order is needed. The sums go to a temporary table; the rows already there are
        // overwritten, with 0 for products that no longer move; missing rows are added; and then
        // rows with nothing left and no physical count are deleted, which works only after the
        // update has brought them to zero. The first DROP clears a table left on this connection
        // by an earlier failure. In MySQL, creating or dropping a temporary table does not commit
        // the open transaction.
        const QStringList sentencias = {
            QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_sinc_movinv"),
            QStringLiteral("CREATE TEMPORARY TABLE tmp_sinc_movinv SELECT m.CodProducto, SUM(m.E) AS E, SUM(m.S) AS S, "
                           "SUM(m.EV) AS EV, SUM(m.SV) AS SV FROM (SELECT i.CodProducto, ") +
                cant.arg(QStringLiteral("Recibido")) + QStringLiteral(" AS E, 0 AS S, ") + vi +
                QStringLiteral(" AS EV, 0 AS SV FROM documentosentrada d JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt") +
                donde + QStringLiteral(" UNION ALL SELECT i.CodProducto, 0, ") + cant.arg(QStringLiteral("Entregado")) +
                QStringLiteral(", 0, ") + vi +
                QStringLiteral(" FROM documentossalida d JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal") + donde +
                QStringLiteral(") m GROUP BY m.CodProducto"),
            QStringLiteral("UPDATE existencias e LEFT JOIN tmp_sinc_movinv m ON m.CodProducto = e.CodProducto "
                           "SET e.EntPAP = IFNULL(m.E, 0), e.SalPAP = IFNULL(m.S, 0), e.EntraPAP = IFNULL(m.EV, 0), "
                           "e.SalidPAP = IFNULL(m.SV, 0) WHERE e.Puesto = ") +
                p + QStringLiteral(" AND e.Mes = ") + m,
            QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, Llave) "
                           "SELECT ") +
                p + QStringLiteral(", ") + m + QStringLiteral(", m.CodProducto, m.E, m.S, m.EV, m.SV, TRIM(CONCAT(") + p +
                QStringLiteral(", '-', ") + m +
                QStringLiteral(", '-', m.CodProducto)) FROM tmp_sinc_movinv m LEFT JOIN existencias e ON e.Puesto = ") + p +
                QStringLiteral(" AND e.Mes = ") + m +
                QStringLiteral(" AND e.CodProducto = m.CodProducto WHERE e.CodProducto IS NULL AND (m.E <> 0 OR m.S <> 0 OR "
                               "m.EV <> 0 OR m.SV <> 0)"),
            QStringLiteral("DELETE FROM existencias WHERE Puesto = ") + p + QStringLiteral(" AND Mes = ") + m +
                QStringLiteral(" AND IFNULL(EntPAP, 0) = 0 AND IFNULL(SalPAP, 0) = 0 AND IFNULL(EntraPAP, 0) = 0 AND "
                               "IFNULL(SalidPAP, 0) = 0 AND IFNULL(ConteoFisico, 0) = 0"),
            QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_sinc_movinv")};
        // Each workstation and month has its own transaction. If one fails, the pairs before it
        // stay rebuilt and those after it are not tried.
        bool ok = ed.BEGIN();
        for (const QString& sql : sentencias) {
            if (!ok) break;
            Sesion().ultimoSQL = sql;
            ok = ed.ExecuteSQL(sql);
        }
        // Taken before the COMMIT or ROLLBACK, which may replace the connection's last error.
        const QString error = ok ? QString() : ed.LastErrorDesc();
        if (ok) ok = ed.COMMIT();
        if (!ok) {
            if (ed.TransaccionIniciada()) ed.ROLLBACK();
            Ask::msgBox(QStringLiteral("Los documentos del ") + lado +
                            QStringLiteral(" llegaron, pero no se pudieron calcular las existencias del puesto ") + puesto +
                            QStringLiteral(" en el mes ") + mes + QStringLiteral(" en el ") + donde_ + QLatin1Char(':') + kCRLF +
                            (error.isEmpty() ? ed.LastErrorDesc() : error),
                        vbExclamation);
            return false;
        }
    }
    return true;
}

// Prepares the data about nodes that the later steps read: the distinct node keys, the chosen
// node's key, and its branch with the workstations of that branch. The number of distinct keys
// decides whether the master works with a note per node or with Sinc alone.
void cSincro::LeerNodos() {
    nodosClaves_.clear();
    columnas_.clear();
    // The walk moves the cursor shared by the whole class. It must return to the chosen node
    // before nodo_ is read, and the later steps read the node's name and server from it too.
    const long long actual = RsNodos->AbsolutePosition();
    for (RsNodos->MoveFirst(); !RsNodos->isEOF(); RsNodos->MoveNext()) {
        const QString clave = MarcasNodo::ClaveNodo(Texto(*RsNodos, QStringLiteral("IP_Nodo")), BaseDatosNodo());
        // Rows of puestos that give the same key count as one node, so repeated rows do not turn a
        // single node into several.
        if (!nodosClaves_.contains(clave)) nodosClaves_ << clave;
    }
    RsNodos->setAbsolutePosition(actual);
    nodo_ = MarcasNodo::ClaveNodo(Texto(*RsNodos, QStringLiteral("IP_Nodo")), BaseDatosNodo());
    // Cleared first, so a query that fails leaves no data of the previous node. With the branch
    // empty, Ajeno leaves out its comparison of branches.
    sucursalNodo_.clear();
    puestosNodo_.clear();
    if (ado::RecordsetPtr rs = edMaster_->OpenRS(
            QStringLiteral("SELECT p.IdPuesto, p.Sucursal FROM puestos p JOIN puestos n ON n.Sucursal = p.Sucursal WHERE n.IdPuesto = ") +
            ado::sqlLiteral(Texto(*RsNodos, QStringLiteral("IdPuesto")))))
        for (; !rs->isEOF(); rs->MoveNext()) {
            puestosNodo_.insert(Texto(*rs, QStringLiteral("IdPuesto")));
            sucursalNodo_ = Texto(*rs, QStringLiteral("Sucursal"));
        }
}

// Says why a row of the node must not be applied at the master, or gives an empty text when it may
// go. SincOD names such a row in its message and leaves it pending at the node.
QString cSincro::Ajeno(const MapaSincro& mapa, ado::Recordset& rs) {
    const ado::Fields campos = rs.Fields();
    const QString llave = SentenciasSincro::TextoLlave(campos.Item(mapa.IdxLlave).Value());
    const bool cambio = campos.contains(QStringLiteral("Sinc")) &&
                        campos.Item(QStringLiteral("Sinc")).Value().toText().trimmed().toUpper() == u"M";
    // A change is applied to the master's row of the same IdSinc: only its own.
    if (cambio && campos.contains(QStringLiteral("IdSinc"))) {
        const QString idSinc = campos.Item(QStringLiteral("IdSinc")).Value().toText();
        // Compared as the server compares keys: letter case and trailing blanks aside.
        if (idSinc.trimmed().compare(llave.trimmed(), Qt::CaseInsensitive) != 0)
            return QStringLiteral("su IdSinc << ") + idSinc + QStringLiteral(" >> no es su llave: sería otro registro");
    }
    // Documents, vouchers and their lines carry the prefix of the branch that typed them.
    static const QStringList conPrefijo = {QStringLiteral("documentosentrada"), QStringLiteral("itemsentradas"),
                                           QStringLiteral("documentossalida"), QStringLiteral("itemssalidas"),
                                           QStringLiteral("transacciones"), QStringLiteral("diario")};
    const QString tabla = mapa.NomTabla.trimmed().toLower();
    // The checks below concern only the six tables listed. A row of another table, or of a node
    // without a prefix, is accepted here and does not reach the comparison of branches either.
    if (prefijoNodo_.isEmpty() || !conPrefijo.contains(tabla)) return {};
    const QString columna = SentenciasSincro::ColumnaDocumento(rs);
    // A line is judged by the document it belongs to, and a header or voucher by its own key.
    const QString documento = columna.isEmpty() ? llave : campos.Item(columna).Value().toText();
    // The hyphen is part of the comparison: with the prefix A, the key A-15 passes and AB-15 does
    // not.
    if (!documento.startsWith(prefijoNodo_ + QLatin1Char('-'), Qt::CaseInsensitive)) {
        // A document of its branch's workstation that another end typed (a transfer to it) is
        // the branch's to change.
        const bool cabecera = tabla == u"documentosentrada" || tabla == u"documentossalida";
        // The exception covers only a changed row of the two header tables whose Puesto belongs to
        // the node's branch; a new row or a line is still held.
        if (!(cambio && cabecera && campos.contains(QStringLiteral("Puesto")) &&
              puestosNodo_.contains(campos.Item(QStringLiteral("Puesto")).Value().toText())))
            return (columna.isEmpty() ? QString() : QStringLiteral("su documento << ") + documento + QStringLiteral(" >> ")) +
                   QStringLiteral("no lleva el prefijo << ") + prefijoNodo_ + QStringLiteral(" >> del NODO: es del MASTER o de otra sucursal");
    }
    // This applies also to rows with the right prefix: the branch written in the row must be the
    // node's, when the table has that column and the branch is known.
    if (campos.contains(QStringLiteral("Sucursal")) && !sucursalNodo_.isEmpty()) {
        const QString sucursal = campos.Item(QStringLiteral("Sucursal")).Value().toText().trimmed();
        if (sucursal != sucursalNodo_)
            return QStringLiteral("es de la sucursal ") + sucursal + QStringLiteral(", no de la ") + sucursalNodo_ +
                   QStringLiteral(" del NODO");
    }
    return {};
}

// No value means that the master serves a single node, where Sinc alone tells what is pending.
// With several nodes Sinc cannot say which of them still lacks a row, so the callers add the
// conditions and notes that MarcasNodo builds.
std::optional<MarcasNodo> cSincro::Marcas(const QString& tabla, const QString& llave) {
    if (nodosClaves_.size() < 2 || !edMaster_) return std::nullopt;
    const QString t = tabla.trimmed().toLower();
    if (!columnas_.contains(t)) {
        // Unread columns leave the print empty: the statements that use it fail and say so.
        QStringList columnas;
        if (ado::RecordsetPtr rs = edMaster_->OpenRS(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                                                    "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ") +
                                                     ado::sqlLiteral(t) + QStringLiteral(" ORDER BY ORDINAL_POSITION")))
            for (; !rs->isEOF(); rs->MoveNext()) columnas << rs->Fields().Item(0).Value().toText();
        // Kept until LeerNodos clears the map at the next run, so the server is asked for a
        // table's columns once in a run. The list is stored even when it could not be read.
        columnas_.insert(t, columnas);
    }
    return MarcasNodo(t, llave, columnas_.value(t), nodo_, nodosClaves_);
}

// Records at the master that this node holds the given rows. With no rows there is nothing to run,
// and an empty list would not make a valid statement.
bool cSincro::AnotarNodo(const MarcasNodo& marcas, const QStringList& literales, bool caducos) {
    if (literales.isEmpty()) return true;
    QStringList sentencias = {marcas.Anotar(literales, caducos)};
    // Noted first and closed second: a row is closed once every node holds it, and the note just
    // written counts for that.
    sentencias << marcas.Cerrar(literales);
    for (const QString& sql : sentencias) {
        Sesion().ultimoSQL = sql;
        if (edMaster_->ExecuteSQL(sql)) continue;
        if (ConexionPerdida(edMaster_->LastErrorNumber()))
            Ask::msgBox(QStringLiteral("Ha perdido conexion con la Base de Datos << MASTER >> ") + kCRLF +
                        QStringLiteral("Intente cuando se reestablezca la conexion"));
        else
            Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba anotar en el MASTER los registros que tiene el NODO") +
                        kCRLF + edMaster_->LastErrorDesc() + kCRLF + QStringLiteral("Consulte a Soporte Tecnico"));
        // The rows have travelled, but without the note they still look pending for this node. The
        // whole run is stopped so that no more are left that way.
        Cancelar = true;
        return false;
    }
    return true;
}

void cSincro::SincroConte(const QString&, const QString&) {}

void cSincro::BuscarCambios(const QString& OpcionOD, int IdxNodo) {
    // A run under way refuses a second one.
    if (Procesando) return;
    // The exchange starts only from an installation set up as MASTER; elsewhere the call ends
    // without a message.
    if (Sesion().tipoServidor.trimmed().toUpper() != QLatin1String("MASTER")) return;
    if (Ask::msgBox(QStringLiteral("Esta seguro que Desea << Enviar y Recibir Cambios >> ahora"), vbYesNo,
                    QStringLiteral("Advertencia")) != vbYes)
        return;
    // Set only after the user agrees, and cleared by the destructor on every way out, exceptions
    // included. SincOD processes window events between rows, so a second click can arrive in the
    // middle of a run; the check at the top turns it away.
    EnProceso enProceso(Procesando);
    Ejecutar(OpcionOD, IdxNodo);
}

void cSincro::Ejecutar(const QString& OpcionOD, int IdxNodo) {
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error inesperado [Sub BuscarCambios]"));
    if (!edMaster_ || !MoverNodo(IdxNodo)) return;
    const QString nombre = Texto(*RsNodos, QStringLiteral("Nombre"));
    Estado(QStringLiteral("Estableciendo conexion con el NODO ") + nombre);
    if (!ConectarNodo()) {
        // Named with the server and port tried, which the user can check.
        const QString puerto = edMaster_ && !edMaster_->Puerto().isEmpty() ? edMaster_->Puerto() : QStringLiteral("3306");
        // With an empty OpcionOD the text goes only to the status signal; with any other value it
        // is shown in a message box.
        const QString texto = QStringLiteral("No se pudo conectar al NODO ") + nombre + QStringLiteral(" (servidor ") +
                              Texto(*RsNodos, QStringLiteral("IP_Nodo")).trimmed() + QStringLiteral(", puerto ") + puerto +
                              QStringLiteral(")");
        if (OpcionOD.isEmpty())
            Estado(texto);
        else
            Ask::msgBox(texto);
        return;
    }
    // Must come before RevisarNodo, whose check of closed months uses the list of nodes to decide
    // which of the master's rows are pending for this one.
    LeerNodos();
    // A run that an error ended inside a table may have left its marks set, and SincOD would take
    // them as those of the new one.
    marcas_.reset();
    if (!RevisarNodo(nombre)) return;
    RsCfg_ = edMaster_->OpenRS(QStringLiteral("SELECT * FROM sincrobd ORDER BY Orden;"));
    if (!RsCfg_) {
        Ask::msgBox(QStringLiteral("No se pudo consultar la tabla de Sincronización"), vbInformation);
        return;
    }
    if (RsCfg_->RecordCount() < 1) {
        Estado(QStringLiteral("Proceso terminado."));
        return;
    }
    if (OpcionOD == QLatin1String("TODO")) {
        Ask::msgBox(QStringLiteral("Esta funcion esta en Desarrollo"));
        return;
    }
    // Done before the totals are deferred and the closing guard exists, so a refusal here leaves
    // nothing to undo.
    if (!AnotarPendientes()) return;
    // A header travels with the totals its origin summed: lines the exchange writes do not sum
    // it again (which would mark it changed and send it back at the next run).
    TotalesDiferidos(true);
    // Whatever ends the run, the stock and cost of the documents that came follow them.
    struct AlFinal {
        // A local object whose destructor runs on each return of the loop and also when an
        // exception passes. The totals are switched back on before AlTerminar runs its own
        // statements.
        std::function<void()> f;
        ~AlFinal() { f(); }
    } alFinal{[this] {
        TotalesDiferidos(false);
        AlTerminar();
    }};
    // A return inside the step leaves only the lambda, so this flag is what ends the loop after a
    // failure or a cancellation.
    bool fin = false;
    for (RsCfg_->MoveFirst(); !RsCfg_->isEOF() && !fin; RsCfg_->MoveNext()) {
        if (!run.step(QStringLiteral("tabla"), [&] {
                ado::Recordset& cfg = *RsCfg_;
                const QString tabla = Texto(cfg, QStringLiteral("NomTabla"));
                const QString f = Texto(cfg, QStringLiteral("Filtro")).trimmed();
                // The filter is SQL taken from the map. The brackets keep an OR inside it from
                // escaping the condition on Sinc: a OR b becomes AND (a OR b).
                const QString filtro = f.isEmpty() ? QString() : QStringLiteral(" AND (") + f + QLatin1Char(')');
                // Gives NODO-MASTER or MASTER-NODO in capitals. A map with any other pair matches
                // neither branch below, and its table is passed over.
                const QString direccion =
                    (Texto(cfg, QStringLiteral("Origen")) + QLatin1Char('-') + Texto(cfg, QStringLiteral("Destino"))).toUpper();
                Estado(QStringLiteral("Actualizando ") + tabla + QStringLiteral("... << ") + direccion + QStringLiteral(" >>"));
                const QString sql = QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla) +
                                    QStringLiteral(" WHERE Sinc IN('N',  'M') ") + filtro + QLatin1Char(';');
                Sesion().ultimoSQL = sql;
                if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
                // The master of several nodes sends what this node does not hold as it stands.
                marcas_ = Marcas(tabla, Texto(cfg, QStringLiteral("NomLlave")));
                // The node is asked with the plain condition on Sinc. The master's query gets the
                // extra condition only when there are several nodes, so that it skips pending rows
                // this node already has.
                const QString sqlMaster = marcas_ ? QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla) +
                                                        QStringLiteral(" WHERE Sinc IN('N',  'M') AND ") + marcas_->Pendiente() +
                                                        filtro + QLatin1Char(';')
                                                  : sql;
                ado::RecordsetPtr rsNodo = edNodo_->OpenRS(sql);
                ado::RecordsetPtr rsMaster = rsNodo ? edMaster_->OpenRS(sqlMaster) : nullptr;
                if (!rsNodo || !rsMaster) {
                    Ask::msgBox(QStringLiteral("No se pudieron obtener registros para sincronizar"), vbInformation);
                    fin = true;
                    return;
                }
                const ado::Fields cn = rsNodo->Fields(), cm = rsMaster->Fields();
                // Number, order and names must agree, because a new row is inserted by position.
                // Id, Nombre against Nombre, Id is refused, as the values would land in the wrong
                // columns.
                bool iguales = cn.Count() == cm.Count();
                for (int i = 0; iguales && i < cn.Count(); ++i) iguales = cn.Item(i).Name() == cm.Item(i).Name();
                if (!iguales) {
                    Ask::msgBox(QStringLiteral("Las tablas Origen y Destino son Diferentes"));
                    fin = true;
                    return;
                }
                if (direccion == QLatin1String("NODO-MASTER"))
                    SincOD(cfg, *rsNodo, *rsMaster, *edNodo_, *edMaster_);
                else if (direccion == QLatin1String("MASTER-NODO"))
                    SincOD(cfg, *rsMaster, *rsNodo, *edMaster_, *edNodo_);
                // The marks belong to this table; the next row of the map makes its own.
                marcas_.reset();
                // SincOD returns nothing, and Cancelar is how it tells that the whole run must end
                // and not just its table.
                if (Cancelar) fin = true;
            }))
            return;
    }
    if (!fin) Estado(QStringLiteral("Proceso terminado."));
}

// Carries the pending rows of one table from origin to destination. New rows gather into batches;
// a row that needs any other statement first sends the batch waiting before it. A row ends up
// carried and marked, pending with its reason, or held as not the node's own. The lists of the
// last two, and of records changed on both sides, are shown by informar on the ways out of the
// loop and at the end.
void cSincro::SincOD(ado::Recordset& RsCfg, ado::Recordset& RsOri, ado::Recordset&, TsrADO& EDOri, TsrADO& EDDes) {
    const bool depuracion = Sesion().modoDepuracion;
    if (RsOri.RecordCount() < 1) return;
    MapaSincro mapa;
    mapa.NomTabla = Texto(RsCfg, QStringLiteral("NomTabla"));
    mapa.NomLlave = Texto(RsCfg, QStringLiteral("NomLlave"));
    mapa.IdxLlave = RsCfg.Fields().Item(QStringLiteral("IdxLlave")).Value().cLng();
    mapa.SepTD = Texto(RsCfg, QStringLiteral("SepTD"));
    // With several nodes the master keeps per node what each holds: what it takes stays pending
    // for the others, and what it sends is marked once every node holds it.
    const bool haciaMaster = marcas_ && &EDDes == edMaster_;
    const bool desdeMaster = marcas_ && &EDOri == edMaster_;
    mapa.PendienteEnDestino = haciaMaster;
    // The master's rows this node already holds (in another version) travel as changes.
    QSet<QString> recibidos;
    if (desdeMaster) {
        ado::RecordsetPtr rs = edMaster_->OpenRS(marcas_->Recibidos());
        if (!rs) {
            Ask::msgBox(QStringLiteral("No se pudieron obtener registros para sincronizar"), vbInformation);
            return;
        }
        // The keys are compared as text with what TextoLlave gives for each row. A key found here
        // makes ArmarSentencia write an UPDATE even for a row marked 'N'.
        for (; !rs->isEOF(); rs->MoveNext()) recibidos.insert(rs->Fields().Item(0).Value().toText());
    }
    QString grupo = mapa.NomTabla;
    int total = int(RsOri.RecordCount());
    emit InicioGrupo(grupo, total);
    // A cost row that both ends' costing changed is weighed again after the run.
    const bool costos = mapa.NomTabla.compare(QLatin1String("costos"), Qt::CaseInsensitive) == 0;

    StepRunner run(depuracion);
    run.setTitle(QStringLiteral("Error inesperado [Sub SincroOD]"));
    run.setMessageSuffix(kCRLF + QStringLiteral("Para ver la Sentencia que provoco el error Haga Click sobre el Logo"));
    // Rows left pending: an update whose destination row is missing, a row that cannot be written.
    QStringList pendientes;
    // Records changed on both sides since the last exchange: the origin's change is applied.
    QStringList ambos;
    // Rows of the node that are not its own to send: held there, each named.
    QStringList ajenos;
    const bool desdeNodo = &EDOri == edNodo_;
    const QString origen = &EDOri == edNodo_ ? QStringLiteral("NODO") : QStringLiteral("MASTER");
    auto informar = [&] {
        auto lista = [](QStringList l) {
            // The message gives the full count but names at most 20 rows: 35 rows show 20 lines
            // and an ellipsis.
            if (l.size() > 20) l = l.mid(0, 20) << QStringLiteral("...");
            return l.join(kCRLF);
        };
        if (!ambos.isEmpty())
            Ask::msgBox(QString::number(ambos.size()) + QStringLiteral(" registros de << ") + mapa.NomTabla +
                            QStringLiteral(" >> se cambiaron en ambos lados; quedó el cambio del ") + origen +
                            QStringLiteral(" y se reemplazó el del otro lado:") + kCRLF + lista(ambos),
                        vbExclamation);
        ambos.clear();
        if (!ajenos.isEmpty())
            Ask::msgBox(QString::number(ajenos.size()) + QStringLiteral(" registros de << ") + mapa.NomTabla +
                            QStringLiteral(" >> del NODO no se aplicaron en el MASTER y quedan pendientes en el NODO:") + kCRLF +
                            lista(ajenos),
                        vbExclamation);
        ajenos.clear();
        if (pendientes.isEmpty()) return;
        const int n = pendientes.size();
        Ask::msgBox(QStringLiteral("No se pudieron enviar ") + QString::number(n) + QStringLiteral(" registros de << ") +
                        mapa.NomTabla + QStringLiteral(" >>; quedan pendientes:") + kCRLF + lista(pendientes),
                    vbExclamation);
    };
    // One row as it stands: its statement on the destination, then its mark on the origin
    // (not when the run was cancelled at it). False when the run must stop.
    auto unaFila = [&](const QString& llave) -> bool {
        // Built from the current row of RsOri, so the caller must already stand on the row of this
        // key. The retry of a refused batch moves the recordset for this reason.
        QString sentencia = SentenciasSincro::ArmarSentencia(mapa, RsOri, recibidos.contains(llave));
        Sesion().ultimoSQL = sentencia;
        if (sentencia.isEmpty()) {
            pendientes << llave + QStringLiteral(" (no se pudo armar la sentencia: su marca Sinc no es 'N' ni 'M', o la tabla no tiene "
                                                 "IdSinc)");
            // A row left pending does not stop the table; only a cancellation does.
            return !Cancelar;
        }
        if (depuracion) DlgPersonal::MostrarTexto(sentencia);
        // This is also true for a new row that the node already holds, since ArmarSentencia has
        // turned it into a change.
        const bool esUpdate = sentencia.startsWith(QLatin1String("UPDATE"));
        // A change over a destination row that changed too since the last exchange is told.
        if (esUpdate && !(costos && costeados_.contains(llave)) &&
            Contar(EDDes, SentenciasSincro::SentenciaExisteIdSinc(mapa, RsOri) + QStringLiteral(" AND `Sinc` IN ('N', 'M')") +
                              (haciaMaster ? QStringLiteral(" AND ") + marcas_->Pendiente() : QString())) > 0)
            ambos << llave;
        // MySQL can report 0 rows for an UPDATE that finds its row with the same values already in
        // it. So a zero alone proves nothing, and a count by IdSinc tells that case from a missing
        // row.
        int afectadas = 0;
        // marcar says whether the row counts as carried. conservar means that the destination kept
        // its own record: the origin is marked all the same, or the same question would come back
        // at every exchange.
        bool marcar = true, conservar = false;
        if (!EDDes.ExecuteSQL(sentencia, afectadas)) {
            const Desenlace d = FalloDestino(mapa, RsOri, EDDes, sentencia, llave, pendientes);
            if (d == Desenlace::Parar) return false;
            conservar = d == Desenlace::Conservar;
            marcar = d == Desenlace::Marcar || conservar;
        } else if (esUpdate && afectadas == 0 && Contar(EDDes, SentenciasSincro::SentenciaExisteIdSinc(mapa, RsOri)) < 1) {
            // Nothing there to update: the row stays pending instead of being marked.
            pendientes << llave + QStringLiteral(" (el otro lado no tiene el registro que se cambió)");
            marcar = false;
        }
        // A new row written but not marked goes again in the next run. If it has not changed,
        // FalloDestino then finds the same record there and only the marks are set.
        if (!marcar || Cancelar) return !Cancelar;
        const QString literal = SentenciasSincro::LiteralLlave(mapa, RsOri);
        if (marcas_ && !AnotarNodo(*marcas_, {literal}, conservar && haciaMaster)) return false;
        // Rows sent by a master of several nodes are closed by AnotarNodo once all hold them, so
        // 'Z' is not set here for them; other nodes may still need them.
        if (!desdeMaster && !MarcarOrigen(mapa, RsOri, EDOri)) return false;
        // The master kept its own record under that key: it is the company's, and goes back to
        // the node that sent another.
        if (conservar && &EDDes == edMaster_) {
            // Marked pending again so that the master's version travels to the node. An empty
            // IdSinc receives the key, because a change is applied by IdSinc; one already filled
            // is kept.
            const QString sql = QStringLiteral("UPDATE ") + ado::sqlIdentifier(mapa.NomTabla) + QStringLiteral(" SET `Sinc` = ") +
                                (haciaMaster ? QStringLiteral("IF(`Sinc` = 'N', 'N', 'M')") : QStringLiteral("'M'")) +
                                QStringLiteral(", `IdSinc` = IF(IFNULL(`IdSinc`, '') = '', ") +
                                ado::sqlLiteral(llave) + QStringLiteral(", `IdSinc`) WHERE ") + ado::sqlIdentifier(mapa.NomLlave) +
                                QStringLiteral(" = ") + literal;
            Sesion().ultimoSQL = sql;
            if (!EDDes.ExecuteSQL(sql)) pendientes << llave + QStringLiteral(" (") + EDDes.LastErrorDesc() + QLatin1Char(')');
        }
        return !Cancelar;
    };

    // New rows travel in batches: one INSERT of up to kLote rows on the destination, then one
    // mark of those rows on their origin once the insert is in. A batch the destination refuses
    // goes again row by row, which asks about each duplicate as a single row does.
    constexpr int kLote = 500;
    // The statement of a new row starts with this text, and what follows is its tuple: from INSERT
    // INTO `t` VALUES (1, 'a') the batch keeps (1, 'a').
    const QString prefijo = SentenciasSincro::PrefijoInsercion(mapa);
    // These lists and filas run in parallel, one entry per waiting row: its tuple, its key as a
    // literal, its key as text and its position in RsOri.
    QStringList tuplas, literales, textos;
    QList<long long> filas;
    auto enviarLote = [&]() -> bool {
        if (filas.isEmpty()) return true;
        bool seguir = true;
        QString insercion = prefijo + tuplas.join(QStringLiteral(", "));
        Sesion().ultimoSQL = insercion;
        if (EDDes.ExecuteSQL(insercion)) {
            // A run cancelled at its last row leaves that row unmarked, as a single row would.
            const int marcar = Cancelar ? int(filas.size()) - 1 : int(filas.size());
            // A cancelled batch of one row leaves nothing to mark, and SentenciaMarcaLote cannot
            // build a statement from empty lists.
            if (marcar > 0) {
                if (marcas_ && !AnotarNodo(*marcas_, literales.mid(0, marcar))) {
                    seguir = false;
                } else if (!desdeMaster) {
                    QString marca = SentenciasSincro::SentenciaMarcaLote(mapa, literales.mid(0, marcar), textos.mid(0, marcar));
                    if (!EDOri.ExecuteSQL(marca)) {
                        MarcaFallida(EDOri);
                        seguir = false;
                    }
                }
            }
        } else {
            // The retry moves RsOri over the rows of the batch, so its place is kept for the outer
            // loop. At the end of the recordset there is no position to return to.
            const bool alFinal = RsOri.isEOF();
            const long long fin = alFinal ? 0 : RsOri.AbsolutePosition();
            // unaFila returns false while Cancelar is set, which would stop the retry at its first
            // row. The flag is lifted and set again for the last one: a cancelled batch of three
            // sends all three and marks the first two, as the batch itself would have done.
            const bool cancelado = Cancelar;
            Cancelar = false;
            for (int i = 0; i < filas.size() && seguir; ++i) {
                RsOri.setAbsolutePosition(filas[i]);
                if (cancelado && i + 1 == filas.size()) Cancelar = true;
                seguir = unaFila(textos[i]);
            }
            Cancelar = Cancelar || cancelado;
            if (!alFinal) RsOri.setAbsolutePosition(fin);
        }
        // Emptied whatever the outcome, so the same rows are not sent again with the next batch.
        tuplas.clear();
        literales.clear();
        textos.clear();
        filas.clear();
        return seguir && !Cancelar;
    };

    // The record as the summary names it, read apart from the row's statement: a row whose
    // step failed is still named.
    auto registro = [&]() -> QString {
        try {
            const ado::Fields f = RsOri.Fields();
            if (f.contains(mapa.NomLlave)) return SentenciasSincro::TextoLlave(f.Item(mapa.NomLlave).Value());
            if (mapa.IdxLlave >= 0 && mapa.IdxLlave < f.Count()) return SentenciasSincro::TextoLlave(f.Item(mapa.IdxLlave).Value());
        } catch (...) {
        }
        // The position names the row when its key cannot be read either.
        return QStringLiteral("fila ") + QString::number(RsOri.AbsolutePosition());
    };
    int pos = 0;
    for (RsOri.MoveFirst(); !RsOri.isEOF(); RsOri.MoveNext()) {
        ++pos;
        bool terminar = false, hecha = false;
        // Counted before the step: if the number has grown afterwards, the last ignored error
        // belongs to this row and gives the reason shown for it.
        const qsizetype ignorados = run.ignoredErrors().size();
        run.step(QStringLiteral("fila"), [&] {
            hecha = false;
            // Runs on every way out of the lambda. After a normal end or a return no exception is
            // in flight and hecha becomes true; when one is passing through it stays false, and
            // the row is listed as pending below.
            const auto fin = qScopeGuard([&] { hecha = std::uncaught_exceptions() == 0; });
            // Lets the window repaint and receive Esc, which is how Cancelar can change between
            // two rows.
            QCoreApplication::processEvents();
            // The signal takes a reference, so the listeners get a copy and cannot change the
            // count of rows.
            int numero = pos;
            emit ItemGrupo(numero);
            const QString llave = SentenciasSincro::TextoLlave(RsOri.Fields().Item(mapa.IdxLlave).Value());
            if (desdeNodo) {
                const QString motivo = Ajeno(mapa, RsOri);
                if (!motivo.isEmpty()) {
                    ajenos << llave + QStringLiteral(" (") + motivo + QLatin1Char(')');
                    return;
                }
            }
            const QString sentencia = SentenciasSincro::ArmarSentencia(mapa, RsOri, recibidos.contains(llave));
            // In debug mode the rows do not go in batches: each passes through unaFila, which
            // shows its statement before running it.
            if (!depuracion && sentencia.startsWith(prefijo)) {
                tuplas << sentencia.mid(prefijo.size());
                literales << SentenciasSincro::LiteralLlave(mapa, RsOri);
                textos << llave;
                filas << RsOri.AbsolutePosition();
                // A cancelled run sends what is waiting at once, and enviarLote then returns
                // false, which ends the loop.
                if ((filas.size() >= kLote || Cancelar) && !enviarLote()) terminar = true;
                return;
            }
            // Rows of another kind keep their order after the new rows before them.
            if (!enviarLote() || !unaFila(llave)) terminar = true;
        });
        // Left by an error the user ignored, or that stopped the run: pending, and said.
        if (!hecha) {
            const QString por = run.aborted()                          ? run.abortError().description
                                : run.ignoredErrors().size() > ignorados ? run.ignoredErrors().last().description
                                                                         : QString();
            pendientes << registro() + QStringLiteral(" (no se pudo enviar: ") + por.trimmed() + QLatin1Char(')');
        }
        if (run.aborted() || terminar) {
            // Rows still waiting in an unsent batch were not marked at the origin, so they stay
            // pending for the next exchange.
            informar();
            return;
        }
    }
    // Sends what is left after the last full batch: of 1200 new rows in a run, two batches of 500
    // go inside the loop and 200 go here.
    bool terminar = false;
    run.step(QStringLiteral("lote"), [&] { terminar = !enviarLote(); });
    if (run.aborted() || terminar) {
        informar();
        return;
    }
    emit FinalGrupo(total);
    informar();
}

// Decides what becomes of a row the destination refused. A lost connection stops the run, and an
// error other than a duplicate leaves the row pending. A duplicate INSERT is first checked for a
// row of the same key, for an identical record and for a line of another document; only then is
// the user asked. Marcar counts the row as carried, Conservar does too but keeps the destination's
// record, Pendiente leaves it for the next exchange, and Parar ends the table.
cSincro::Desenlace cSincro::FalloDestino(const MapaSincro& mapa, ado::Recordset& RsOri, TsrADO& EDDes,
                                         const QString& sentencia, const QString& llave, QStringList& pendientes) {
    const QString perdida = QStringLiteral("Ha perdido conexion con la Base de Datos << Destino >> ") + kCRLF +
                            QStringLiteral("Intente cuando se reestablezca la conexion");
    const bool esInsert = sentencia.startsWith(QLatin1String("INSERT"));
    // A change is not called an insertion.
    const QString duplicado = esInsert ? QStringLiteral("Este registro no se pudo insertar porque generaria entradas duplicadas ")
                                       : QStringLiteral("Este registro no se pudo actualizar porque generaria entradas duplicadas ");
    // Read before the counts below run on the same connection, as they may replace the last error.
    const int codigo = EDDes.LastErrorNumber();
    if (ConexionPerdida(codigo)) {
        Ask::msgBox(perdida);
        Cancelar = true;
        return Desenlace::Parar;
    }
    if (codigo != CodigoError::EntradaDuplicada) {
        // One row the destination refuses (a closed month, a value too long) stays pending,
        // named with why; the rest of the table goes on.
        pendientes << llave + (esInsert ? QStringLiteral(" (no se pudo insertar: ") : QStringLiteral(" (no se pudo actualizar: ")) +
                          EDDes.LastErrorDesc() + QLatin1Char(')');
        return Desenlace::Pendiente;
    }
    if (esInsert) {
        const QString causa = EDDes.LastErrorDesc();
        const QString tabla = ado::sqlIdentifier(mapa.NomTabla);
        const QString deLlave = QStringLiteral(" WHERE ") + ado::sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") +
                                SentenciasSincro::LiteralLlave(mapa, RsOri);
        // A count that failed gives -1 and also ends here, so nothing is replaced in doubt.
        if (Contar(EDDes, QStringLiteral("SELECT COUNT(*) FROM ") + tabla + deLlave) < 1) {
            // It collides on another unique key: there is no row of its key to replace, and the
            // row that holds that value is another record.
            pendientes << llave + QStringLiteral(" (ya existe otro registro con sus datos: ") + causa + QLatin1Char(')');
            return Desenlace::Pendiente;
        }
        if (Contar(EDDes, SentenciasSincro::SentenciaIgual(mapa, RsOri)) > 0) {
            // The same record is there already (it arrived before its origin was marked, or both
            // databases started as copies of one): only the marks are set. The master of several
            // nodes keeps its row pending for the others.
            if (mapa.PendienteEnDestino || EDDes.ExecuteSQL(SentenciasSincro::SentenciaMarca(mapa, RsOri))) return Desenlace::Marcar;
            if (ConexionPerdida(EDDes.LastErrorNumber())) {
                Ask::msgBox(perdida);
                Cancelar = true;
                return Desenlace::Parar;
            }
            pendientes << llave + QStringLiteral(" (") + EDDes.LastErrorDesc() + QLatin1Char(')');
            return Desenlace::Pendiente;
        }
        // A line never replaces a line of another document that took the same key.
        const QString documento = SentenciasSincro::ColumnaDocumento(RsOri);
        if (!documento.isEmpty()) {
            const QString suyo = RsOri.Fields().Item(documento).Value().toText();
            // The null-safe comparison also catches a destination line whose document is null,
            // which a plain <> would pass over.
            if (Contar(EDDes, QStringLiteral("SELECT COUNT(*) FROM ") + tabla + deLlave + QStringLiteral(" AND NOT ") +
                                  ado::sqlIdentifier(documento) + QStringLiteral(" <=> ") + ado::sqlLiteral(suyo)) > 0) {
                pendientes << llave + QStringLiteral(" (esa llave es de una línea de otro documento en el destino)");
                return Desenlace::Pendiente;
            }
        }
    }
    const QString nombrado = QStringLiteral("Tabla << ") + mapa.NomTabla + QStringLiteral(" >>, registro << ") + llave +
                             QStringLiteral(" >>: el otro lado ya tiene un registro distinto con esa llave.");
    if (Ask::msgBox(duplicado + kCRLF + nombrado + kCRLF + QStringLiteral("¿Desea reemplazar el Registro?"), vbYesNo | vbQuestion) !=
        vbYes)
        return Desenlace::Conservar;
    // Only the destination row of the same key is replaced; a row that collides on another
    // unique key is never removed.
    QString reemplazo = esInsert ? SentenciasSincro::SentenciaReemplazo(mapa, RsOri) : sentencia;
    Sesion().ultimoSQL = reemplazo;
    int afectadas = 0;
    bool ok = EDDes.ExecuteSQL(reemplazo, afectadas);
    // Zero rows may mean that the destination already had these values, so the presence of the key
    // decides between success and a missing row.
    if (ok && esInsert && afectadas == 0) {
        const QString existe = QStringLiteral("SELECT COUNT(*) FROM ") + ado::sqlIdentifier(mapa.NomTabla) +
                               QStringLiteral(" WHERE ") + ado::sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") +
                               SentenciasSincro::LiteralLlave(mapa, RsOri);
        if (Contar(EDDes, existe) < 1) {
            Ask::msgBox(duplicado + kCRLF + nombrado + kCRLF + QStringLiteral("Consulte a Soporte Tecnico"));
            // Parar makes unaFila return false, which ends this table, while Cancelar at false
            // lets Ejecutar go on to the next one.
            Cancelar = false;
            return Desenlace::Parar;
        }
    }
    if (ok) return Desenlace::Marcar;
    const int codigo2 = EDDes.LastErrorNumber();
    if (ConexionPerdida(codigo2)) {
        Ask::msgBox(perdida);
        Cancelar = true;
    } else if (codigo2 == CodigoError::EntradaDuplicada) {
        // The replacement collides on another unique key: that row is another record.
        pendientes << llave + QStringLiteral(" (ya existe otro registro con sus datos: ") + EDDes.LastErrorDesc() + QLatin1Char(')');
        return Desenlace::Pendiente;
    } else {
        pendientes << llave + QStringLiteral(" (no se pudo reemplazar: ") + EDDes.LastErrorDesc() + QLatin1Char(')');
        return Desenlace::Pendiente;
    }
    // Only the lost connection gets here, with Cancelar set, so both the table and the run end.
    return Desenlace::Parar;
}

// Marks the current row of RsOri, which must still be the one just sent. A false result comes with
// Cancelar already set by MarcaFallida.
bool cSincro::MarcarOrigen(const MapaSincro& mapa, ado::Recordset& RsOri, TsrADO& EDOri) {
    QString marca = SentenciasSincro::SentenciaMarca(mapa, RsOri);
    int afectadas = 0;
    if (EDOri.ExecuteSQL(marca, afectadas)) return true;
    MarcaFallida(EDOri);
    return false;
}

// Shared by the single mark and the batch mark. The rows are at the destination but still look
// pending at the origin, so the run is cancelled before more end up like that.
void cSincro::MarcaFallida(TsrADO& EDOri) {
    if (ConexionPerdida(EDOri.LastErrorNumber()))
        Ask::msgBox(QStringLiteral("Ha perdido conexion con la Base de Datos << Origen >> ") + kCRLF +
                    QStringLiteral("Intente cuando se reestablezca la conexion"));
    else
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba marcar un registro << Origen >> como Sincronizado") +
                    kCRLF + EDOri.LastErrorDesc() + kCRLF + QStringLiteral("Consulte a Soporte Tecnico"));
    Cancelar = true;
}

}  // namespace telvar::sync
