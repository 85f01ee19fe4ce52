// The posting of one document: checks, rules, the search for its voucher with its repairs, the
// header, the journal lines, the link, the stale lines and the balance. One transaction on ED
// per attempt; a repair commits its own and the posting starts again.
#include <QHash>
#include <QSet>

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCadenas.h"
#include "TsrFuente.h"
#include "VbError.h"
#include "cContabilidad.h"

namespace telvar::accounting {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSoporte = QStringLiteral(" Consulte a Soporte Tecnico");
// What the search for a document's voucher reads of it.
const QString kColumnasComprobante = QStringLiteral("IdTransaccion, Orden, TipoComprobante, NumeroComp");

QString L(const QString& texto) { return ado::sqlLiteral(texto); }

// Compares in upper case, so callers pass the group already converted: the posting object does it
// in its constructor and ContabDocs before it calls EscribirGrupo.
bool EsEntrada(const QString& grupo) {
    return grupo == u"ENTRADAS" || grupo == u"ENTRADAS_IMP" || grupo == u"CUENTASCOBROC";
}

// The table a document of the group is linked in, and its key.
std::pair<QString, QString> TablaVinculo(const QString& grupo) {
    // The key column must match the document's IdDoc, since both the linking UPDATE and the
    // group's CASE compare against it. A group not named here is taken as an exit document.
    if (EsEntrada(grupo)) return {QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt")};
    if (grupo == u"CONTENEDORES") return {QStringLiteral("contenedores"), QStringLiteral("Salida")};
    return {QStringLiteral("documentossalida"), QStringLiteral("IdDocSal")};
}

// The statement that links (or, with an empty id, unlinks) the document to its voucher.
QString SentenciaVinculo(const QString& grupo, const QString& id, const QString& idDoc) {
    // The test is for a null string, not an empty one: QString() writes NULL and unlinks, while an
    // empty but non-null text would be stored as ''. Unlinking callers must pass QString().
    const QString valor = id.isNull() ? QStringLiteral("NULL") : L(id);
    const auto [tabla, llave] = TablaVinculo(grupo);
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Transaccion = ") + valor + QStringLiteral(" WHERE ") + llave +
           QStringLiteral(" = ") + L(idDoc) + u';';
}

// A new voucher's header columns when several are written in one INSERT (a voucher without a
// reference number takes the column's default, as when the column is left out).
const QStringList kColumnasGrupo = {
    QStringLiteral("IdTransaccion"), QStringLiteral("TipoComprobante"), QStringLiteral("NumeroComp"), QStringLiteral("NumeroRef"),
    QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Modulo"), QStringLiteral("Mes"), QStringLiteral("Conte"),
    QStringLiteral("Documento"), QStringLiteral("Auto"), QStringLiteral("Orden"), QStringLiteral("Sucursal"), QStringLiteral("Ok")};
// Positions in kColumnasGrupo above, counted from 0. EscribirGrupo overwrites these two cells once
// the numbers are known, so inserting or moving a column there means changing these constants too.
constexpr int kColId = 0, kColOrden = 11;
// A line's id, Orden and Asiento in the journal's columns.
constexpr int kLineaId = 0, kLineaOrden = 10, kLineaAsiento = 11;

// As the server compares texts of the voucher search: without regard to case or trailing blanks.
QString ClaveServidor(QString t) {
    while (t.endsWith(u' ')) t.chop(1);
    // "fv 12  " and "FV 12" give the same key; leading blanks are kept. Both sides of a lookup
    // have to pass through here or equal vouchers would not meet.
    return t.toUpper();
}

// What ContabDocs needs of a row before posting it: the columns the voucher search reads.
struct ClaveDoc {
    // td is the document's own type and tv the type of the voucher it produces; vinculo is the
    // voucher id the document already carries, if any.
    QString td, tv, numero, vinculo, idDoc;
    bool multiple = false;
    // Decides how an existing voucher is looked for: by type and number when the voucher keeps the
    // document's type, otherwise through the document's link.
    bool porTipo() const { return tv == td; }
    // Reads type, target type, number and link as PosteoDocumento::Ejecutar does. The two must
    // stay alike, or a row could be judged new here and be searched under another key there.
    explicit ClaveDoc(ado::Recordset& rs) {
        auto t = [&](const QString& n) { return TsrAdoBL::ExisteCampoRS(&rs, n) ? rs[n].Value().toText() : QString(); };
        td = t(QStringLiteral("TipoDocumento")).trimmed().toUpper();
        tv = TsrAdoBL::ExisteCampoRS(&rs, QStringLiteral("TipoDocDestino")) ? t(QStringLiteral("TipoDocDestino")).trimmed().toUpper()
                                                                            : td;
        if (tv.isEmpty()) tv = td;
        // Left untrimmed, as the posting leaves it, because the same text goes into the SQL of the
        // search.
        numero = t(QStringLiteral("NumeroDoc"));
        vinculo = t(QStringLiteral("Transaccion")).trimmed();
        idDoc = t(QStringLiteral("IdDoc"));
        multiple = t(QStringLiteral("VariableFP")).toUpper() == u"MULTIPLE";
    }
    // Whether the posting would make a new voucher with the document's own number, given the
    // vouchers the search of its group found. Anything else goes through the whole posting.
    bool Nuevo(const QSet<QString>& porNumero, const QSet<QString>& porId) const {
        // Transfers need the check of their two branches before posting, so they go through the
        // single path.
        if (td == u"TS" || td == u"TE") return false;
        const QString n = numero.trimmed();
        // Without a number of its own, or with "*", the document has no usable number to look up;
        // the single path decides whether to take a new one.
        if (n.isEmpty() || n == u"*") return false;
        // The separator keeps type and number apart, so "A" with "B1" cannot give the same key as
        // "AB" with "1".
        if (porTipo()) return !porNumero.contains(ClaveServidor(tv) + u'\x1f' + ClaveServidor(numero));
        // With another voucher type, a link that points to no found voucher counts as no link, and
        // the document gets a new voucher.
        return vinculo.isEmpty() || !porId.contains(ClaveServidor(vinculo));
    }
};

}  // namespace

// Holds the state of one document's posting and runs it in stages: Ejecutar prepares, Intento
// makes one attempt, and the attempt goes through the voucher search, the header, one Linea per
// rule and Cierre. Each stage returns a Paso that its caller passes upward unless it is Seguir.
// Results are left in the owning cContabilidad and in the caller's ok reference, so an instance
// serves a single call.
class PosteoDocumento {
public:
    // Seguir goes on with the next stage. Parar ends the posting, after success as well as after
    // failure, so it says nothing about the outcome. Reiniciar repeats the attempt from the start
    // after a repair.
    enum class Paso { Seguir, Parar, Reiniciar };

    // enGrupo: the row makes a new voucher (ContabDocs checked) and its voucher is handed to the
    // run's pending group instead of being written here.
    PosteoDocumento(cContabilidad& c, ado::Recordset& rs, const QString& grupo, bool& ok, bool mudo, bool enGrupo)
        : c_(c), ed_(*c.ED), rs_(rs), grupo_(grupo.toUpper()), ok_(ok), mudo_(mudo), enGrupo_(enGrupo) {}

    // Catches the ways out that do not roll back themselves, such as an exception from a
    // conversion, so that no transaction of this posting stays open on the shared connection.
    ~PosteoDocumento() {
        if (ed_.TransaccionIniciada()) ed_.ROLLBACK();
    }

    void Ejecutar();

private:
    // --- reading the document's row ---
    bool Tiene(const QString& n) const { return TsrAdoBL::ExisteCampoRS(&rs_, n); }
    // The base of the row readers: a missing column reads as Null, which T turns into empty text
    // and M into zero. Views that bring fewer columns can therefore be posted, with the absent
    // amounts counted as 0.
    Variant V(const QString& n) const { return Tiene(n) ? rs_[n].Value() : Variant::null(); }
    QString T(const QString& n) const { return V(n).toText(); }
    Currency M(const QString& n) const {
        const Variant v = V(n);
        return v.isNull() || v.isEmpty() ? Currency() : v.cCur();
    }

    // Copies the statement into a local because ExecuteSQL is given a modifiable string and a row
    // counter; the affected rows are returned just to callers that ask for them.
    bool Ejecutar(const QString& sql, int* ra = nullptr) {
        QString s = sql;
        int n = 0;
        const bool r = ed_.ExecuteSQL(s, n);
        if (ra) *ra = n;
        return r;
    }
    void Deshacer() {
        if (ed_.TransaccionIniciada()) ed_.ROLLBACK();
    }
    // The last text logged also becomes the reason reported for the document, so the order of
    // calls matters: what explains the outcome must be logged last. Writing through
    // c_.RegistrarLog directly leaves the reason alone.
    void Log(const QString& t) {
        c_.motivo_ = t;
        c_.RegistrarLog(t);
    }
    void Mensaje(const QString& t, int estilo = vbOKOnly, const QString& titulo = QString()) {
        Ask::msgBox(t, estilo, titulo);
    }
    QString Documento() const { return td_ + QStringLiteral(" No. ") + numero_; }
    QString NoContab() const {
        return QStringLiteral("El documento [") + tv_ + QStringLiteral(": ") + numero_ + QStringLiteral("]  No se contabilizo");
    }

    Paso Intento();
    Paso BuscarComprobante();
    Paso Encabezado();
    Paso Asientos();
    Paso Linea();
    Paso Cierre();
    Paso EscribirEncabezado();
    Paso EscribirNuevo();
    Paso SinNumeroDiario();
    Paso Aplazar();
    std::optional<bool> EnServidor();
    std::optional<QString> ResolverCuenta(bool& sinLinea);
    Currency Valor(bool& campoNulo);

    cContabilidad& c_;
    dbaccess::TsrADO& ed_;
    ado::Recordset& rs_;
    QString grupo_;
    bool& ok_;
    bool mudo_;
    bool enGrupo_;

    QString td_, tv_, contenedor_, idDoc_, numeroDoc_, numeroRef_, variableFP_;
    QString vinculo_;        // the document's link as this posting last left it
    QString numero_;         // the voucher number
    ado::RecordsetPtr reglas_;
    // True while the document has no voucher to update. BuscarComprobante clears it when it finds
    // one, and it picks the wording of the log as well as INSERT or UPDATE.
    bool insertar_ = true;
    QString id_;
    qint64 orden_ = 0;
    int filasEncabezado_ = 0;
    // A new voucher is written at its end in a few statements: the header with its state, every
    // line in one INSERT, the link. Its lines are kept here meanwhile, in the order they were made.
    bool nuevo_ = false;
    QString encabezado_;
    QStringList colsEncabezado_, valsEncabezado_;
    struct LineaNueva {
        QString cuenta, concepto;
        QStringList vals;   // in the order of columnasLinea(), Orden and Asiento left empty
    };
    std::vector<LineaNueva> lineas_;
    QStringList ColumnasLinea() const;
    Currency subTotal_, stIva_, stDtoFin_, reteIVA_, reteFuente_, reteICA_, cree_, total_, utilidad_, perdida_;
    int plazo_ = 0;
    Currency totalDeb_, totalCre_;
    bool tipoDev_ = false;

    // Lines written in this run, by the key the rules find them by, so that a later rule on the
    // same account adds to the line instead of replacing it.
    struct Escrita {
        // The amounts are in the account's currency; factor is what turns them into the currency
        // of the totals. It is kept so that a later rule can take out of the totals exactly what
        // this line had put in.
        Currency debito, credito, factor;
    };
    // The key is the line's Asiento, or "#" and its position for a line of a new voucher that has
    // no number yet. EnServidor also compares the stored lines with it.
    QHash<QString, Escrita> escritas_;
};

void cContabilidad::ContabDoc(ado::Recordset& RsDoc, const QString& GrupoDatos, bool& Ok, bool Mudo) {
    // The public single posting writes its voucher at once; deferring to a group is reserved for
    // ContabDocs, which knows when to write what is pending.
    Contabilizar(RsDoc, GrupoDatos, Ok, Mudo, false);
}

void cContabilidad::Contabilizar(ado::Recordset& RsDoc, const QString& GrupoDatos, bool& Ok, bool Mudo, bool enGrupo) {
    // The object is reused for many documents and ContabDocs copies these fields after each call,
    // so they are cleared first or a document that stops silently would report the previous one's
    // outcome.
    errorNum_ = 0;
    errorDes_.clear();
    motivo_.clear();
    contabilizado_ = false;
    setGrpDatos(GrupoDatos);
    // Tested before the posting object is built, because its constructor dereferences ED.
    if (!ED) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error Inesperado"));
    run.setRollback([this] {
        if (ED->TransaccionIniciada()) ED->ROLLBACK();
    });
    // Each attempt rolls back its own transaction when it fails, so Retry starts clean.
    run.step(QStringLiteral("ContabDoc"), [&] { PosteoDocumento(*this, RsDoc, GrupoDatos, Ok, Mudo, enGrupo).Ejecutar(); },
             StepRunner::Ignorable::No);
}

// Does the work that belongs outside the attempt's transaction: reads the row, discards transfers
// inside a branch, makes sure the payments table exists, loads the rules and checks the month. An
// early return here leaves nothing to roll back. Only then does it loop over the attempts.
void PosteoDocumento::Ejecutar() {
    const auto& ses = Sesion();
    td_ = T(QStringLiteral("TipoDocumento")).trimmed().toUpper();
    tv_ = Tiene(QStringLiteral("TipoDocDestino")) ? T(QStringLiteral("TipoDocDestino")).trimmed().toUpper() : td_;
    if (tv_.isEmpty()) tv_ = td_;
    contenedor_ = T(QStringLiteral("Contenedor"));
    idDoc_ = T(QStringLiteral("IdDoc"));
    numeroDoc_ = T(QStringLiteral("NumeroDoc"));
    numero_ = numeroDoc_;
    // A reference number brought by the row wins, even when empty. The table is asked just when
    // the row has no such column.
    if (Tiene(QStringLiteral("NumeroRef")))
        numeroRef_ = T(QStringLiteral("NumeroRef"));
    else if (!c_.TablaGrpDatos().isEmpty())
        numeroRef_ = ed_.ObtenerDato(c_.TablaGrpDatos(), c_.LlaveGrpDatos(), idDoc_, QStringLiteral("NumeroRef"));
    // The text "Error" in place of a reference is dropped, so it is not written into the voucher
    // as if it were one.
    if (numeroRef_.compare(u"Error", Qt::CaseInsensitive) == 0) numeroRef_.clear();
    variableFP_ = T(QStringLiteral("VariableFP"));
    vinculo_ = T(QStringLiteral("Transaccion")).trimmed();

    // Transfers inside one branch are not posted.
    if (td_ == u"TS" || td_ == u"TE") {
        // The branches are looked up through the session's main connection when there is one, and
        // through the posting's own otherwise.
        dbaccess::TsrADO& principal = ses.fmED ? *ses.fmED : ed_;
        QString sql = c_.consultaTraslados_;
        sql.replace(QStringLiteral("{IdDoc}"), L(idDoc_));
        auto rs = principal.OpenRS(sql);
        if (!rs) {
            Mensaje(QStringLiteral("Ocurrio un error verificando si TS y TE pertenecen a Sucursales Diferentes"));
            return;
        }
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
            // Leaves without a log line or a change of ok: the document counts as not posted but
            // carries no reason. If the query gives no row, the posting goes on.
            if ((*rs)["SucOri"].Value().toText() == (*rs)["SucDes"].Value().toText()) return;
        }
    }

    // Created on first need and before BEGIN, since in MySQL a CREATE TABLE commits whatever
    // transaction is open. AddNombreTabla then records the new table with the connection.
    if (!ed_.ExisteTabla(QStringLiteral("documentossal_fp"))) {
        TsrCadenas c;
        c.CadenaLarga(QStringLiteral("CREATE TABLE `documentossal_fp` ( "), false);
        c.CadenaLarga(QStringLiteral("`ID` varchar(15) NOT NULL DEFAULT '0', "));
        c.CadenaLarga(QStringLiteral("`IdDoc` varchar(15) DEFAULT '0', "));
        c.CadenaLarga(QStringLiteral("`FormaPago` int(10) DEFAULT NULL, "));
        c.CadenaLarga(QStringLiteral("`Valor` decimal(19,4) DEFAULT '0.0000', "));
        c.CadenaLarga(QStringLiteral("PRIMARY KEY (`ID`), "));
        c.CadenaLarga(QStringLiteral("UNIQUE KEY `DocFP` (`IdDoc`,`FormaPago`), "));
        c.CadenaLarga(QStringLiteral("CONSTRAINT `fky_DocSal` FOREIGN KEY (`IdDoc`) REFERENCES `documentossalida` (`IdDocSal`) "
                                     "ON DELETE CASCADE ON UPDATE CASCADE "));
        c.CadenaLarga(QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1 "));
        if (Ejecutar(c.Texto())) {
            ed_.AddNombreTabla(QStringLiteral("documentossal_fp"));
            Log(QStringLiteral("***** SE ACTUALIZO EL PROGRAMA PARA SOPORTAR MEDIO DE PAGO MULTIPLE EN VENTAS  *****"));
        } else {
            Log(QStringLiteral("***** NO SE PUDO ACTUALIZAR EL PROGRAMA PARA SOPORTAR MEDIO DE PAGO MULTIPLE EN VENTAS  *****"));
            Log(QStringLiteral("***** ESTO IMPIDE CONTINUAR EL PROCESO. Consulte a Soporte Tecnico                      *****"));
            // ContabDocs looks at this state after each document and ends the run, because the
            // next documents would meet the same missing table.
            c_.EstadoCls = QStringLiteral("DETENIDA");
            ok_ = false;
            Mensaje(QStringLiteral("Ocurrio un error creando la tabla << documentossal_fp >>") + kCRLF + kSoporte.trimmed());
            return;
        }
    }

    if (variableFP_.toUpper() == u"MULTIPLE") {
        // The payment rows refer to exit documents by foreign key, so a multiple payment makes
        // sense just for that table.
        if (c_.TablaGrpDatos() != u"documentossalida") {
            Mensaje(QStringLiteral("No está implementado el medio de pago << MULTIPLE >> para documentos de Entrada de Mercancía"));
            return;
        }
    } else if (!enGrupo_) {
        // ContabDocs deletes its group's stale rows in one statement.
        Ejecutar(QStringLiteral("DELETE FROM documentossal_fp WHERE IdDoc = ") + L(idDoc_));
    }

    c_.RegistrarLog(QString() + kCRLF + QString(95, u'-') + kCRLF + QStringLiteral("***** Contabilizando ") + grupo_ +
        QStringLiteral(" IdDocumento: ") + idDoc_ + QStringLiteral(" - ") + td_ + QStringLiteral(" No. ") + numeroDoc_ +
        QStringLiteral(" ****"));

    // Without a multiple payment the document adds no rule of its own: the type's rules are read
    // once per run.
    const bool multiple = variableFP_.toUpper() == u"MULTIPLE";
    // May be null the first time a type is met; the query below then fills it. With a multiple
    // payment the cached rules are bypassed, since the document adds rows of its own.
    if (!multiple) reglas_ = c_.reglas_.value(td_);
    TsrCadenas c;
    c.CadenaLarga(QStringLiteral("SELECT TD, IdItem, partida, Cuenta, Concepto, Campo, Id, '' CuentaPUC, 0 Valor FROM interface "
                                 "WHERE TD = ") + L(td_), false);
    // Each payment of the document becomes one more rule: a debit, with its amount in Valor and
    // its account in CuentaPUC. Payment form 3 becomes item 203, so ORDER BY IdItem places it
    // after the type's rules numbered below 200.
    c.CadenaLarga(QStringLiteral("UNION ALL SELECT TipoDocumento, 200 + x.FormaPago IdItem, 'Debito', 'MULTIPLE', f.FormaPago, "
                                 "'MULTIPLE' Campo, 200, CuentaPUC, x.Valor "));
    c.CadenaLarga(QStringLiteral("FROM (documentossalida d JOIN documentossal_fp x ON d.IdDocSal = x.IdDoc) JOIN formaspago f "
                                 "ON f.IDFormaPago = x.FormaPago "));
    c.CadenaLarga(QStringLiteral("WHERE IdDocSal = ") + L(idDoc_) + u' ');
    c.CadenaLarga(QStringLiteral("ORDER BY IdItem "));
    if (!reglas_) reglas_ = ed_.OpenRS(c.Texto());
    // The cache is shared by the documents of one type, which holds because a document without
    // multiple payment had its payment rows deleted beforehand, here or by ContabDocs. The stored
    // record set keeps its cursor, so Asientos starts it again with MoveFirst.
    if (reglas_ && !multiple) c_.reglas_.insert(td_, reglas_);
    if (!reglas_) {
        ok_ = false;
        Mensaje(QStringLiteral("Ocurrio un error abriendo la tabla de Interface Contable"), vbCritical,
                QStringLiteral("Error inesperado"));
        return;
    }

    // A closed month takes no postings.
    if (!c_.bloqueoMes_ || c_.bloqueoMes_->mes != ses.mesACT) {
        cContabilidad::BloqueoMes b;
        b.mes = ses.mesACT;
        b.bloqueado = ed_.DependenciaMes(QStringLiteral("transacciones"), ses.mesACT, b.codigo, &b.descripcion);
        c_.bloqueoMes_ = b;
    }
    const QString codigo = c_.bloqueoMes_->codigo, descripcion = c_.bloqueoMes_->descripcion;
    if (c_.bloqueoMes_->bloqueado) {
        const QString t = QStringLiteral("Codigo de Bloqueo ") + codigo + QStringLiteral(": ") + descripcion;
        Log(t);
        ok_ = false;
        if (!mudo_) Mensaje(t, vbInformation, QStringLiteral("Control de Dependencias"));
        return;
    }

    // The repairs that ask for a restart commit first, so the next attempt finds different data.
    // Returning Reiniciar without having changed anything would loop for ever.
    while (Intento() == Paso::Reiniciar) {
    }
}

PosteoDocumento::Paso PosteoDocumento::Intento() {
    // A repeated attempt must not inherit lines, totals or a number from the one before: stale
    // entries in escritas_ would be netted against the new lines, and numero_ may have been
    // replaced by one taken from the counter.
    escritas_.clear();
    nuevo_ = false;
    lineas_.clear();
    totalDeb_ = totalCre_ = Currency();
    numero_ = numeroDoc_;
    // Checked before BEGIN, so stopping here has nothing to undo. ok is left as it was; the
    // document is reported through contabilizado and the logged reason.
    if (reglas_->RecordCount() == 0) {
        const QString t = QStringLiteral("No se conabilizo el Documento << ") + tv_ + QStringLiteral(" No. ") + numeroDoc_ +
                          QStringLiteral(" >> Porque no está definido en el interface");
        if (Sesion().modoDepuracion)
            Mensaje(QStringLiteral("Este comprobante tiene interface contable pero todavia no se han definido parametros en la "
                                   "tabla [iterface]"));
        else
            GeneralPRG::AvisoEstado(t);
        if (!mudo_) Mensaje(QStringLiteral("No se ha definido Interface para este documento"));
        Log(t);
        return Paso::Parar;
    }
    // A grouped posting writes nothing by itself; its transaction is opened later by EscribirGrupo
    // for the whole group.
    if (!enGrupo_ && !ed_.BEGIN()) {
        GeneralPRG::AvisoEstado(QStringLiteral("No se pudo inciciar una Transacción, el documento no se Contabilizó"));
        return Paso::Parar;
    }
    subTotal_ = M(QStringLiteral("SubTotal"));
    stIva_ = M(QStringLiteral("StIva"));
    stDtoFin_ = M(QStringLiteral("StDtoFin"));
    reteIVA_ = M(QStringLiteral("ReteIVA"));
    reteFuente_ = M(QStringLiteral("ReteFuente"));
    reteICA_ = M(QStringLiteral("ReteICA"));
    // Without the column cree_ keeps its zero, so a rule on it has no amount and writes no line.
    if (Tiene(QStringLiteral("CREE")))
        cree_ = M(QStringLiteral("CREE"));
    else
        GeneralPRG::AvisoEstado(QStringLiteral("Se recomienda obtener actualziaciones automáticas"));
    total_ = M(QStringLiteral("Total"));
    // A Null term becomes 0 days and is written that way on each line.
    plazo_ = V(QStringLiteral("Plazo")).isNull() ? 0 : int(V(QStringLiteral("Plazo")).cLngLng());
    utilidad_ = M(QStringLiteral("Utilidad"));
    perdida_ = M(QStringLiteral("Perdida"));

    // From here on the transaction may be open, so each refusal has to roll it back before
    // returning.
    if (td_.isEmpty()) {
        const QString t = QStringLiteral("El campo TipoDocumento esta errado");
        if (mudo_) GeneralPRG::AvisoEstado(t);
        else Mensaje(t);
        Deshacer();
        return Paso::Parar;
    }
    GeneralPRG::AvisoEstado(QStringLiteral("Contabilizando: ") + tv_ + QStringLiteral(" - ") + numero_);
    emit c_.Progreso(QStringLiteral("Contabilizando: ") + td_ + QStringLiteral(" - ") + numero_ + QStringLiteral("   [") + td_ +
                         u']',
                     0, 0);

    if (enGrupo_) {
        // ContabDocs' search found no voucher.
        id_.clear();
        insertar_ = true;
        return Encabezado();
    }
    // The search passes its own result up when it is not Seguir, which is how a repair made there
    // restarts the whole attempt.
    const Paso p = BuscarComprobante();
    if (p != Paso::Seguir) return p;
    return Encabezado();
}

// Leaves id_ and insertar_ telling the header what to do: an id with insertar_ false updates that
// voucher, an empty id with insertar_ true makes a new one. Inconsistencies met on the way (a
// voucher without id, a link to another voucher, a link to a voucher of another type) are
// repaired, committed and searched again.
PosteoDocumento::Paso PosteoDocumento::BuscarComprobante() {
    id_ = vinculo_;
    insertar_ = true;
    ado::RecordsetPtr rs;
    const bool porTipo = tv_ == td_;
    if (porTipo)
        rs = ed_.OpenRS(QStringLiteral("SELECT ") + kColumnasComprobante +
                        QStringLiteral(" FROM transacciones WHERE TipoComprobante = ") + L(tv_) +
                        QStringLiteral(" AND NumeroComp = ") + L(numero_));
    else if (!id_.isEmpty())
        rs = ed_.OpenRS(QStringLiteral("SELECT ") + kColumnasComprobante +
                        QStringLiteral(" FROM transacciones WHERE IdTransaccion = ") + L(id_));
    else {
        id_.clear();
        return Paso::Seguir;
    }
    // A failed query is not the same as no voucher: going on would risk a second voucher for a
    // document that already has one.
    if (!rs) {
        Deshacer();
        Log(QStringLiteral("No fué posible verificar si este documento ya está contabilizado (") + Documento() + u')');
        return Paso::Parar;
    }
    // With two vouchers for the same type and number there is no way to tell which belongs to the
    // document, so neither is touched.
    if (rs->RecordCount() > 1) {
        Deshacer();
        Log(QStringLiteral("El comprobante: (") + Documento() + QStringLiteral(") Está duplicado en la tabla transacciones.") +
            kSoporte);
        return Paso::Parar;
    }
    // The link, if there was one, led nowhere; clearing the id makes the header create a voucher,
    // and Cierre then writes the new link.
    if (rs->RecordCount() == 0) {
        id_.clear();
        return Paso::Seguir;
    }
    rs->MoveFirst();
    const QString idFila = (*rs)["IdTransaccion"].Value().toText().trimmed();
    // Kept for the header's UPDATE, so a reposted voucher retains its order number.
    orden_ = (*rs)["Orden"].Value().cLngLng();
    if (porTipo) {
        if (idFila.isEmpty()) {
            // The missing id is rebuilt from the document's link or, without one, from the
            // voucher's order number as a new voucher would get it: prefix "S1" and order 42 give
            // "S1-42".
            QString nuevo = vinculo_;
            if (nuevo.isEmpty())
                nuevo = Sesion().prefijo.isEmpty() ? QString::number(orden_)
                                                   : Sesion().prefijo + u'-' + QString::number(orden_);
            if (Ejecutar(QStringLiteral("UPDATE transacciones SET IdTransaccion = ") + L(nuevo) +
                         QStringLiteral(" WHERE TipoComprobante = ") + L(td_) + QStringLiteral(" AND NumeroComp = ") +
                         L(numero_) + u';')) {
                // Ends the transaction with just the repair in it; the next attempt opens its own
                // and finds a voucher with an id.
                ed_.COMMIT();
                return Paso::Reiniciar;
            }
            const int r = Ask::msgBox(QStringLiteral("El comprobante: (") + Documento() +
                                          QStringLiteral(") Tiene un error en el interface contable, la transacción no tiene ID "
                                                         "y no se pudo arreglar ") +
                                          kCRLF + QStringLiteral("¿Desea eliminar el interface contable? "),
                                      vbYesNo | vbQuestion, QStringLiteral("Error de Interface Contable"));
            if (r != vbYes) {
                // Nothing was repaired: starting again would ask the same question for ever.
                Deshacer();
                return Paso::Parar;
            }
            const QString donde = QStringLiteral("TipoComprobante = ") + L(td_) + QStringLiteral(" AND NumeroComp = ") + L(numero_);
            // The lines go first because they are found through the voucher rows, which the second
            // DELETE removes; the journal's foreign key asks for the same order.
            if (!Ejecutar(QStringLiteral("DELETE FROM diario WHERE CodTransaccion IN (SELECT IdTransaccion FROM transacciones WHERE ") +
                          donde + QStringLiteral(");"))) {
                Mensaje(QStringLiteral("No fué posible eliminar asientos de diario correspondientes al documento: (") + Documento() +
                        u')');
                Deshacer();
                return Paso::Parar;
            }
            if (!Ejecutar(QStringLiteral("DELETE FROM transacciones WHERE ") + donde + u';')) {
                Mensaje(QStringLiteral("No fué posible eliminar la transaccion correspondientes al documento: (") + Documento() +
                        u')');
                Deshacer();
                return Paso::Parar;
            }
            ed_.COMMIT();
            return Paso::Reiniciar;
        }
        // The voucher found by type and number prevails over the document's link. Once relinked,
        // vinculo_ equals the row's id, so the repeated search passes this test and goes on to the
        // update.
        if (idFila != vinculo_) {
            if (Ejecutar(SentenciaVinculo(grupo_, idFila, idDoc_))) {
                ed_.COMMIT();
                vinculo_ = idFila;
                return Paso::Reiniciar;
            }
            Mensaje(QStringLiteral("No fué posible vincular este documento con el interface contable.") + kSoporte);
            Deshacer();
            return Paso::Parar;
        }
        id_ = idFila;
        insertar_ = false;
        return Paso::Seguir;
    }
    // Found by the document's link.
    const QString tipoFila = (*rs)["TipoComprobante"].Value().toText();
    // Reached only when the target type differs from the document's. A linked voucher of the
    // expected type is updated whatever its number.
    if (tipoFila.compare(tv_, Qt::CaseInsensitive) == 0) {
        id_ = idFila;
        insertar_ = false;
        return Paso::Seguir;
    }
    // The link leads to a voucher of another type. Accepting clears the document's link and starts
    // again, which then creates a new voucher; the old one stays stored as it is.
    const int r = Ask::msgBox(QStringLiteral("El Documento Generado: [") + tipoFila + QStringLiteral(" No. ") +
                                  (*rs)["NumeroComp"].Value().toText() +
                                  QStringLiteral("] no concuerda con el Tipo de Comprobante Destino:  [") + tv_ + u']' + kCRLF +
                                  QStringLiteral("¿Desea desvincular este documento del interface contable?"),
                              vbYesNo | vbQuestion, QStringLiteral("Error de interface contable"));
    if (r != vbYes) {
        Deshacer();
        return Paso::Parar;
    }
    if (Ejecutar(SentenciaVinculo(grupo_, QString(), idDoc_))) {
        ed_.COMMIT();
        vinculo_.clear();
        return Paso::Reiniciar;
    }
    Mensaje(QStringLiteral("No fué posible desvincular del interface contable.") + kSoporte);
    Deshacer();
    return Paso::Parar;
}

// Settles the voucher's number, concept and id. For an existing voucher it writes the UPDATE at
// once and goes on to the lines. For a new one it only gathers columns and values, to be written
// after the lines are known and balanced.
PosteoDocumento::Paso PosteoDocumento::Encabezado() {
    const auto& ses = Sesion();
    // A negative total is refused too, though the log speaks of zero.
    if (total_ <= Currency()) {
        // A re-post with no total would only empty the voucher: refused like a first posting.
        Deshacer();
        Log(insertar_ ? QStringLiteral("Este documento no se contabilizó porque el Total es 0 (CERO)")
                      : QStringLiteral("Este documento no se reprocesó porque el Total es 0 (CERO)"));
        return Paso::Parar;
    }
    if (insertar_) {
        const QString n = numeroDoc_.trimmed();
        // "*" asks for a new number for any type; an empty number does so just for target type UC
        // and is refused for the others. The counter used is that of the document's own type, td_.
        if ((n.isEmpty() && tv_ == u"UC") || n == u"*") {
            QString error;
            const QString nuevo = TomarNumero(ed_, td_, &error);
            if (nuevo.isEmpty()) {
                Deshacer();
                const QString t = QStringLiteral("No fué posible obtener un nuevo número para el documento << ") + td_ +
                                  QStringLiteral(" >>. El documento no se contabilizó") +
                                  (error.isEmpty() ? QString() : kCRLF + error);
                Log(t);
                Mensaje(t);
                return Paso::Parar;
            }
            numero_ = nuevo;
        } else if (n.isEmpty()) {
            if (!mudo_) Mensaje(QStringLiteral("El campo NumeroDoc esta errado"));
            Deshacer();
            return Paso::Parar;
        }
    }

    QString concepto;
    // The texts for containers and collection accounts differ by group; the remaining groups show
    // the payment form. Linea builds the concepts of the lines separately.
    if (grupo_ == u"CUENTASCOBROC")
        concepto = QStringLiteral("Salida: ") + contenedor_ + QStringLiteral(" Blts. ") + T(QStringLiteral("Blts")) +
                   QStringLiteral(" Cubic. ") + T(QStringLiteral("Cubic")) + QStringLiteral(" Prov. ") + T(QStringLiteral("Proveedor"));
    else if (grupo_ == u"CUENTASCOBROV")
        concepto = QStringLiteral("Salida: ") + contenedor_ + QStringLiteral(" Prov. ") + T(QStringLiteral("Proveedor"));
    else if (grupo_ == u"CONTENEDORES")
        concepto = QStringLiteral("Salida: ") + contenedor_;
    else
        concepto = QStringLiteral(" FormaPago: ") + variableFP_;

    const Variant fecha = V(QStringLiteral("Fecha"));
    const QString fechaSQL = fecha.isNull() || fecha.isEmpty() ? QStringLiteral("NULL") : L(GeneralPRG::FechaSQL(fecha.cDate()));
    TsrCadenas s;
    if (insertar_) {
        // -1 stands for "number not taken yet" in a grouped posting, so that 0 keeps meaning that
        // the counter failed. The max() below then stores it as 0 until the group is written.
        const int consec = enGrupo_ ? -1 : ed_.TablaConsec(QStringLiteral("transacciones"));
        if (consec == 0) {
            Mensaje(QStringLiteral("No fué posible generar un nuevo consecutivo para la tabla [transacciones]"));
            Deshacer();
            return Paso::Parar;
        }
        // A grouped voucher takes its number when its group is written.
        orden_ = std::max(consec, 0);
        id_ = enGrupo_ ? QString() : ses.prefijo.isEmpty() ? QString::number(consec) : ses.prefijo + u'-' + QString::number(consec);
        // Two parallel lists: the name at a position belongs to the value at the same position.
        // Aplazar looks columns up by name in the first and reads the second, so both must grow
        // together.
        QStringList cols = {QStringLiteral("IdTransaccion"), QStringLiteral("TipoComprobante"), QStringLiteral("NumeroComp")};
        QStringList vals = {L(id_), L(tv_), L(numero_)};
        if (!numeroRef_.isEmpty()) {
            cols << QStringLiteral("NumeroRef");
            vals << L(numeroRef_);
        }
        cols << QStringLiteral("Fecha") << QStringLiteral("Concepto") << QStringLiteral("Modulo") << QStringLiteral("Mes")
             << QStringLiteral("Conte") << QStringLiteral("Documento") << QStringLiteral("Auto") << QStringLiteral("Orden")
             << QStringLiteral("Sucursal");
        vals << fechaSQL << L(concepto) << QStringLiteral("3") << L(ses.mesACT) << QStringLiteral("''") << L(idDoc_)
             << QStringLiteral("-1") << QString::number(orden_) << QString::number(ses.sucursal);
        // Written with its lines once they are known (EscribirNuevo). The journal's foreign key
        // admits no line of an id that is not yet a voucher, so a new voucher starts with none.
        nuevo_ = true;
        colsEncabezado_ = cols;
        valsEncabezado_ = vals;
        return Asientos();
    } else {
        // An approved voucher is refused before its header or lines are touched. A new voucher
        // needs no such check.
        if (c_.EstaAprobado(QStringLiteral("Transacciones"), QStringLiteral("IdTransaccion"), id_)) {
            ok_ = false;
            Log(QStringLiteral("La Transaccion: ") + id_ + QStringLiteral(" (") + tv_ + QStringLiteral(" - ") + numero_ +
                QStringLiteral(") YA ESTA APROBADA Y NO SE PUEDE MODIFICAR"));
            if (!mudo_)
                Mensaje(QStringLiteral("Esta transacción ya fué abrobada y no admite modifiaciones. Consulte con el Administrador "
                                       "del Sistema"));
            Deshacer();
            return Paso::Parar;
        }
        // NumeroRef is left out when empty, so a repost does not erase a reference number the
        // voucher already had.
        QStringList pares = {QStringLiteral("TipoComprobante = ") + L(tv_), QStringLiteral("NumeroComp = ") + L(numero_)};
        if (!numeroRef_.isEmpty()) pares << QStringLiteral("NumeroRef = ") + L(numeroRef_);
        pares << QStringLiteral("Fecha = ") + fechaSQL << QStringLiteral("Concepto = ") + L(concepto)
              << QStringLiteral("Modulo = 3") << QStringLiteral("Mes = ") + L(ses.mesACT) << QStringLiteral("Conte = ''")
              << QStringLiteral("Documento = ") + L(idDoc_) << QStringLiteral("Auto = -1")
              << QStringLiteral("Orden = ") + QString::number(orden_) << QStringLiteral("Sucursal = ") + QString::number(ses.sucursal);
        s.CadenaLarga(QStringLiteral("UPDATE transacciones SET "), false);
        for (int i = 0; i < pares.size(); ++i) s.CadenaLarga(pares[i] + (i + 1 < pares.size() ? QStringLiteral(", ") : QString()));
        s.CadenaLarga(QStringLiteral("WHERE IdTransaccion = ") + L(id_) + u';');
    }
    encabezado_ = s.Texto();
    const Paso p = EscribirEncabezado();
    if (p != Paso::Seguir) return p;
    return Asientos();
}

// Serves both cases: for a new voucher it first builds the INSERT from the gathered lists, for an
// existing one it sends the UPDATE that Encabezado prepared. The affected rows are kept for
// EscribirNuevo, which demands exactly one.
PosteoDocumento::Paso PosteoDocumento::EscribirEncabezado() {
    if (nuevo_) {
        TsrCadenas s;
        s.CadenaLarga(QStringLiteral("INSERT INTO transacciones ("), false);
        for (int i = 0; i < colsEncabezado_.size(); ++i)
            s.CadenaLarga(colsEncabezado_[i] + (i + 1 < colsEncabezado_.size() ? QStringLiteral(", ") : QString()));
        s.CadenaLarga(QStringLiteral(") VALUES ("));
        for (int i = 0; i < valsEncabezado_.size(); ++i)
            s.CadenaLarga(valsEncabezado_[i] + (i + 1 < valsEncabezado_.size() ? QStringLiteral(", ") : QString()));
        s.CadenaLarga(QStringLiteral(");"));
        encabezado_ = s.Texto();
    }
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(encabezado_);
    if (!Ejecutar(encabezado_, &filasEncabezado_)) {
        Log(QStringLiteral("No Se pudo Ejecutar la sentencia: ") + kCRLF + encabezado_ + kCRLF +
            QStringLiteral("No se contabilizo el documento"));
        // Read before the rollback, which runs another command on the same connection and could
        // replace the error.
        const int error = ed_.LastErrorNumber();
        Deshacer();
        if (error == 150 &&
            Ask::msgBox(QStringLiteral("Hay una inconsistencia en el Interface Contable.") + kCRLF +
                            QStringLiteral("¿Desea que TelvarSQL intente corregirla?"),
                        vbYesNo | vbQuestion, QStringLiteral("Error 150")) == vbYes) {
            // Only this document's type and number are relinked, in one transaction.
            const QString donde = QStringLiteral(" WHERE d.TipoDocumento = ") + L(td_) + QStringLiteral(" AND d.NumeroDoc = ") +
                                  L(numero_);
            // The posting's own transaction was rolled back above, so the repair opens a new one.
            // The chain stops at the first statement that fails, and the rollback after this block
            // undoes what had been done. Both document tables are tried, since the join touches
            // rows just where type and number match.
            if (ed_.BEGIN() &&
                Ejecutar(QStringLiteral("UPDATE documentosentrada d JOIN transacciones t ON d.TipoDocumento = t.TipoComprobante "
                                        "AND d.NumeroDoc = t.NumeroComp SET d.Transaccion = t.IdTransaccion, t.Documento = IdDocEnt") +
                         donde) &&
                Ejecutar(QStringLiteral("UPDATE documentossalida d JOIN transacciones t ON d.TipoDocumento = t.TipoComprobante "
                                        "AND d.NumeroDoc = t.NumeroComp SET d.Transaccion = t.IdTransaccion, t.Documento = IdDocSal") +
                         donde + u';') &&
                ed_.COMMIT()) {
                // The repair may have given the document another voucher; without reading it back,
                // the next attempt would compare against the old link.
                auto rs = ed_.OpenRS(QStringLiteral("SELECT Transaccion FROM ") + c_.TablaGrpDatos() + QStringLiteral(" WHERE ") +
                                     c_.LlaveGrpDatos() + QStringLiteral(" = ") + L(idDoc_));
                if (rs && rs->RecordCount() > 0) {
                    rs->MoveFirst();
                    vinculo_ = (*rs)["Transaccion"].Value().toText().trimmed();
                }
                return Paso::Reiniciar;
            }
            Deshacer();
        }
        GeneralPRG::AvisoEstado(QStringLiteral("Error contablizando documento.") + kSoporte);
        ok_ = false;
        return Paso::Parar;
    }
    return Paso::Seguir;
}

// Maps the rule's word to one of the document's amounts, read once in Intento. Null is flagged to
// the caller as a faulty rule, while an unknown word gives plain zero. Several spellings share an
// amount: "RteFte" and "RETEFUENTE" both give the withholding at source.
Currency PosteoDocumento::Valor(bool& campoNulo) {
    campoNulo = false;
    const Variant campo = (*reglas_)["Campo"].Value();
    if (campo.isNull()) {
        campoNulo = true;
        return Currency();
    }
    const QString w = campo.toText().trimmed().toUpper();
    if (w == u"SUBTOTAL" || w == u"BASE" || w == u"FOB") return subTotal_;
    if (w == u"IVA") return stIva_;
    if (w == u"DTOFIN") return stDtoFin_;
    if (w == u"RETEIVA" || w == u"RTEIVA") return reteIVA_;
    if (w == u"RETEFUENTE" || w == u"RTEFTE") return reteFuente_;
    if (w == u"RETEICA" || w == u"RTEICA") return reteICA_;
    if (w == u"CREE") return cree_;
    if (w == u"TOTAL") return total_;
    if (w == u"UTILIDAD") return utilidad_;
    if (w == u"PERDIDA") return perdida_;
    if (w == u"MULTIPLE") {
        const Variant v = (*reglas_)["Valor"].Value();
        return v.isNull() ? Currency() : v.cCur();
    }
    return Currency();
}

// The account of the current rule; nullopt stops the posting (rolled back). sinLinea: the rule
// writes no line.
std::optional<QString> PosteoDocumento::ResolverCuenta(bool& sinLinea) {
    // The caller has three outcomes to handle: nullopt ends the posting with the transaction
    // already rolled back, an empty account or sinLinea skips the rule, and any other text is the
    // account.
    sinLinea = false;
    const QString cuentaRegla = (*reglas_)["Cuenta"].Value().toText().trimmed();
    const QString palabra = cuentaRegla.toUpper();
    auto caja = [&]() -> std::optional<QString> {
        const QString puesto = T(QStringLiteral("Puesto"));
        // An empty optional means that the lookup failed, which stops the posting. The text
        // "ERROR" means that the parameter is badly defined, and then just this rule is skipped.
        const auto r = c_.CajaPuesto(puesto);
        if (!r) {
            Mensaje(QStringLiteral("Ocurrio un error Buscando la Caja Predeterminada para el Puesto << ") + puesto + QStringLiteral(" >>"),
                    vbCritical, QStringLiteral("Error inesperado"));
            Deshacer();
            return std::nullopt;
        }
        if (r->compare(u"ERROR", Qt::CaseInsensitive) == 0) {
            if (!mudo_)
                Mensaje(QStringLiteral("Esta mal definido el Parametro CAJAPUESTO"), vbOKOnly,
                        QStringLiteral("Error en Definicion de Parametros"));
            sinLinea = true;
            return QString();
        }
        return *r;
    };
    // The account comes from the document's payment form: the till's account, the customer's
    // receivable, or the code itself. For a multiple payment it is empty, because the payment rows
    // added to the rules bring their own accounts.
    if (palabra == u"FORMAPAGO") {
        const QString pago = T(QStringLiteral("CuentaPuc")).trimmed().toUpper();
        if (pago == u"CAJAPUESTO") return caja();
        if (pago == u"CARTERA") return T(QStringLiteral("CtaCartera")).trimmed();
        if (pago == u"MULTIPLE") return QString();
        return T(QStringLiteral("CuentaPuc")).trimmed();
    }
    // One of the payment rows joined to the rules. The account is read from the rule and not from
    // the document, as each payment form has its own.
    if (palabra == u"MULTIPLE") {
        const QString pago = (*reglas_)["CuentaPUC"].Value().toText().trimmed();
        const QString p = pago.toUpper();
        if (p == u"CAJAPUESTO") {
            if (T(QStringLiteral("Origen")).trimmed().toUpper() == u"IMP") return QStringLiteral("110515");
            return caja();
        }
        if (p == u"CARTERA") {
            const QString cartera = T(QStringLiteral("CtaCartera")).trimmed();
            const QString moneda = ed_.ObtenerDato(QStringLiteral("SubCuentas"), QStringLiteral("IdSubCuenta"), cartera.left(6),
                                                   QStringLiteral("Moneda"), QStringLiteral("'"), QStringLiteral("1"));
            if (moneda.toInt() >= 2 && !mudo_) Mensaje(moneda);
            return cartera;
        }
        return pago;
    }
    // The words that name an account only through the document give none on their own.
    if (palabra == u"CAJAPUESTO" || palabra == u"CTACARTERA") return QString();
    // A trailing asterisk is a mark on the rule and not part of the account: "1234*" is searched
    // and written as "1234".
    return cuentaRegla.endsWith(u'*') ? cuentaRegla.left(cuentaRegla.size() - 1) : cuentaRegla;
}

PosteoDocumento::Paso PosteoDocumento::Asientos() {
    // First half of a mark and sweep over an existing voucher: its lines are marked 0 here, the
    // ones the rules write again become -1 in Linea, and Cierre deletes those still at 0. That is
    // how lines of rules that no longer apply disappear.
    if (!nuevo_ && !Ejecutar(QStringLiteral("UPDATE diario SET Revisado = 0 WHERE CodTransaccion = ") + L(id_) + u';')) {
        Deshacer();
        Log(QStringLiteral("No Se pudo Acceder a la Tabla diario con permisos de Lectura y Escritura: ") + kCRLF + NoContab());
        return Paso::Parar;
    }
    if (!nuevo_ && insertar_ && filasEncabezado_ != 1) {
        Deshacer();
        Log(QStringLiteral("Ocurrio un Error creando el Encabezado de la transaccion: ") + kCRLF + NoContab());
        return Paso::Parar;
    }
    // Lines of these voucher types are not marked principal, whatever the account says.
    tipoDev_ = tv_ == u"DC" || tv_ == u"DE" || tv_ == u"DP" || tv_ == u"DS";
    // The rules may come from the run's cache with the cursor at the end from the previous
    // document, so the walk begins with MoveFirst. Their order counts, since a later rule on the
    // same account is netted into the earlier line.
    for (reglas_->MoveFirst(); !reglas_->isEOF(); reglas_->MoveNext()) {
        const Paso p = Linea();
        if (p != Paso::Seguir) return p;
    }
    return Cierre();
}

// Applies the current rule: resolves account, side and amount, finds whether the voucher already
// has a line for it, converts the currency, nets it with what this run wrote, and stores it in
// memory for a new voucher or in the journal for an existing one. A rule that yields nothing
// returns Seguir, so the others still run.
PosteoDocumento::Paso PosteoDocumento::Linea() {
    const QString idItem = (*reglas_)["IdItem"].Value().toText();
    QString concepto;
    const QString conceptoRegla = (*reglas_)["Concepto"].Value().toText();
    if (grupo_ == u"CUENTASCOBROC")
        concepto = QStringLiteral("Salida: ") + contenedor_ + QStringLiteral(" Blts. ") + T(QStringLiteral("Blts")) +
                   QStringLiteral(" Cubic. ") + T(QStringLiteral("Cubic")) + QStringLiteral(" Prov. ") + T(QStringLiteral("Proveedor"));
    else if (grupo_ == u"CUENTASCOBROV")
        concepto = QStringLiteral("Salida: ") + contenedor_ + QStringLiteral(" Prov. ") + T(QStringLiteral("Proveedor"));
    else if (grupo_ == u"CONTENEDORES")
        concepto = QStringLiteral("Utilidad / Perdida Salida: ") + contenedor_;
    else
        concepto = conceptoRegla.trimmed().isEmpty() ? tv_ + QStringLiteral("# ") + numero_ : conceptoRegla;
    QString conceptoGrp = conceptoRegla.trimmed().isEmpty() ? QString() : conceptoRegla;
    bool esPrincipal = false;
    c_.Respirar();

    bool sinLinea = false;
    const auto cuentaOpt = ResolverCuenta(sinLinea);
    if (!cuentaOpt) return Paso::Parar;
    const QString cuenta = *cuentaOpt;
    // Skipping a rule is not an error here. If its amount was needed, the totals will differ and
    // Cierre refuses the voucher; the log line tells which rule was left out.
    if (sinLinea || cuenta.isEmpty()) {
        Log(QStringLiteral("La regla ") + idItem + QStringLiteral(" del interface no produjo cuenta; no se escribio su asiento"));
        return Paso::Seguir;
    }
    const QString partida = (*reglas_)["partida"].Value().toText().trimmed().toUpper();
    if (partida != u"DEBITO" && partida != u"CREDITO") {
        Log(QStringLiteral("La regla ") + idItem + QStringLiteral(" del interface tiene la partida [") + partida +
            QStringLiteral("], que no es Debito ni Credito; no se escribio su asiento"));
        return Paso::Seguir;
    }

    ado::RecordsetPtr existente;
    LineaNueva* previa = nullptr;   // a line of a new voucher made by an earlier rule
    if (nuevo_) {
        // As the server compares them: without regard to case or trailing blanks.
        auto igual = [](const QString& a, const QString& b) {
            auto sinBlancos = [](QString t) {
                while (t.endsWith(u' ')) t.chop(1);
                return t;
            };
            return sinBlancos(a).compare(sinBlancos(b), Qt::CaseInsensitive) == 0;
        };
        // The in-memory counterpart of the SELECT in the other branch, under the same conditions:
        // one line per account or, for containers, per account and concept. Changing one search
        // means changing the other.
        for (auto& l : lineas_)
            if (igual(l.cuenta, cuenta) && (grupo_ != u"CONTENEDORES" || igual(l.concepto, concepto))) {
                previa = &l;
                break;
            }
    } else {
        QString buscar = QStringLiteral("Select * FROM diario WHERE CodTransaccion = ") + L(id_) +
                         QStringLiteral(" AND Cuenta = ") + L(cuenta);
        // A container voucher may hold several lines on one account, told apart by their concept;
        // elsewhere the account alone identifies the line.
        if (grupo_ == u"CONTENEDORES") buscar += QStringLiteral(" AND Concepto = ") + L(concepto);
        existente = ed_.OpenRS(buscar + u';');
        if (!existente) {
            Mensaje(QStringLiteral("ocurrio un Error buscando los Asientos de la transaccion << ") + id_ + QStringLiteral(" >>"),
                    vbCritical, QStringLiteral("Error inesperado"));
            Deshacer();
            return Paso::Parar;
        }
    }
    // True for a line from an earlier rule of this run as well as for one stored by an earlier
    // posting. Which of the two it is gets settled later through escritas_.
    const bool actualizar = previa || (existente && existente->RecordCount() > 0);
    if (existente && actualizar) existente->MoveFirst();

    bool campoNulo = false;
    Currency valor = Valor(campoNulo);
    if (campoNulo)
        Mensaje(QStringLiteral("Hay un error en el Interface Contable de este comprobante << ") + tv_ + QStringLiteral(" >>"));
    const QString variableIC = (*reglas_)["Campo"].Value().toText().trimmed().toUpper();
    // No line for a zero amount. On a repost, a line the account had from before keeps its 0 mark
    // and is deleted in Cierre, so an amount that fell to zero leaves no old value behind.
    if (valor.isZero()) return Paso::Seguir;

    bool consultaOk = true;
    // Two separate failures: consultaOk false means the query failed, an empty result means the
    // account does not exist. Either one stops the whole document, as a voucher lacking a line
    // would not be right.
    const auto datos = c_.LeerCuenta(cuenta, consultaOk);
    if (!consultaOk) {
        Mensaje(QStringLiteral("No fué posible consultar la Cuenta: ") + cuenta + QStringLiteral(". este documento no se contabiliará"));
        Deshacer();
        return Paso::Parar;
    }
    if (!datos) {
        Mensaje(QStringLiteral("La Cuenta: ") + cuenta + QStringLiteral(". No esta definida en el PUC.") + kCRLF +
                QStringLiteral("Este documento no se contabiliará"));
        Deshacer();
        return Paso::Parar;
    }
    esPrincipal = datos->manejaSaldosIniciales && !tipoDev_;
    Currency cambio = Currency::fromInt(1);
    // An account in foreign currency needs a usable rate from the document. Missing, Null, zero
    // and negative rates are refused, which also keeps the division below from dividing by zero. A
    // rate of 1 is accepted just when the account's own rate is 1.
    if (datos->moneda == 2) {
        QString falla;
        const Variant tasa = V(QStringLiteral("TasaCambio"));
        if (!Tiene(QStringLiteral("TasaCambio")))
            falla = QStringLiteral(" está configurada en moneda extranjera, pero este documento no incluye el campo [Tasa de Cambio]");
        else if (tasa.isNull())
            falla = QStringLiteral(" está configurada en moneda extranjera, pero este documento no especifica la Tasa de Cambio");
        else if (tasa.cCur() <= Currency())
            falla = QStringLiteral(" está configurada en moneda extranjera, pero este documento tien Tasa de Cambio = 0 (Cero)");
        else if (tasa.cCur() == Currency::fromInt(1) && datos->cambio != Currency::fromInt(1))
            falla = QStringLiteral(" está configurada en moneda extranjera, pero este documento tiene Tasa de Cambio = 1 (Uno)");
        if (!falla.isEmpty()) {
            Mensaje(QStringLiteral("La Cuenta: ") + cuenta + falla + kCRLF + QStringLiteral("Este documento no se contabiliará"));
            Deshacer();
            return Paso::Parar;
        }
        cambio = tasa.cCur();
        // The journal keeps the amount in the account's currency: 4,000,000 at a rate of 4,000 is
        // written as 1,000 with Cambio 4,000. The totals multiply it back, so accounts in
        // different currencies can balance in one voucher.
        valor = valor / cambio;
    }
    Currency debito, credito;
    if (partida == u"DEBITO") debito = valor;
    else credito = valor;
    // What an amount is multiplied by for the totals: 1 for local accounts, the document's rate
    // for foreign ones.
    const Currency factor = datos->moneda == 1 ? Currency::fromInt(1) : cambio;

    QString asiento, cruzarCon;
    qint64 orden = 0;
    QString conceptoExistente;
    // Three sources for the line's identity: an earlier line in memory, a stored line that keeps
    // its number, or a new line. A new voucher postpones its numbers and an existing one takes
    // them now.
    if (previa) {
        // Its number comes at the end; the line's place stands for it.
        asiento = QStringLiteral("#") + QString::number(previa - lineas_.data());
        conceptoExistente = previa->concepto;
        cruzarCon = T(QStringLiteral("CruzarCon")).trimmed();
    } else if (actualizar) {
        // The stored line keeps its own number, key and settlement, so other entries that refer to
        // its Asiento stay valid after the repost.
        orden = (*existente)["Orden"].Value().cLngLng();
        asiento = (*existente)["Asiento"].Value().toText();
        cruzarCon = (*existente)["CruzarCon"].Value().toText().trimmed();
        conceptoExistente = (*existente)["Concepto"].Value().toText();
    } else if (nuevo_) {
        // A new line settles what the document settles (a customer return, its invoice).
        asiento = QStringLiteral("#") + QString::number(lineas_.size());
        cruzarCon = T(QStringLiteral("CruzarCon")).trimmed();
    } else {
        // Taken just for a line that is really added to an existing voucher. Zero means that the
        // counter failed, and the posting is rolled back.
        orden = ed_.TablaConsec(QStringLiteral("diario"));
        if (orden == 0) return SinNumeroDiario();
        asiento = id_ + u'-' + QString::number(orden);
        cruzarCon = T(QStringLiteral("CruzarCon")).trimmed();
    }
    // A line that settles another gets its concept from there: the settled line's own text for an
    // opening balance (IN), otherwise a text such as "Cruzado con: FV No. 120". If nothing is
    // found, the concept built above remains.
    if (!cruzarCon.isEmpty() && (!actualizar || conceptoExistente.trimmed().isEmpty())) {
        auto rs = ed_.OpenRS(QStringLiteral("SELECT IF(t.TipoComprobante = 'IN', d.Concepto, CONCAT('Cruzado con: ', t.TipoComprobante, "
                                            "' No. ', t.NumeroComp))Concepto  FROM transacciones t JOIN diario d ON "
                                            "t.Idtransaccion = d.CodTransaccion WHERE Asiento = ") +
                             L(cruzarCon));
        if (rs && rs->RecordCount() > 0) {
            rs->MoveFirst();
            concepto = (*rs)["Concepto"].Value().toText();
        }
    } else if (!cruzarCon.isEmpty()) {
        // A stored line that already had a concept keeps it, so a repost does not overwrite the
        // text.
        concepto = conceptoExistente;
    }
    if (conceptoGrp.isEmpty()) conceptoGrp = variableFP_;

    // A later rule on a line this run already wrote adds to it, on the side of the net amount.
    const QString clave = asiento;
    // The earlier amounts leave the totals and the net takes their place. A debit of 100 followed
    // by a credit of 30 becomes a debit of 70; followed by a credit of 130 it becomes a credit of
    // 30. A line found in the journal but not yet written in this run is simply replaced.
    if (auto it = escritas_.find(clave); it != escritas_.end()) {
        totalDeb_ -= it->debito * it->factor;
        totalCre_ -= it->credito * it->factor;
        const Currency neto = it->debito - it->credito + debito - credito;
        debito = neto.isNegative() ? Currency() : neto;
        credito = neto.isNegative() ? -neto : Currency();
    }

    const Variant fecha = V(QStringLiteral("Fecha"));
    const QString fechaSQL = fecha.isNull() || fecha.isEmpty() ? QStringLiteral("NULL") : L(GeneralPRG::FechaSQL(fecha.cDate()));
    const Variant puestoV = V(QStringLiteral("Puesto"));
    const QString puesto = puestoV.isNull() || puestoV.isEmpty() ? QStringLiteral("NULL") : QString::number(puestoV.cLngLng());
    const Variant terceroV = V(QStringLiteral("CodTercero"));
    const QString tercero = terceroV.isNull() ? QStringLiteral("NULL") : L(terceroV.toText());
    if (nuevo_) {
        // What the INSERT (or, for a later rule on the line, the UPDATE) would write.
        QStringList vals = {L(id_), L(cuenta), L(concepto), debito.toString(), credito.toString(), cambio.toString(), tercero,
                            puesto, fechaSQL, esPrincipal ? QStringLiteral("-1") : QStringLiteral("0"), QString(),
                            QString(), L(contenedor_), QString::number(plazo_), QStringLiteral("-1"), L(variableIC), L(cruzarCon)};
        // The optional column comes last in both lists under the same flag; ColumnasLinea tests it
        // too, and a mismatch would leave a different count of names and values.
        if (c_.conceptoGrp_) vals << L(conceptoGrp);
        // Replaced in place: the line's position is its key in escritas_ and decides its number
        // later, so it must not move.
        if (previa) *previa = LineaNueva{cuenta, concepto, vals};
        else lineas_.push_back(LineaNueva{cuenta, concepto, vals});
        totalDeb_ += debito * factor;
        totalCre_ += credito * factor;
        escritas_.insert(clave, Escrita{debito, credito, factor});
        return Paso::Seguir;
    }
    QString sql;
    if (actualizar) {
        // Setting Revisado to -1 is what spares the line from the DELETE in Cierre. The row is
        // found by Asiento, which is written back unchanged.
        QStringList p = {QStringLiteral("CodTransaccion = ") + L(id_),
                         QStringLiteral("Cuenta = ") + L(cuenta),
                         QStringLiteral("Concepto = ") + L(concepto),
                         QStringLiteral("Debito = ") + debito.toString(),
                         QStringLiteral("Credito = ") + credito.toString(),
                         QStringLiteral("Cambio = ") + cambio.toString(),
                         QStringLiteral("Tercero = ") + tercero,
                         QStringLiteral("Puesto = ") + puesto,
                         QStringLiteral("Fecha = ") + fechaSQL,
                         QStringLiteral("EsPrincipal = ") + (esPrincipal ? QStringLiteral("-1") : QStringLiteral("0")),
                         QStringLiteral("Asiento = ") + L(asiento),
                         QStringLiteral("Orden = ") + QString::number(orden),
                         QStringLiteral("Conte = ") + L(contenedor_),
                         QStringLiteral("Plazo = ") + QString::number(plazo_),
                         QStringLiteral("CruzarCon = ") + L(cruzarCon),
                         QStringLiteral("Revisado = -1"),
                         QStringLiteral("VariableIC = ") + L(variableIC)};
        if (c_.conceptoGrp_) p << QStringLiteral("ConceptoGrp = ") + L(conceptoGrp);
        sql = QStringLiteral("UPDATE diario SET ") + p.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Asiento = ") + L(asiento) +
              u';';
    } else {
        // The same order as ColumnasLinea, here with the number and key already known.
        QStringList vals = {L(id_), L(cuenta), L(concepto), debito.toString(), credito.toString(), cambio.toString(), tercero,
                            puesto, fechaSQL, esPrincipal ? QStringLiteral("-1") : QStringLiteral("0"), QString::number(orden),
                            L(asiento), L(contenedor_), QString::number(plazo_), QStringLiteral("-1"), L(variableIC), L(cruzarCon)};
        if (c_.conceptoGrp_) vals << L(conceptoGrp);
        sql = QStringLiteral("INSERT INTO diario (") + ColumnasLinea().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
              vals.join(QStringLiteral(", ")) + QStringLiteral(");");
    }
    if (!Ejecutar(sql)) {
        Deshacer();
        Log(QStringLiteral("Ocurrio un error mientras se escribia un Asiento en el [diario]. La operacion se cancelo ") + kCRLF +
            QStringLiteral("Sentencia enviada: ") + kCRLF + sql + kCRLF + QStringLiteral("######### FIN ##########"));
        return Paso::Parar;
    }
    // Added after the statement succeeded, in the totals' currency; on a netted line this restores
    // what was subtracted above.
    totalDeb_ += debito * factor;
    totalCre_ += credito * factor;
    escritas_.insert(clave, Escrita{debito, credito, factor});
    return Paso::Seguir;
}

// Hands the balanced new voucher to the run's pending group; EscribirGrupo writes it.
PosteoDocumento::Paso PosteoDocumento::Aplazar() {
    // The bookmark lets EscribirGrupo return to this document and post it alone if the group is
    // refused. Nothing is stored yet, so contabilizado_ stays false and ContabDocs recognises the
    // deferral by the growth of the pending list.
    cContabilidad::Pendiente p;
    p.marca = rs_.Bookmark();
    p.idDoc = idDoc_;
    p.tv = tv_;
    p.numero = numero_;
    p.accion = QStringLiteral("Contabilizó");
    p.encabezado.reserve(kColumnasGrupo.size());
    for (const QString& col : kColumnasGrupo) {
        const qsizetype i = colsEncabezado_.indexOf(col);
        // The group's INSERT needs the same columns for each voucher, so a column this one lacks
        // is filled: Ok with -1, since just balanced vouchers arrive here, and any other, such as
        // NumeroRef, with DEFAULT.
        p.encabezado << (i >= 0 ? valsEncabezado_[i] : col == u"Ok" ? QStringLiteral("-1") : QStringLiteral("DEFAULT"));
    }
    p.lineas.reserve(lineas_.size());
    for (const auto& l : lineas_) p.lineas.push_back(l.vals);
    // Stored once for the run, because the group's INSERT is built where no posting object exists
    // any more.
    if (c_.columnasLinea_.isEmpty()) c_.columnasLinea_ = ColumnasLinea();
    c_.pendientes_.push_back(std::move(p));
    if (c_.LogOk) {
        // Reserves the voucher's place in the held log with a null string, so that its outcome,
        // known later, appears in document order. Null tells a reserved place from a text that is
        // merely empty.
        c_.pendientes_.back().lugarLog = c_.logRetenido_.size();
        c_.logRetenido_ << QString();
    }
    return Paso::Parar;
}

PosteoDocumento::Paso PosteoDocumento::SinNumeroDiario() {
    const QString t = QStringLiteral("No fué posible generar un nuevo consecutivo para la tabla [diario]");
    Log(t);
    Mensaje(t);
    Deshacer();
    return Paso::Parar;
}

QStringList PosteoDocumento::ColumnasLinea() const {
    // The order is a contract: the value lists in Linea follow it, and EscribirNuevo and the
    // kLinea constants address Orden and Asiento by position. New columns are best added after
    // these.
    QStringList cols = {QStringLiteral("CodTransaccion"), QStringLiteral("Cuenta"), QStringLiteral("Concepto"),
                        QStringLiteral("Debito"), QStringLiteral("Credito"), QStringLiteral("Cambio"),
                        QStringLiteral("Tercero"), QStringLiteral("Puesto"), QStringLiteral("Fecha"),
                        QStringLiteral("EsPrincipal"), QStringLiteral("Orden"), QStringLiteral("Asiento"),
                        QStringLiteral("Conte"), QStringLiteral("Plazo"), QStringLiteral("Revisado"),
                        QStringLiteral("VariableIC"), QStringLiteral("CruzarCon")};
    if (c_.conceptoGrp_) cols << QStringLiteral("ConceptoGrp");
    return cols;
}

// A balanced new voucher: its lines' numbers in one take (the same numbers one take per line
// gives inside the transaction), the header already marked balanced, every line in one INSERT.
PosteoDocumento::Paso PosteoDocumento::EscribirNuevo() {
    const int cuantos = int(lineas_.size());
    // Takes a block of consecutive numbers and gives the last one. It also runs before the header
    // is written, so a failing counter leaves no statement to undo beyond the open transaction.
    const int ultimo = ed_.TablaConsec(QStringLiteral("diario"), cuantos);
    if (ultimo == 0) return SinNumeroDiario();
    colsEncabezado_ << QStringLiteral("Ok");
    valsEncabezado_ << QStringLiteral("-1");
    // The header has to go before the lines, because the journal's foreign key demands an existing
    // voucher.
    const Paso p = EscribirEncabezado();
    if (p != Paso::Seguir) return p;
    if (filasEncabezado_ != 1) {
        Deshacer();
        Log(QStringLiteral("Ocurrio un Error creando el Encabezado de la transaccion: ") + kCRLF + NoContab());
        return Paso::Parar;
    }
    QStringList filas;
    for (int i = 0; i < cuantos; ++i) {
        QStringList vals = lineas_[std::size_t(i)].vals;
        // Counts up from the block's first number: with 57 as the last and 3 lines, they get 55,
        // 56 and 57, in the order the rules made them.
        const int orden = ultimo - cuantos + 1 + i;
        vals[10] = QString::number(orden);
        vals[11] = L(id_ + u'-' + QString::number(orden));
        filas << u'(' + vals.join(QStringLiteral(", ")) + u')';
    }
    const QString sql = QStringLiteral("INSERT INTO diario (") + ColumnasLinea().join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES ") + filas.join(QStringLiteral(", ")) + u';';
    if (!Ejecutar(sql)) {
        Deshacer();
        Log(QStringLiteral("Ocurrio un error mientras se escribia un Asiento en el [diario]. La operacion se cancelo ") + kCRLF +
            QStringLiteral("Sentencia enviada: ") + kCRLF + sql + kCRLF + QStringLiteral("######### FIN ##########"));
        return Paso::Parar;
    }
    return Paso::Seguir;
}

// Decides the document's fate from the totals. A balanced voucher is written or handed to the
// group, linked, cleared of stale lines, marked Ok and committed; an unbalanced one is rolled back
// whole, which also restores the former lines of a voucher being reposted.
PosteoDocumento::Paso PosteoDocumento::Cierre() {
    Currency diferencia = totalDeb_ - totalCre_;
    if (diferencia.isNegative()) diferencia = -diferencia;
    // A small difference is tolerated for rounding. The second condition refuses a voucher with no
    // debits, which otherwise would pass with 0 against 0 when no rule wrote a line.
    const bool cuadrada = diferencia <= Currency::fromRaw(9000) && totalDeb_ > Currency();
    // Only a balanced voucher is deferred. An unbalanced one of a group goes on below to be
    // reported, without having written anything.
    if (enGrupo_ && nuevo_ && cuadrada) return Aplazar();
    // An unbalanced new voucher is never written: it would be rolled back below.
    if (nuevo_ && cuadrada) {
        const Paso p = EscribirNuevo();
        if (p != Paso::Seguir) return p;
    }
    // For a new voucher this comes after EscribirNuevo, when the id exists. With an existing one
    // it repeats the link, so both sides agree at the commit.
    if ((!nuevo_ || cuadrada) && !Ejecutar(SentenciaVinculo(grupo_, id_, idDoc_))) {
        Deshacer();
        Log(QStringLiteral("No se pudo Asociar el documento origen con la transaccion"));
        return Paso::Parar;
    }
    // A new voucher has no line left from before.
    if (!nuevo_ &&
        !Ejecutar(QStringLiteral("DELETE FROM diario WHERE CodTransaccion = ") + L(id_) + QStringLiteral(" AND Revisado = 0;"))) {
        Deshacer();
        Log(QStringLiteral("No se han podido eliminar Asientos errados del Diario"));
        return Paso::Parar;
    }
    const QString accion = insertar_ ? QStringLiteral("Contabilizó") : QStringLiteral("Reprocesó");
    // A grouped voucher that is not written never took a number: none is named.
    const QString cabeza = QStringLiteral("La transaccion ") + (id_.isEmpty() ? QString() : id_ + u' ') + QStringLiteral("( ") +
                           tv_ + QStringLiteral(" No. ") + numero_ + u')';
    if (cuadrada) {
        // A new voucher already carries Ok = -1 from its INSERT, so just a repost needs this
        // statement.
        if (!nuevo_ && !Ejecutar(QStringLiteral("UPDATE transacciones SET Ok = -1 WHERE IdTransaccion = ") + L(id_) + u';')) {
            Deshacer();
            ok_ = false;
            Log(cabeza + QStringLiteral(" no se ") + accion + QStringLiteral(": no se pudo confirmar la transaccion. ") +
                ed_.LastErrorDesc());
            return Paso::Parar;
        }
        c_.AntesDeConfirmar();
        // The callback serves to find out what the server holds when the COMMIT's answer does not
        // arrive. In the result, guardado says whether the posting is stored, and comprobada tells
        // a known failure from an outcome that could not be checked.
        const auto fin = ed_.COMMITComprobado([this](dbaccess::TsrADO&) { return EnServidor(); });
        if (!fin.guardado) {
            ok_ = false;
            Log(cabeza + QStringLiteral(" no se ") + accion +
                (fin.comprobada ? QStringLiteral(": no se pudo confirmar la transaccion. ")
                                : QStringLiteral(": se perdio la conexion al confirmarla y no se pudo comprobar si quedo; "
                                                 "consultela antes de contabilizar otra vez. ")) +
                fin.error);
            return Paso::Parar;
        }
        vinculo_ = id_;
        c_.contabilizado_ = true;
        Log(cabeza + QStringLiteral("  Se ") + accion + QStringLiteral("  correctamente."));
        return Paso::Parar;
    }
    // A number above 0 is what makes ContabilizarDocumento pass the text on. The totals are shown
    // in the common currency, so they can be compared directly.
    c_.errorNum_ = 1;
    c_.errorDes_ = QStringLiteral("No fué posible CONTABILIZAR/REPROCESAR porque la transacción quedaría descuadrada") + kCRLF +
                   QStringLiteral("Revise el interface contable para este Comprobante") + kCRLF + QStringLiteral("Debitos: ") +
                   totalDeb_.toString() + kCRLF + QStringLiteral("Creditos: ") + totalCre_.toString();
    // Unbalanced, or no line at all: nothing of this posting stays.
    Deshacer();
    Log(cabeza + QStringLiteral(" no se ") + accion +
        QStringLiteral(" porque quedaria descuadrada. Revise los Parametros de Contabilizacion o consulte a Soporte"));
    return Paso::Parar;
}

// After a COMMIT lost with the connection: whether the server holds this posting as it was
// written (the voucher confirmed, the document linked to it, exactly these lines).
std::optional<bool> PosteoDocumento::EnServidor() {
    auto cabeza = ed_.OpenRS(QStringLiteral("SELECT Ok FROM transacciones WHERE IdTransaccion = ") + L(id_), ado::adLockReadOnly,
                             ado::adOpenStatic, false, false);
    auto lineas = ed_.OpenRS(QStringLiteral("SELECT Asiento, Debito, Credito FROM diario WHERE CodTransaccion = ") + L(id_),
                             ado::adLockReadOnly, ado::adOpenStatic, false, false);
    // Nullopt means that the server could not be asked, which is reported differently from false,
    // meaning that the posting is not there.
    if (!cabeza || !lineas) return std::nullopt;
    if (cabeza->RecordCount() != 1) return false;
    cabeza->MoveFirst();
    if ((*cabeza)["Ok"].Value().toText().trimmed() != u"-1") return false;
    if (!c_.TablaGrpDatos().isEmpty()) {
        auto doc = ed_.OpenRS(QStringLiteral("SELECT Transaccion FROM ") + c_.TablaGrpDatos() + QStringLiteral(" WHERE ") +
                                  c_.LlaveGrpDatos() + QStringLiteral(" = ") + L(idDoc_),
                              ado::adLockReadOnly, ado::adOpenStatic, false, false);
        if (!doc) return std::nullopt;
        if (doc->RecordCount() != 1) return false;
        doc->MoveFirst();
        // Without the link the voucher alone does not prove this posting: on a repost the voucher
        // existed before it.
        if ((*doc)["Transaccion"].Value().toText().trimmed() != id_) return false;
    }
    // A new voucher's header is written only with its lines, in this transaction.
    if (nuevo_) return true;
    // A repost's header existed before, so the lines have to prove it: the same number of rows
    // and, for each, the same key and amounts as noted in escritas_. One line with an old amount
    // means that the transaction did not get through.
    if (lineas->RecordCount() != escritas_.size()) return false;
    for (lineas->MoveFirst(); !lineas->isEOF(); lineas->MoveNext()) {
        const auto it = escritas_.constFind((*lineas)["Asiento"].Value().toText());
        if (it == escritas_.constEnd() || (*lineas)["Debito"].Value().cCur() != it->debito ||
            (*lineas)["Credito"].Value().cCur() != it->credito)
            return false;
    }
    return true;
}

// Posts the rows in blocks, giving one result per handled row in row order. For each block it
// notes the keys, searches the possible vouchers at once, and sends the rows that surely need a
// new voucher through the deferred path and the others through the single one. Pending vouchers
// are written before any single posting and at the end of the block, so vouchers take their
// numbers in row order.
std::vector<cContabilidad::ResultadoDoc> cContabilidad::ContabDocs(ado::Recordset& RsDoc, const QString& GrupoDatos, bool Mudo) {
    // Rows read ahead at a time: one voucher search and one payment-row DELETE for them, and
    // at most one transaction for their new vouchers.
    constexpr int kGrupo = 100;
    std::vector<ResultadoDoc> r;
    // What a previous run left pending or held in the log must not enter this one; the line
    // columns are gathered again too, as the journal's optional column is decided per object.
    pendientes_.clear();
    logRetenido_.clear();
    columnasLinea_.clear();
    if (!ED) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    setGrpDatos(GrupoDatos);
    const QString grupo = GrupoDatos.toUpper();
    // Copies the result fields that the last Contabilizar left, so it must be called before the
    // next document is posted. Its ok is a placeholder that the caller overwrites.
    auto resultado = [this] { return ResultadoDoc{contabilizado_, true, errorNum_, errorDes_, motivo_}; };
    if (RsDoc.RecordCount() == 0) return r;
    RsDoc.MoveFirst();
    while (!RsDoc.isEOF()) {
        std::vector<Variant> marcas;
        std::vector<ClaveDoc> claves;
        // Reads ahead and keeps bookmarks to come back to each row: 250 documents make blocks of
        // 100, 100 and 50.
        for (; !RsDoc.isEOF() && marcas.size() < std::size_t(kGrupo); RsDoc.MoveNext()) {
            marcas.push_back(RsDoc.Bookmark());
            claves.emplace_back(RsDoc);
        }
        // The vouchers these rows could already have, found in one search.
        QHash<QString, QStringList> numerosPorTipo;
        QStringList ids;
        for (const auto& k : claves) {
            // Split as the posting itself would search: by type and number, or by link. A document
            // with another voucher type and no link needs no search.
            if (k.porTipo()) numerosPorTipo[k.tv] << L(k.numero);
            else if (!k.vinculo.isEmpty()) ids << L(k.vinculo);
        }
        QStringList donde;
        for (auto it = numerosPorTipo.cbegin(); it != numerosPorTipo.cend(); ++it)
            donde << QStringLiteral("(TipoComprobante = ") + L(it.key()) + QStringLiteral(" AND NumeroComp IN (") +
                         it.value().join(u',') + QStringLiteral("))");
        if (!ids.isEmpty()) donde << QStringLiteral("IdTransaccion IN (") + ids.join(u',') + u')';
        QSet<QString> porNumero, porId;
        // With nothing to look up, the empty answer is already complete; otherwise this becomes
        // true only if the query gave a record set.
        bool buscado = donde.isEmpty();
        if (!buscado) {
            auto rs = ED->OpenRS(QStringLiteral("SELECT IdTransaccion, TipoComprobante, NumeroComp FROM transacciones WHERE ") +
                                 donde.join(QStringLiteral(" OR ")));
            buscado = bool(rs);
            if (rs)
                for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                    // Each voucher found enters both sets, whichever condition brought it; Nuevo
                    // consults the one that suits the row.
                    porId.insert(ClaveServidor(rs->Fields()[0].Value().toText().trimmed()));
                    porNumero.insert(ClaveServidor(rs->Fields()[1].Value().toText()) + u'\x1f' +
                                     ClaveServidor(rs->Fields()[2].Value().toText()));
                }
        }
        // Without an answer every row goes through the whole posting, which searches on its own.
        std::vector<bool> nuevos(claves.size(), false);
        QStringList sinPagos;
        for (std::size_t i = 0; i < claves.size(); ++i) {
            nuevos[i] = buscado && claves[i].Nuevo(porNumero, porId);
            // Documents with multiple payment keep their rows, which are rules for their posting.
            // Rows that are not new are left to the single path, which deletes its own.
            if (nuevos[i] && !claves[i].multiple) sinPagos << L(claves[i].idDoc);
        }
        // Each posting first drops the document's stale payment rows; here for the whole group.
        if (!sinPagos.isEmpty() && ED->ExisteTabla(QStringLiteral("documentossal_fp"))) {
            QString sql = QStringLiteral("DELETE FROM documentossal_fp WHERE IdDoc IN (") + sinPagos.join(u',') + u')';
            ED->ExecuteSQL(sql);
        }
        for (std::size_t i = 0; i < marcas.size(); ++i) {
            RsDoc.setBookmark(marcas[i]);
            // The result's place is added before posting, so its index can be given to a pending
            // voucher and filled in when the group is written.
            r.emplace_back();
            bool ok = true;
            bool aplazado = false;
            if (nuevos[i]) {
                const std::size_t antes = pendientes_.size();
                Contabilizar(RsDoc, GrupoDatos, ok, Mudo, true);
                // The sign that the voucher was deferred is a longer pending list. A row on the
                // new path can also stop without joining it, for instance for a zero total, and
                // then its result is final already.
                aplazado = pendientes_.size() > antes;
                if (aplazado) pendientes_.back().fila = r.size() - 1;
            } else {
                // In row order: what is pending is written before this row's own posting.
                EscribirGrupo(RsDoc, grupo, Mudo, r);
                // Writing the group can move the cursor, as the fallback goes back to its own
                // rows, so the current row is set again before it is posted.
                RsDoc.setBookmark(marcas[i]);
                Contabilizar(RsDoc, GrupoDatos, ok, Mudo, false);
            }
            if (!aplazado) {
                r.back() = resultado();
                r.back().ok = ok;
            }
            // The pending vouchers are still written before leaving, or documents already accepted
            // would be lost. The results then end at this row.
            if (EstadoCls == u"DETENIDA") {
                EscribirGrupo(RsDoc, grupo, Mudo, r);
                RsDoc.setBookmark(marcas[i]);
                return r;
            }
        }
        EscribirGrupo(RsDoc, grupo, Mudo, r);
        // Puts the cursor after the block just posted, wherever the postings left it, so the next
        // read-ahead begins at the right row.
        RsDoc.setBookmark(marcas.back());
        RsDoc.MoveNext();
    }
    return r;
}

// Writes the pending vouchers in one transaction with three statements: the headers, the lines and
// the links. If it is refused, it posts the same documents singly. In either case it completes
// their places in r and releases the held log in document order.
void cContabilidad::EscribirGrupo(ado::Recordset& RsDoc, const QString& GrupoDatos, bool Mudo, std::vector<ResultadoDoc>& r) {
    if (pendientes_.empty()) return;
    const auto& ses = Sesion();
    // Taken off the run before writing, so a later call finds nothing pending and returns at once.
    std::vector<Pendiente> grupo = std::move(pendientes_);
    pendientes_.clear();
    const int cuantos = int(grupo.size());
    int lineas = 0;
    for (const auto& p : grupo) lineas += int(p.lineas.size());
    const auto vinculoDe = TablaVinculo(GrupoDatos);
    const QString tabla = vinculoDe.first, llave = vinculoDe.second;

    // The numbers each voucher would take posted one by one: one voucher number each, then its
    // lines' numbers.
    QStringList ids, docs, cabezas, filasLineas, casos;
    bool escrito = false;
    dbaccess::TsrADO::Confirmacion fin;
    // A failed BEGIN or counter leaves a 0, which skips the writing and leads to the posting one
    // by one.
    const int ultimoT = ED->BEGIN() ? ED->TablaConsec(QStringLiteral("transacciones"), cuantos) : 0;
    const int ultimoD = ultimoT > 0 && lineas > 0 ? ED->TablaConsec(QStringLiteral("diario"), lineas) : 0;
    if (ultimoT > 0 && ultimoD > 0) {
        // One below the first number of the lines' block, since it is advanced before each use. It
        // runs on across the vouchers, so their lines take consecutive numbers.
        int orden = ultimoD - lineas;
        for (int i = 0; i < cuantos; ++i) {
            auto& p = grupo[std::size_t(i)];
            // With 210 as the last number and 3 vouchers, they get 208, 209 and 210 in the order
            // they were deferred.
            const int consec = ultimoT - cuantos + 1 + i;
            const QString id = ses.prefijo.isEmpty() ? QString::number(consec) : ses.prefijo + u'-' + QString::number(consec);
            ids << L(id);
            docs << L(p.idDoc);
            casos << QStringLiteral(" WHEN ") + L(p.idDoc) + QStringLiteral(" THEN ") + L(id);
            // Replaces the provisional id and order that the deferred posting wrote; the lines get
            // theirs below.
            p.encabezado[kColId] = L(id);
            p.encabezado[kColOrden] = QString::number(consec);
            cabezas << u'(' + p.encabezado.join(QStringLiteral(", ")) + u')';
            for (auto& v : p.lineas) {
                ++orden;
                v[kLineaId] = L(id);
                v[kLineaOrden] = QString::number(orden);
                v[kLineaAsiento] = L(id + u'-' + QString::number(orden));
                filasLineas << u'(' + v.join(QStringLiteral(", ")) + u')';
            }
            p.encabezado[kColId] = id;  // kept for the log
        }
        // One UPDATE gives each document its own voucher through CASE, as in "CASE IdDocSal WHEN
        // 'A' THEN '208' WHEN 'B' THEN '209' END". The check after a lost COMMIT uses the same
        // expression.
        const QString vinculo = QStringLiteral("CASE ") + llave + casos.join(QString()) + QStringLiteral(" END");
        QString sqlCabezas = QStringLiteral("INSERT INTO transacciones (") + kColumnasGrupo.join(QStringLiteral(", ")) +
                             QStringLiteral(") VALUES ") + cabezas.join(QStringLiteral(", "));
        QString sqlLineas = QStringLiteral("INSERT INTO diario (") + columnasLinea_.join(QStringLiteral(", ")) +
                            QStringLiteral(") VALUES ") + filasLineas.join(QStringLiteral(", "));
        QString sqlVinculo = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Transaccion = ") + vinculo +
                             QStringLiteral(" WHERE ") + llave + QStringLiteral(" IN (") + docs.join(u',') + u')';
        int filas = 0;
        // The order is needed: lines and links refer to vouchers that have to exist first. The
        // count guards against an INSERT that reports success with fewer rows than vouchers.
        if (ED->ExecuteSQL(sqlCabezas, filas) && filas == cuantos && ED->ExecuteSQL(sqlLineas) && ED->ExecuteSQL(sqlVinculo)) {
            AntesDeConfirmar();
            fin = ED->COMMITComprobado([&](dbaccess::TsrADO& ed) -> std::optional<bool> {
                // One transaction: its vouchers and links are there together or not at all.
                auto t = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM transacciones WHERE Ok = -1 AND IdTransaccion IN (") +
                                       ids.join(u',') + u')',
                                   ado::adLockReadOnly, ado::adOpenStatic, false, false);
                auto d = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE ") + llave +
                                       QStringLiteral(" IN (") + docs.join(u',') + QStringLiteral(") AND Transaccion = ") + vinculo,
                                   ado::adLockReadOnly, ado::adOpenStatic, false, false);
                if (!t || !d || t->RecordCount() != 1 || d->RecordCount() != 1) return std::nullopt;
                t->MoveFirst();
                d->MoveFirst();
                // The whole group has to be there, in vouchers and in links. A failed query above
                // gives nullopt instead, which leaves the outcome as unknown.
                return t->Fields()[0].Value().cLngLng() == cuantos && d->Fields()[0].Value().cLngLng() == cuantos;
            });
            escrito = true;
        }
    }
    // Covers a failed statement, a failed counter and a refused COMMIT that left the transaction
    // open; the single postings below need to begin their own.
    if (ED->TransaccionIniciada()) ED->ROLLBACK();

    // Final in two cases: stored, or lost with the connection. In the second, posting again could
    // duplicate vouchers the server may have kept, so the documents are reported and left.
    if (escrito && (fin.guardado || fin.perdida)) {
        // As a single voucher's: a COMMIT lost with the connection and not found is not retried.
        for (const auto& p : grupo) {
            const QString cabeza = QStringLiteral("La transaccion ") + p.encabezado[kColId] + QStringLiteral(" ( ") + p.tv +
                                   QStringLiteral(" No. ") + p.numero + u')';
            auto& res = r[p.fila];
            res.contabilizado = fin.guardado;
            res.ok = fin.guardado;
            res.motivo = fin.guardado ? cabeza + QStringLiteral("  Se ") + p.accion + QStringLiteral("  correctamente.")
                                      : cabeza + QStringLiteral(" no se ") + p.accion +
                                            (fin.comprobada ? QStringLiteral(": no se pudo confirmar la transaccion. ")
                                                            : QStringLiteral(": se perdio la conexion al confirmarla y no se "
                                                                             "pudo comprobar si quedo; consultela antes de "
                                                                             "contabilizar otra vez. ")) +
                                            fin.error;
            // Fills the place that Aplazar reserved; a negative place means that the log was not
            // being kept.
            if (p.lugarLog >= 0) logRetenido_[p.lugarLog] = res.motivo;
        }
        SoltarLog();
        return;
    }
    // Refused (a statement or the COMMIT): nothing of the group stays; its rows are posted one
    // by one, each with its own checks and messages, in the log where its outcome was held.
    const QStringList retenido = std::move(logRetenido_);
    logRetenido_.clear();
    qsizetype escritas = 0;
    // Writes the held texts from where it stopped up to the given place, leaving out reserved
    // places that were never filled.
    auto escribirHasta = [&](qsizetype fin) {
        for (; escritas < fin; ++escritas)
            if (!retenido[escritas].isNull()) RegistrarLog(retenido[escritas]);
    };
    for (const auto& p : grupo) {
        if (p.lugarLog >= 0) {
            escribirHasta(p.lugarLog);
            // Steps over the document's reserved place, because the posting that follows writes
            // its own entry there.
            escritas = p.lugarLog + 1;
        }
        RsDoc.setBookmark(p.marca);
        bool ok = true;
        // The full single path, including the voucher search, so a voucher that appeared since the
        // group's search is found and updated instead of duplicated.
        Contabilizar(RsDoc, GrupoDatos, ok, Mudo, false);
        r[p.fila] = ResultadoDoc{contabilizado_, ok, errorNum_, errorDes_, motivo_};
    }
    escribirHasta(retenido.size());
}

void cContabilidad::SoltarLog() {
    // Works on its own copy with the member already emptied, so what RegistrarLog does meanwhile
    // cannot alter the list being walked.
    const QStringList retenido = std::move(logRetenido_);
    logRetenido_.clear();
    for (const QString& t : retenido)
        if (!t.isNull()) RegistrarLog(t);
}

// Gives the next voucher number of a type for the session's till and branch, or an empty string on
// failure. An empty number and the text "Error" are both reduced to that, so callers need a single
// test; the detail arrives through the optional error pointer. The balance import uses it as well.
QString TomarNumero(dbaccess::TsrADO& ed, const QString& tipo, QString* error) {
    const auto& ses = Sesion();
    dbaccess::TsrFuente fuente;
    fuente.ED = &ed;
    fuente.setID(tipo);
    fuente.ConfigConsec(ses.caja, ses.sucursal, error);
    const QString n = ed.NuevoComprobante(fuente, ses.sucursal, ses.caja, error);
    if (n.trimmed().isEmpty() || n.compare(u"Error", Qt::CaseInsensitive) == 0) return QString();
    return n;
}

// Posts through an object of its own, so nothing cached or pending is shared with another run. Ok
// requires each row to be posted; with several rows, Motivo and the error come from the last one
// that failed. A missing or empty record set returns the result untouched.
ResultadoPosteo ContabilizarDocumento(dbaccess::TsrADO& ED, ado::RecordsetPtr RsDoc, const QString& GrupoDatos, bool Mudo) {
    ResultadoPosteo r;
    if (!RsDoc || RsDoc->RecordCount() == 0) return r;
    cContabilidad c;
    c.ED = &ED;
    c.PREPARAR();
    r.Ok = true;
    for (const auto& d : c.ContabDocs(*RsDoc, GrupoDatos, Mudo)) {
        // Both flags are needed: a document can end with ok still true and not be posted, for
        // example when its type has no rules.
        r.Ok = r.Ok && d.ok && d.contabilizado;
        if (!d.contabilizado && !d.motivo.isEmpty()) r.Motivo = d.motivo;
        if (d.errorNum > 0) {
            r.ErrorNum = d.errorNum;
            r.ErrorDes = d.errorDes;
        }
    }
    return r;
}

}  // namespace telvar::accounting
