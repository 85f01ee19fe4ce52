/*
 * Holds one database connection for the program and runs its statements, scripts and transactions
 * over it. AbrirCN remembers what it opened with, so that ReAbrirCN can repeat it after a loss.
 * The run loops (ExecuteSQL, Intentar and ExecuteRS) pass each failure to RegistrarFallo, which
 * fills the last-error members that Exito clears, and repeat the statement on a new connection
 * only outside a transaction. BEGIN opens a transaction that COMMIT or ROLLBACK must end;
 * transaccion_ and the guard tx_ describe it together. Lent twins are further objects of this
 * class with connections of their own.
 */
#include "TsrADO.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <QFileInfo>

#include "AdoError.h"
#include "ConnectionString.h"
#include "Ask.h"
#include "EjecutorScript.h"
#include "EvaluadorFormula.h"
#include "FormatoNumeracion.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"
#include "TraductorErrores.h"
#include "TsrCadenas.h"
#include "TsrFuente.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "VbError.h"
#include "VisorTexto.h"

namespace telvar::dbaccess {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitulo = QStringLiteral("TsrAdoDB356");
// A company's definition read ended at its bound (the server's time limit, the workstation's
// growth, a run's time spent): the user learns why the window shows nothing, whoever asked.
void AvisarSiLimite(int nativo, const QString& sentencia, const QString& texto) {
    // A statement that writes gets no notice here; its caller has the false result and the error
    // members.
    if (nativo == 1969 && ado::sqlReadOnlyInner(sentencia)) telvar::Ask::msgBox(texto, telvar::vbExclamation, kTitulo);
}

QString Recortar(const QString& s) {
    // Only blanks are cut, unlike trimmed(): tabs and line ends stay, so a text made of line ends
    // alone is not taken for an empty statement. "  x " gives a = 2 and b = 3, and so "x".
    int a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
}

QString PrimeraPalabra(const QString& s) { return telvar::TsrCadenas::PrimeraPalabra(s); }

// The connection talks utf8mb4 whatever the program's connection text says.
QString ParaDriver(const QString& cadena) {
    // Access texts and those that already choose a character set pass unchanged. The addition goes
    // only to the driver; cadenaCN_ keeps the text without it.
    if (!cadena.contains(QStringLiteral("DRIVER={MySQL"), Qt::CaseInsensitive) ||
        cadena.contains(QStringLiteral("CHARSET="), Qt::CaseInsensitive))
        return cadena;
    return cadena + QStringLiteral(";CHARSET=utf8mb4");
}

const QString kPerdidaTransaccion =
    QStringLiteral("Ha perdido conexion con el Servidor mientras procesaba una Transaccion. ") + kCrLf +
    QStringLiteral("Se recomienda Cerrar Sesion y volver a Ejecutar el proceso");

}  // namespace

// --- script runner adapter -------------------------------------------------------------------

class ConexionScriptADO : public ConexionScript {
public:
    explicit ConexionScriptADO(TsrADO& ed) : ed_(ed) {}
    // The runner needs only success or failure, so the row count and the type are dropped. The
    // text goes by reference, and the runner sees it trimmed.
    bool EjecutarSentencia(QString& s) override {
        int ra = 0;
        QString tipo;
        return ed_.ExecuteSQL(s, ra, tipo);
    }
    int UltimoErrorNumero() const override { return ed_.LastErrorNumber(); }
    QString UltimoErrorDescripcion() const override { return ed_.LastErrorDesc(); }
    bool IniciarTransaccion() override { return ed_.BEGIN(); }
    bool ConfirmarTransaccion() override { return ed_.COMMIT(); }
    bool DeshacerTransaccion() override { return ed_.ROLLBACK(); }
    bool HayTransaccion() const override { return ed_.TransaccionIniciada(); }
    bool TrabajoPendiente() override { return ed_.TrabajoPendiente(); }
    void FijarLinea(int i) override { ed_.i = i; }
    QString UsuarioConexion() const override { return ed_.UsuarioCN(); }
    void MostrarTexto(const QString& t) override { VisorTexto::MostrarTexto(t); }
    void Avisar(const QString& t) override { ed_.Avisar(t); }
    bool ModoDepuracion() const override { return TsrGeneral::ModoDepuracion(); }

private:
    // Not owned: the adapter must not outlive the object, which holds because ExecuteScript makes
    // it on its own stack.
    TsrADO& ed_;
};

// --- life -------------------------------------------------------------------------------------

TsrADO::TsrADO(QObject* parent) : QObject(parent) { TsrGeneral::setModoDepuracion(false); }

// An exception that left a destructor would end the program, so a failing Close is swallowed and
// the pointer dropped all the same.
TsrADO::~TsrADO() {
    try {
        if (cn_) cn_->Close();
    } catch (...) {
    }
    cn_.reset();
}

QString TsrADO::Literal(const QString& texto) { return ado::sqlLiteral(texto, ado::SqlQuote::Escaped); }

QString TsrADO::Nombre(const QString& nombre) { return ado::sqlIdentifier(nombre); }

bool TsrADO::Preguntar(const QString& texto, const QString& titulo) {
    return telvar::Ask::msgBox(texto, telvar::vbYesNo, titulo.isEmpty() ? kTitulo : titulo) == telvar::vbYes;
}

void TsrADO::Avisar(const QString& texto) { telvar::Ask::msgBox(texto, telvar::vbOKOnly, kTitulo); }

// --- error members ------------------------------------------------------------------------------

void TsrADO::Exito() {
    // lastErrorSQL_ is left alone and still holds the last statement that failed.
    lastNativeError_ = 0;
    lastErrorNumber_ = 0;
    lastErrorDesc_.clear();
}

void TsrADO::FijarError(int codigo, const QString& desc, const QString& sql) {
    // The native number is not touched, so after SinConexion is set it still tells how the link
    // was lost.
    lastErrorNumber_ = codigo;
    lastErrorDesc_ = desc;
    lastErrorSQL_ = sql;
}

// Fills the error members from one of three kinds of exception and returns true only when the
// connection is gone, which is what the run loops test before they offer to reconnect. It does not
// store the statement in lastErrorSQL_; the callers do that.
bool TsrADO::RegistrarFallo(const std::exception& e, const QString& sentencia) {
    int nativo = 0;
    QString estado, texto;
    if (const auto* a = dynamic_cast<const ado::AdoError*>(&e)) {
        nativo = a->nativeError();
        estado = a->sqlState();
        // The first entry of the driver's list is preferred, and the exception's own description
        // serves when the list is empty.
        texto = a->errors().isEmpty() ? a->description() : a->errors().first().description;
        texto = TraductorErrores::TextoServidor(texto);
        if (nativo == 0 && !a->connectionLost()) {
            // The data layer's own failure, not the server's: keep its number and text.
            lastNativeError_ = a->number();
            lastErrorNumber_ = CodigoError::NoTraducido;
            lastErrorDesc_ = texto;
            return false;
        }
        // A loss reported under another number is turned into 2006, so that Traducir gives
        // ConexionPerdida and COMMITComprobado, which tests only 2006 and 2013, recognises it.
        if (a->connectionLost() && nativo != 2006 && nativo != 2013) nativo = 2006;
    } else if (const auto* v = dynamic_cast<const telvar::VbError*>(&e)) {
        lastNativeError_ = v->number();
        lastErrorNumber_ = CodigoError::NoTraducido;
        lastErrorDesc_ = v->description();
        return false;
    } else {
        lastNativeError_ = 0;
        lastErrorNumber_ = CodigoError::NoTraducido;
        lastErrorDesc_ = QString::fromUtf8(e.what());
        return false;
    }
    const ErrorTraducido t = TraductorErrores::Traducir(nativo, texto, sentencia, usuarioCN_);
    lastNativeError_ = nativo;
    lastErrorNumber_ = t.codigo;
    lastErrorDesc_ = t.descripcion;
    // A statement marked with IGNOREERROR comes back as Previsto, so even a lost connection
    // returns false here and starts no reconnection.
    return t.codigo == CodigoError::ConexionPerdida || t.codigo == CodigoError::PerdidaEnConsulta;
}

// --- opening ----------------------------------------------------------------------------------

QString TsrADO::CrearCadena(int TipoBD, const QString& RutaBD, const QString& Nombre_BD, const QString& Usuario,
                            const QString& Clave, const QString& Puerto) {
    // Server, database and port are taken from the parameters only while there is no connection.
    // With one in place the remembered values are used, and only user, password and type come from
    // the call; to move to another server, CerrarCN has to come first.
    const bool primera = !cn_;
    switch (TipoBD) {
    case ACCES: {
        if (primera) {
            // "datos.mdb" is left as it is and "datos" becomes "datos.mdb"; the comparison ignores
            // case.
            extensionBD_ = Nombre_BD.right(4).toUpper() == QStringLiteral(".MDB") ? QString() : QStringLiteral(".mdb");
            baseDatosActiva_ = RutaBD.trimmed() + Nombre_BD.trimmed() + extensionBD_;
            baseDatosActiva_.replace(u'\\', u'/');
            rutaBDCN_ = RutaBD;
            servidorCN_.clear();
        }
        // Access files go through the MDB Tools ODBC driver (read only).
        return QStringLiteral("DRIVER={MDBTools};DBQ=") + baseDatosActiva_ + QStringLiteral(";");
    }
    case MySQL35:
    case MYSQL50: {
        if (primera) {
            baseDatosActiva_ = Nombre_BD.trimmed();
            extensionBD_.clear();
            rutaBDCN_.clear();
            servidorCN_ = RutaBD;
            puertoCN_ = Puerto;
        }
        if (TipoBD == MySQL35)
            return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=") + ado::odbcValue(servidorCN_) +
                   QStringLiteral(";DATABASE=") + ado::odbcValue(baseDatosActiva_.trimmed()) + QStringLiteral(";UID=") +
                   ado::odbcValue(Usuario.trimmed()) + QStringLiteral(";PWD=") + ado::odbcValue(Clave.trimmed()) +
                   QStringLiteral(";OPTION=3");
        return QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=") + ado::odbcValue(servidorCN_) +
               QStringLiteral(";Port=") + ado::odbcValue(puertoCN_) + QStringLiteral(";DATABASE=") +
               ado::odbcValue(baseDatosActiva_.trimmed()) + QStringLiteral(";UID=") + ado::odbcValue(Usuario.trimmed()) +
               QStringLiteral(";PWD=") + ado::odbcValue(Clave.trimmed()) +
               (comprimir_ ? QStringLiteral(";OPTION=18475") : QStringLiteral(";OPTION=16427"));
    }
    default:
        // An unknown type hands back the current text unchanged.
        return cadenaCN_;
    }
}

bool TsrADO::AbrirCN(ado::ConnectionPtr& CONN, int TipoBD, const QString& RutaBD, const QString& Nombre_BD,
                     const QString& Usuario, const QString& Clave, const QString& Puerto) {
    // The count rises with each try and returns to zero on success or when the user agrees to go
    // on. A refusal leaves it high, so the next call asks again at once.
    if (intentosCN_ > 3) {
        const QString t = QStringLiteral("Ha intentado Establecer la conexion ") + QString::number(intentosCN_ - 1) +
                          QStringLiteral(" veces sin éxito. ") + kCrLf + QStringLiteral("¿Desea seguir intentando?");
        if (!Preguntar(t, QStringLiteral("TelvarSQL Connect"))) return false;
        intentosCN_ = 0;
    }
    ++intentosCN_;
    // Remembered before the attempt, because ReAbrirCN passes these same members back; they stay
    // set even when opening fails.
    tipoBDCN_ = TipoBD;
    usuarioCN_ = Usuario;
    claveCN_ = Clave;
    if (tsrUsuario_.isEmpty()) tsrUsuario_ = Usuario;
    cadenaCN_ = CrearCadena(TipoBD, RutaBD, Nombre_BD, Usuario, Clave, Puerto);
    // The caller's pointer is replaced at once, but cn_ takes the new connection only after a
    // successful Open, so a failed reopening leaves the earlier one in place.
    CONN = ado::Connection::create();
    try {
        CONN->setConnectionTimeout(5);
        CONN->setCommandTimeout(20);
        CONN->setConnectionString(ParaDriver(cadenaCN_));
        CONN->setCursorLocation(ado::adUseClient);
        // These settings have to be on the connection before Open; AbrirGemela sets the flags
        // behind them for the same reason.
        CONN->setStreaming(masiva_);
        CONN->setLocalFileLoader(cargadora_);
        CONN->Open();
    } catch (const std::exception& e) {
        // In debug mode the exception goes on to the caller, which is why ReAbrirCN and
        // AbrirGemela have handlers of their own.
        if (TsrGeneral::ModoDepuracion()) throw;
        // The server's number tells a refused account (1045) from a missing database (1049).
        RegistrarFallo(e, QString());
        CONN->clearErrors();
        return false;
    }
    intentosCN_ = 0;
    cn_ = CONN;
    // The twins of the connection before are not this one's.
    libres_ = std::make_shared<std::vector<std::unique_ptr<TsrADO>>>();
    // Reads through cn_, so it must follow the assignment above.
    VariablesEntorno();
    // An Access connection has no list, so ExisteTabla answers false for any name there.
    if (tipoBDCN_ == ACCES) listaTablas_.clear();
    else if (conLista_) CargarListaTablas();
    return true;
}

void TsrADO::CambiarClaveCN(const QString& Clave) {
    // The open connection is not touched: the new password serves the next reopening. With no text
    // built yet there is nothing to rebuild.
    claveCN_ = Clave;
    if (!cadenaCN_.isEmpty()) cadenaCN_ = CrearCadena(tipoBDCN_, servidorCN_, baseDatosActiva_, usuarioCN_, Clave, puertoCN_);
}

bool TsrADO::AbrirGemela(TsrADO& gemela, bool comprimir, bool masiva, bool cargadora) const {
    // Only server connections can have twins, so an Access one is refused.
    if (!cn_ || (tipoBDCN_ != MYSQL50 && tipoBDCN_ != MySQL35)) return false;
    // Set before opening, since CrearCadena reads comprimir_ and AbrirCN hands the other two to
    // the connection.
    gemela.comprimir_ = comprimir;
    gemela.masiva_ = masiva;
    gemela.cargadora_ = cargadora;
    gemela.tsrUsuario_ = tsrUsuario_;
    // The same database's list, already read: the server lists every table of it for each
    // SHOW TABLE STATUS, and a backup opens nine twins at once.
    gemela.listaTablas_ = listaTablas_;
    gemela.fechaInstall_ = fechaInstall_;
    gemela.conLista_ = false;
    // While conLista_ is false AbrirCN does not read the list again over the copy just made. The
    // guard sets it back on every way out, exceptions included, so a later reopening of the twin
    // loads its own.
    const auto listaPropia = qScopeGuard([&] { gemela.conLista_ = true; });
    ado::ConnectionPtr cn;
    try {
        return gemela.AbrirCN(cn, tipoBDCN_, servidorCN_, baseDatosActiva_, usuarioCN_, claveCN_, puertoCN_);
    } catch (const std::exception&) {
        if (TsrGeneral::ModoDepuracion()) throw;
        return false;
    }
}

TsrADO::Prestada TsrADO::PrestarGemela() {
    // Kept twins carry the database and user of the connection they were made from.
    const std::weak_ptr<std::vector<std::unique_ptr<TsrADO>>> lista = libres_;
    const auto devolver = [lista](TsrADO* g) {
        // Taken into a unique_ptr first, so each path that does not put the twin back in the list
        // deletes it. One with a closed connection or an open transaction is never kept for the
        // next window.
        std::unique_ptr<TsrADO> propia(g);
        const auto l = lista.lock();
        if (l && g->cn_ && g->cn_->State() == ado::adStateOpen && !g->transaccion_) l->push_back(std::move(propia));
    };
    while (!libres_->empty()) {
        // The twin returned last is tried first. One that fails the check is destroyed at the end
        // of its turn, and the next is tried until the list is empty.
        std::unique_ptr<TsrADO> g = std::move(libres_->back());
        libres_->pop_back();
        // The one check of a window's connection: the server answers, and its date is read.
        if (g->Comprobar(true)) return Prestada(g.release(), devolver);
    }
    auto g = std::make_unique<TsrADO>();
    // Has to precede AbrirGemela: the check made on opening then records the fresh settings with
    // which later loans are compared.
    g->prestable_ = true;
    // An empty loan tells the caller that no twin could be opened.
    if (!AbrirGemela(*g)) return Prestada(nullptr, devolver);
    return Prestada(g.release(), devolver);
}

bool TsrADO::ReAbrirCN() {
    // AbrirCN puts a new connection in this copy, so a failure leaves cn_ as it was.
    ado::ConnectionPtr conn = cn_;
    try {
        // The port of the first open, never a fixed one.
        if (!AbrirCN(conn, tipoBDCN_, servidorCN_, baseDatosActiva_, usuarioCN_, claveCN_, puertoCN_)) return false;
    } catch (const std::exception&) {
        if (TsrGeneral::ModoDepuracion()) throw;
        return false;
    }
    // Whoever keeps a pointer to the former connection has to change it for this one, which the
    // signal carries.
    ado::ConnectionPtr nueva = cn_;
    emit Reconexion(nueva);
    return true;
}

// Closing with nothing open is an error for the caller, not a silent success. Once the pointer is
// gone, the next opening may name another server.
void TsrADO::CerrarCN() {
    if (!cn_) throw telvar::VbError(91, QStringLiteral("Object variable or With block variable not set"));
    cn_->Close();
    cn_.reset();
}

// Only the pointer changes: server, user, port and table list keep their earlier values, and none
// of them is read from the connection given.
void TsrADO::setCN(ado::ConnectionPtr conexion) { cn_ = std::move(conexion); }

// Opens a separate connection for the caller and leaves cn_ alone. A failure returns false without
// filling the error members.
bool TsrADO::AbrirConexion(ado::ConnectionPtr& CONN, const QString& ServerIP, const QString& BaseDatos,
                           const QString& Usuario, const QString& Clave) {
    cadenaCN_ = QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=") + ado::odbcValue(ServerIP) +
                QStringLiteral(";DATABASE=") + ado::odbcValue(BaseDatos.trimmed()) + QStringLiteral(";UID=") +
                ado::odbcValue(Usuario.trimmed()) + QStringLiteral(";PWD=") + ado::odbcValue(Clave.trimmed()) +
                QStringLiteral(";OPTION=18475");
    // The port of this object's server when it has one (the driver's default is 3306).
    if (!puertoCN_.isEmpty() && ServerIP == servidorCN_) cadenaCN_ += QStringLiteral(";Port=") + ado::odbcValue(puertoCN_);
    CONN = ado::Connection::create();
    try {
        CONN->setConnectionTimeout(5);
        CONN->setCommandTimeout(20);
        CONN->setConnectionString(ParaDriver(cadenaCN_));
        CONN->setCursorLocation(ado::adUseClient);
        CONN->Open();
        return true;
    } catch (const std::exception&) {
        CONN->clearErrors();
        return false;
    }
}

// The first reading of a session: for a lendable twin its settings become the reference for later
// checks.
bool TsrADO::VariablesEntorno() { return Comprobar(false); }

bool TsrADO::Comprobar(bool prestada) {
    // A lent twin's settings, read in the check itself: the ones that move by themselves and
    // the collation (set below) left out.
    static const QString ajustes = QStringLiteral(
        ", (SELECT MD5(GROUP_CONCAT(VARIABLE_NAME, '=', IFNULL(SESSION_VALUE, 'NULL') ORDER BY VARIABLE_NAME SEPARATOR ';')) "
        "FROM information_schema.SYSTEM_VARIABLES WHERE VARIABLE_SCOPE <> 'GLOBAL' AND READ_ONLY = 'NO' AND VARIABLE_NAME "
        "NOT IN ('TIMESTAMP', 'INSERT_ID', 'LAST_INSERT_ID', 'IDENTITY', 'RAND_SEED1', 'RAND_SEED2', "
        "'COLLATION_CONNECTION', 'CHARACTER_SET_CONNECTION')) AS Ajustes");
    // And the statement that clears the user variables the last window left.
    static const QString sobrantes = QStringLiteral(
        ", (SELECT GROUP_CONCAT('@`', REPLACE(VARIABLE_NAME, '`', '``'), '` = NULL' SEPARATOR ', ') "
        "FROM information_schema.USER_VARIABLES) AS Sobrantes");
    // Only a twin made for lending pays for the longer query.
    const bool leerAjustes = prestable_;
    // One round trip answers whether the server is there and brings its data. Automatic
    // reconnection is off, since AbrirCN itself calls this: a loss here must end in false and not
    // in another opening.
    auto rs = OpenRS(QStringLiteral("SELECT CONNECTION_ID() Hilo , DATABASE() BaseDatosActiva, VERSION() Version, NOW() "
                                    "FechaHora, @@Character_Set_database AS vCharacterSetDataBase, "
                                    "@@Collation_connection = @@Collation_database AS ColacionIgual") +
                         (leerAjustes ? ajustes : QString()) + (leerAjustes && prestada ? sobrantes : QString()),
                     ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    if (leerAjustes && rs->RecordCount() > 0) {
        const QString leidos = (*rs)["Ajustes"].Value().toText();
        // A window changed a setting of its session: a new connection starts as the session's.
        if (!prestada) {
            ajustesFrescos_ = leidos;
        } else {
            // PrestarGemela drops a twin that answers false and goes on to the next one.
            if (leidos != ajustesFrescos_) return false;
            const QString quedan = (*rs)["Sobrantes"].Value().toText();
            // Leftover variables a and b arrive as "@`a` = NULL, @`b` = NULL", ready to follow
            // SET; with none the text is empty and nothing is sent.
            if (!quedan.isEmpty() && !ExecuteSQL(QStringLiteral("SET ") + quedan)) return false;
        }
    }
    // Each window checks its connection this way: the collation is set once, and again only
    // when the database's has changed since (another database in use).
    const bool igual = rs->RecordCount() > 0 && (*rs)["ColacionIgual"].Value().cLng() == 1;
    // A result without rows counts as different, so the collation is then set as well.
    if (!igual && !ExecuteSQL(QStringLiteral("SET Collation_connection = @@Collation_database;"))) return false;
    if (rs->RecordCount() > 0) {
        conectionId_ = (*rs)["Hilo"].Value().toText();
        Version = (*rs)["Version"].Value().toText();
        // Date and time are the server's at the moment of this check; they do not advance until
        // the next one.
        const QDateTime fh = (*rs)["FechaHora"].Value().toDateTime();
        fechaServer_ = fh.date();
        horaServer_ = fh.time();
    }
    rs->Close();
    return true;
}

// --- statements ---------------------------------------------------------------------------------

bool TsrADO::ExecuteSQL(const QString& StrSQL) {
    // Works on a copy, so the caller's text keeps its blanks; the other forms trim the text they
    // are given.
    QString s = StrSQL, tipo;
    int ra = 0;
    return ExecuteSQL(s, ra, tipo);
}

bool TsrADO::ExecuteSQL(QString& StrSQL, int& NumRA) {
    QString tipo;
    return ExecuteSQL(StrSQL, NumRA, tipo);
}

bool TsrADO::ExecuteSQL(QString& StrSQL, int& NumRA, QString& TipoSentencia) {
    StrSQL = Recortar(StrSQL);
    // A type given by the caller is kept, and only an empty one is worked out from the statement.
    if (TipoSentencia.isEmpty()) TipoSentencia = PrimeraPalabra(StrSQL);
    for (;;) {
        if (!cn_) {
            Avisar(QStringLiteral("No se ha establecido una Conexión a la Base de Datos"));
            return false;
        }
        if (StrSQL.isEmpty()) {
            NumRA = 0;
            lastErrorNumber_ = CodigoError::SentenciaVacia;
            lastErrorDesc_ = QStringLiteral("Se ha enviado una cadena de lungitud 0 (cero)");
            // An empty statement counts as done, with SentenciaVacia left as the code; ExecuteRS
            // answers the same case with a null pointer.
            return true;
        }
        bool perdida = false;
        try {
            long long ra = 0;
            cn_->Execute(StrSQL, &ra);
            Exito();
            NumRA = int(ra);
            if (NumRA < 1) return true;
            // A temporary table is never in the list: its statements leave it alone.
            static const QRegularExpression temporal(QStringLiteral("^\\s*\\w+\\s+TEMPORARY\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
            if ((TipoSentencia == QStringLiteral("CREATE") || TipoSentencia == QStringLiteral("DROP")) &&
                !temporal.match(StrSQL).hasMatch())
                CargarListaTablas();
            return true;
        } catch (const std::exception& e) {
            perdida = RegistrarFallo(e, StrSQL);
        }
        // An expected error is a success for the caller, though the code Previsto and the text
        // stay readable and NumRA keeps what it held before.
        if (lastErrorNumber_ == CodigoError::Previsto) return true;
        if (!perdida) {
            lastErrorSQL_ = StrSQL;
            AvisarSiLimite(lastNativeError_, StrSQL, lastErrorDesc_);
            return false;
        }
        // Not run again after a reconnection: the new session has no transaction to undo.
        if (TipoSentencia.toUpper() == QStringLiteral("ROLLBACK")) {
            Avisar(QStringLiteral("Se ha perdido Conexion con el Servidor. La transacción NO Finalizó Satisfactoriamente"));
            return false;
        }
        // The earlier statements went with the old session, so a repeat on a new one would save
        // only the last part of the work. The transaction is closed here, and the caller has to
        // start it over from BEGIN.
        if (transaccion_) {
            transaccion_ = false;
            tx_.reset();
            FijarError(CodigoError::SinConexion, kPerdidaTransaccion, StrSQL);
            return false;
        }
        if (!Preguntar(QStringLiteral("Perdió conexión con el servidor. ¿Desea intentar una Reconexión?"))) {
            FijarError(CodigoError::SinConexion,
                       QStringLiteral("Ha perdido conexion con el Servidor y no se ha podido reestablecer") + kCrLf +
                           QStringLiteral("Debe cerrar la Seccion y volver a entrar cuando se reestablezca la conexión"),
                       StrSQL);
            return false;
        }
        // When this succeeds the loop goes round and sends the same statement over the new cn_.
        if (!ReAbrirCN()) {
            FijarError(CodigoError::SinConexion,
                       QStringLiteral("Ha perdido conexion con el Servidor y no se ha podido reestablecer") + kCrLf +
                           QStringLiteral("Debe cerrar la Seccion y volver a entrar cuando se reestablezca la Conexión"),
                       StrSQL);
            return false;
        }
    }
}

ado::RecordsetPtr TsrADO::OpenRS(const QString& SQL, int LockType, int CursorType, bool Disconnected,
                                 bool ReconectarAut) {
    // Assigned as the last step of a successful attempt, so after any failure the caller gets a
    // null pointer.
    ado::RecordsetPtr abierto;
    Intentar(SQL, ReconectarAut, [&] {
        auto rs = ado::Recordset::create();
        rs->setCursorLocation(ado::adUseClient);
        rs->setLockType(LockType);
        rs->setCursorType(CursorType);
        rs->Open(SQL, cn_);
        // With a client cursor the rows are already in memory, so the recordset stays usable
        // without its connection.
        if (Disconnected) rs->setActiveConnection(nullptr);
        abierto = rs;
    });
    return abierto;
}

ado::RecordsetPtr TsrADO::AbrirPreparada(const QString& SQL, const QList<ado::ParamValue>& valores, bool ReconectarAut) {
    ado::RecordsetPtr abierto;
    // The action reads cn_ when it runs, so a retry uses the connection that ReAbrirCN has just
    // put there.
    Intentar(SQL, ReconectarAut, [&] { abierto = cn_->OpenPrepared(SQL, valores); });
    return abierto;
}

bool TsrADO::GuardarConsulta(const QString& SQL, const QString& Archivo, bool FormatoXML, bool ReconectarAut) {
    // A failed attempt leaves no file behind, so a retry after reconnecting starts clean.
    return Intentar(SQL, ReconectarAut, [&] {
        cn_->SaveQuery(SQL, Archivo, FormatoXML ? ado::adPersistXML : ado::adPersistADTG);
    });
}

// The loop shared by the reading methods: runs the action until it succeeds, fails for a reason
// other than the link, or cannot reconnect. Unlike ExecuteSQL it returns false for an error marked
// as expected, with Previsto as the code.
bool TsrADO::Intentar(const QString& SQL, bool ReconectarAut, const std::function<void()>& accion) {
    for (;;) {
        if (!cn_) {
            Avisar(QStringLiteral("No se ha establecido una Conexión a la Base de Datos"));
            return false;
        }
        bool perdida = false;
        try {
            accion();
            Exito();
            return true;
        } catch (const std::exception& e) {
            perdida = RegistrarFallo(e, SQL);
        }
        if (!perdida) {
            lastErrorSQL_ = SQL;
            AvisarSiLimite(lastNativeError_, SQL, lastErrorDesc_);
            return false;
        }
        // The flag and the guard stay in place here, so BEGIN goes on refusing until the caller
        // ends the transaction with COMMIT or ROLLBACK.
        if (transaccion_) {
            FijarError(CodigoError::SinConexion, kPerdidaTransaccion, SQL);
            return false;
        }
        // The caller asked for no reconnection, so the loss is reported without a question to the
        // user.
        if (!ReconectarAut) {
            FijarError(CodigoError::SinConexion,
                       QStringLiteral("Ha perdido conexion con el Servidor y no se ha podido Auto Reestablecer") + kCrLf +
                           QStringLiteral("Debe cerrar la Seccion y volver a entrar"),
                       SQL);
            return false;
        }
        const bool si = Preguntar(QStringLiteral("Ha perdido conexion con el servidor.") + kCrLf +
                                      QStringLiteral("¿Desea intentar la reconexión?"),
                                  QStringLiteral("Error de Conexión"));
        if (!si || !ReAbrirCN()) {
            FijarError(CodigoError::SinConexion,
                       QStringLiteral("Ha perdido conexion con el Servidor y no se ha podido reestablecer") + kCrLf +
                           QStringLiteral("Debe cerrar la Seccion y volver a entrar"),
                       SQL);
            return false;
        }
    }
}

ado::RecordsetPtr TsrADO::ExecuteRS(const QString& StrSQL) {
    QString s = StrSQL, tipo;
    int ra = 0;
    return ExecuteRS(s, ra, tipo);
}

ado::RecordsetPtr TsrADO::ExecuteRS(QString& StrSQL, int& NumRA, QString& TipoSentencia) {
    static const QStringList accion = {"BEGIN", "BEGIN;", "COMMIT", "COMMIT;", "SET",
                                       "INSERT", "DELETE", "UPDATE", "DROP", "ALTER"};
    // Reconnects once without asking: a loss on the first turn reopens and repeats, and a second
    // one gives up with SinConexion.
    for (int intento = 1;; ++intento) {
        if (!cn_) {
            Avisar(QStringLiteral("No se ha establecido una Conexión a la Base de Datos"));
            return nullptr;
        }
        StrSQL = Recortar(StrSQL);
        TipoSentencia = PrimeraPalabra(StrSQL);
        if (StrSQL.isEmpty()) {
            NumRA = 0;
            lastErrorNumber_ = CodigoError::SentenciaVacia;
            lastErrorDesc_ = QStringLiteral("Se ha enviado una cadena de lungitud 0 (cero)");
            return nullptr;
        }
        bool perdida = false;
        try {
            long long ra = 0;
            // Statements that bring no rows return a new, empty recordset and not a null pointer,
            // so null is left for failures, expected errors and empty texts.
            if (accion.contains(TipoSentencia)) {
                cn_->Execute(StrSQL, &ra);
                Exito();
                NRA = int(ra);
                return ado::Recordset::create();
            }
            auto rs = cn_->Execute(StrSQL, &ra);
            Exito();
            NumRA = int(ra);
            return rs ? rs : ado::Recordset::create();
        } catch (const std::exception& e) {
            perdida = RegistrarFallo(e, StrSQL);
        }
        if (lastErrorNumber_ == CodigoError::Previsto) return nullptr;
        if (!perdida) {
            lastErrorSQL_ = StrSQL;
            return nullptr;
        }
        // Inside a transaction the server has already lost the work: never re-run silently.
        if (transaccion_) {
            transaccion_ = false;
            tx_.reset();
            FijarError(CodigoError::SinConexion, kPerdidaTransaccion, StrSQL);
            return nullptr;
        }
        if (intento > 1 || !ReAbrirCN()) {
            FijarError(CodigoError::SinConexion,
                       QStringLiteral("Ha perdido conexion con el Servidor y no se ha podido reestablecer") + kCrLf +
                           QStringLiteral("Debe cerrar la Seccion y volver a entrar"),
                       StrSQL);
            return nullptr;
        }
    }
}

// --- transactions -------------------------------------------------------------------------------

// A transaction holds the connection in autocommit-off mode through a guard, never a "BEGIN"
// text: a statement that commits implicitly does not end it for the statements after it.
bool TsrADO::BEGIN() {
    // Transactions do not nest: a second BEGIN is refused and the first one stays open.
    if (transaccion_) {
        Avisar(QStringLiteral("Ya hay una transaccion Iniciada, Si esta esperando que un proceso termine abra otro formulario"));
        return false;
    }
    if (!cn_) {
        Avisar(QStringLiteral("No se ha establecido una Conexión a la Base de Datos"));
        return false;
    }
    try {
        tx_ = std::make_unique<ado::TransactionGuard>(cn_);
        Exito();
    } catch (const std::exception& e) {
        RegistrarFallo(e, QStringLiteral("BEGIN;"));
        return false;
    }
    // Raised only once the guard exists, so a failed start leaves no transaction marked as open.
    transaccion_ = true;
    return true;
}

bool TsrADO::COMMIT() {
    // With no check to run, a COMMIT whose answer was lost stays unknown and no reconnection is
    // tried; the text then tells the user to look before repeating the work.
    const Confirmacion r = COMMITComprobado({});
    if (r.perdida && !r.comprobada)
        lastErrorDesc_ = QStringLiteral("Se perdió la conexión con el servidor mientras se confirmaba la transacción (") +
                         r.error + QStringLiteral("): no se sabe si los cambios quedaron guardados; consúltelos antes de "
                                                 "repetir la operación.");
    return r.guardado;
}

bool TsrADO::Confirmar() {
    if (!transaccion_) {
        Avisar(QStringLiteral("No hay una transaccion iniciada"));
        return false;
    }
    // Flag and guard are taken off before the commit, so the transaction is over for this object
    // whichever way it ends, and BEGIN can be called again.
    transaccion_ = false;
    auto tx = std::move(tx_);
    try {
        // Sent before the commit, while the guard still holds the server's transaction open,
        // although transaccion_ already reads false.
        emit Confirmando();
        tx->commit();
        Exito();
        return true;
    } catch (const std::exception& e) {
        RegistrarFallo(e, QStringLiteral("COMMIT;"));
        return false;
    }
}

// An answer lost with the connection: only a look on a new connection tells whether the work
// got there first.
void TsrADO::AveriguarPerdida(Confirmacion& r, const std::function<std::optional<bool>(TsrADO&)>& comprobar) {
    std::optional<bool> hay;
    if (comprobar && ReAbrirCN()) hay = comprobar(*this);
    // Without a check, without a new connection, or when the check cannot tell, the optional is
    // empty and both members are false. A found answer sets comprobada, and guardado says whether
    // the work is there.
    r.comprobada = hay.has_value();
    r.guardado = hay.value_or(false);
}

TsrADO::Confirmacion TsrADO::COMMITComprobado(const std::function<std::optional<bool>(TsrADO&)>& comprobar) {
    Confirmacion r;
    if (Confirmar()) {
        r.guardado = true;
        return r;
    }
    // Unless the link dropped the server has undone the work; when it dropped, only a look on a
    // new connection tells whether the COMMIT got there first.
    r.perdida = lastNativeError_ == 2006 || lastNativeError_ == 2013;
    r.error = lastErrorDesc_;
    // Confirmar has already taken the guard of a failed commit, so this returns at once and the
    // error members keep the commit's failure.
    ROLLBACK();
    if (r.perdida) AveriguarPerdida(r, comprobar);
    return r;
}

// Runs one statement that commits by itself and says whether its work was kept. It never sends the
// statement again after a loss, which could write it twice; the caller's check looks for the
// result instead.
TsrADO::Confirmacion TsrADO::EjecutarComprobado(const QString& sql, const QList<ado::ParamValue>& valores,
                                                const std::function<std::optional<bool>(TsrADO&)>& comprobar,
                                                ado::RecordsetPtr* filas) {
    Confirmacion r;
    if (filas) filas->reset();
    if (!cn_ || transaccion_) {
        // Inside a transaction its outcome is the COMMIT's.
        r.error = !cn_ ? QStringLiteral("No se ha establecido una Conexión a la Base de Datos")
                       : QStringLiteral("La sentencia se confirma sola: no va dentro de una transaccion");
        return r;
    }
    try {
        // The caller's pointer chooses the way: with it the rows come back, through a prepared
        // statement when there are values, and without it only the execution counts.
        if (filas && valores.isEmpty()) *filas = cn_->Execute(sql);
        else if (filas) *filas = cn_->OpenPrepared(sql, valores);
        else cn_->executePrepared(sql, valores);
        Exito();
        r.guardado = true;
        return r;
    } catch (const std::exception& e) {
        r.perdida = RegistrarFallo(e, sql);
        r.error = lastErrorDesc_;
    }
    if (r.perdida) {
        // The connection still works in this case, so the check runs on it directly, with no
        // reopening.
        AveriguarPerdida(r, comprobar);
    } else if (filas && lastNativeError_ == ado::kNewResultColumns && comprobar) {
        // The rows came of another shape than the kept statement's (its table altered since):
        // the client refused them after the server wrote.
        const std::optional<bool> hay = comprobar(*this);
        r.comprobada = hay.has_value();
        r.guardado = hay.value_or(false);
    }
    return r;
}

bool TsrADO::ROLLBACK() {
    const bool habia = transaccion_;
    transaccion_ = false;
    auto tx = std::move(tx_);
    // With nothing open there is nothing to undo and the answer is true, so callers may call this
    // without testing first.
    if (!habia || !tx) return true;
    try {
        tx->rollback();
        Exito();
        return true;
    } catch (const std::exception& e) {
        if (RegistrarFallo(e, QStringLiteral("ROLLBACK;")))
            Avisar(QStringLiteral("Se ha perdido Conexion con el Servidor. La transacción NO Finalizó Satisfactoriamente"));
        return false;
    }
}

bool TsrADO::TrabajoPendiente() {
    // Without a transaction the answer is false and the server is not asked.
    if (!transaccion_ || !tx_) return false;
    try {
        return tx_->pendingOnServer();
    } catch (const std::exception&) {
        // Unknown: count the work as still open, so nothing is named as kept on a guess.
        return true;
    }
}

bool TsrADO::KILL(const QString&) {
    // The target is the connection id that Comprobar last read, so this ends the object's own
    // session.
    QString s = QStringLiteral("KILL ") + conectionId_ + QStringLiteral(";"), tipo = QStringLiteral("KILL");
    int ra = 0;
    return ExecuteSQL(s, ra, tipo);
}

// --- table list ---------------------------------------------------------------------------------

bool TsrADO::ExisteTabla(const QString& NombreTabla) const {
    const QString n = NombreTabla.trimmed();
    if (n.isEmpty()) return false;
    // The back quotes around the name make the match whole: `cliente` is not found inside
    // `clientes`. Only the list in memory is searched, not the server.
    return listaTablas_.contains(u'`' + n + u'`', Qt::CaseInsensitive);
}

void TsrADO::AddNombreTabla(const QString& Tabla) {
    if (Tabla.trimmed().isEmpty()) return;
    // The separator goes in even when the list is empty, which does not matter because names are
    // found by their quotes.
    listaTablas_ += QStringLiteral(", `") + Tabla + u'`';
}

void TsrADO::RemNombreTabla(const QString& Tabla) {
    if (Tabla.trimmed().isEmpty()) return;
    // Only the quoted name goes and its separator stays: "`a`, `b`" without b is "`a`, ".
    listaTablas_.remove(u'`' + Tabla.trimmed() + u'`', Qt::CaseInsensitive);
}

void TsrADO::CargarListaTablas() {
    try {
        if (baseDatosActiva_.isEmpty()) {
            listaTablas_.clear();
            return;
        }
        // Views have no engine, so the filter leaves them out, together with tables of other
        // engines.
        auto rs = OpenRS(QStringLiteral("SHOW TABLE STATUS WHERE Engine = 'InnoDB';"));
        if (!rs) {
            listaTablas_.clear();
            return;
        }
        QStringList nombres;
        for (; !rs->isEOF(); rs->MoveNext()) nombres << u'`' + (*rs)[0].Value().toText() + u'`';
        if (rs->RecordCount() > 0) {
            // The names are gathered before the sort. Ordered by creation, the first row is the
            // oldest table, and its date is taken as the installation's.
            rs->setSort(QStringLiteral("Create_time"));
            rs->MoveFirst();
            fechaInstall_ = (*rs)["Create_time"].Value().toDateTime();
        }
        listaTablas_ = nombres.join(QStringLiteral(", "));
        rs->Close();
    } catch (const std::exception&) {
        if (TsrGeneral::ModoDepuracion()) throw;
    }
}

// --- lookups and probes -------------------------------------------------------------------------

bool TsrADO::ExisteCampo(const QString& NomTabla, const QString& NomCampo) {
    if (!cn_) return false;
    // The table goes in as written and the field as a literal to compare. False can also mean that
    // the query failed; LastErrorNumber is then not zero.
    const QString sql = QStringLiteral("SHOW FIELDS FROM ") + NomTabla + QStringLiteral(" WHERE Field = ") +
                        Literal(NomCampo) + QStringLiteral(";");
    try {
        auto rs = cn_->Execute(sql);
        Exito();
        const bool hay = rs && rs->RecordCount() > 0;
        if (rs) rs->Close();
        return hay;
    } catch (const std::exception& e) {
        RegistrarFallo(e, sql);
        return false;
    }
}

bool TsrADO::ExisteBD(const QString& NombreBD) {
    if (!cn_) return false;
    const QString sql = QStringLiteral("SHOW DATABASES WHERE `Database` = ") + Literal(NombreBD) + QStringLiteral(";");
    try {
        auto rs = cn_->Execute(sql);
        Exito();
        const bool hay = rs && rs->RecordCount() > 0;
        if (rs) rs->Close();
        return hay;
    } catch (const std::exception& e) {
        RegistrarFallo(e, sql);
        return false;
    }
}

double TsrADO::Formula(QString& StrFormula, const QHash<QString, double>& campos, bool* nulo) {
    if (nulo) *nulo = false;
    const QString t = Recortar(StrFormula);
    // A text without the sign is not a formula: it gives 0 and leaves both the text and the error
    // members as they were.
    if (!t.startsWith(u'=')) return 0;
    // The caller's text loses its sign for good: "= A + 2" comes back as "A + 2".
    StrFormula = Recortar(t.mid(1));
    double v = 0;
    QString por;
    if (!EvaluadorFormula::Evaluar(StrFormula, v, campos, &por, nulo)) {
        // No server took part, so an earlier native number is cleared. The result is 0 here as
        // well, and only the error code tells it from a formula worth 0.
        lastNativeError_ = 0;
        FijarError(CodigoError::NoTraducido, QStringLiteral("Formula no valida: ") + por, StrFormula);
        return 0;
    }
    Exito();
    return v;
}

// Uses the connection it is given and not cn_. Failures reach the caller as exceptions and the
// error members are not filled.
bool TsrADO::EstaAprobado(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                          ado::ConnectionPtr conexion) {
    const QString sql = QStringLiteral("SELECT IFNULL(Aprobado, 0) AS Aprobado FROM ") + Tabla.toLower() +
                        QStringLiteral(" WHERE ") + CampoLlave + QStringLiteral(" = ") + Literal(ValorLlave) +
                        QStringLiteral(";");
    if (TsrGeneral::ModoDepuracion()) VisorTexto::MostrarTexto(sql);
    if (!conexion) throw telvar::VbError(91, QStringLiteral("Object variable or With block variable not set"));
    auto rs = conexion->Execute(sql);
    if (!rs || rs->RecordCount() == 0) return false;
    // Approved is stored as -1; 1 or any other number counts as not approved.
    return (*rs)["Aprobado"].Value().cLngLng() == -1;
}

QString TsrADO::ObtenerDato(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                            const QString& CampoRet, const QString& Sep, const QString& Default,
                            const QString& StrBloqueo) {
    try {
        // An empty separator puts the key in bare, as a number needs; an apostrophe makes it an
        // escaped literal; any other sign is put around the key as it stands.
        const QString clave = Sep.isEmpty() ? ValorLlave
                              : Sep == QStringLiteral("'") ? Literal(ValorLlave)
                                                           : Sep + ValorLlave + Sep;
        QString sql;
        // Tabla may itself be a query. It is then filtered as the derived table z, or run as
        // written when no key field is given. The lock text is added only in the filtered form.
        if (PrimeraPalabra(Tabla) == QStringLiteral("SELECT")) {
            if (CampoLlave.trimmed().isEmpty()) sql = Tabla;
            else
                sql = QStringLiteral("SELECT * FROM (") + Tabla + QStringLiteral(")z WHERE ") + CampoLlave +
                      QStringLiteral(" = ") + clave + u' ' + StrBloqueo + QStringLiteral(";");
        } else {
            // An empty key gives the default at once, without a query.
            if (ValorLlave.trimmed().isEmpty()) return Default;
            sql = QStringLiteral("SELECT ") + CampoRet + QStringLiteral(" FROM ") + Tabla.toLower() +
                  QStringLiteral(" WHERE ") + CampoLlave + QStringLiteral(" = ") + clave + QStringLiteral(";");
        }
        auto rs = OpenRS(sql);
        // A failed query gives the word "Error" and a missing row the default, so callers have to
        // tell the two apart by the text.
        if (!rs) return QStringLiteral("Error");
        if (rs->RecordCount() == 0) return Default;
        const bool logico = (*rs)[0].Type() == ado::adBoolean;
        const telvar::Variant v = (*rs)[CampoRet].Value();
        QString out;
        // A null in a logical column reads as "0", whatever default was given.
        if (v.isNull()) out = logico ? QStringLiteral("0") : Default;
        else out = v.toText();
        rs->Close();
        return out;
    } catch (const std::exception&) {
        if (TsrGeneral::ModoDepuracion()) throw;
        return QStringLiteral("Error");
    }
}

namespace {

// The tables a closed month holds; the month's reason, one row only while it takes no documents.
// 'K': the year close holds its months while it carries the balances; a year with no open month
// was closed, and its work goes on in the next year's database.
bool TablaDeMes(const QString& Tabla) {
    static const QStringList bloqueadas = {"documentosentrada", "documentossalida", "transacciones", "contenedores"};
    return bloqueadas.contains(Tabla.toLower());
}
const QString kDescripcionBloqueo = QStringLiteral(
    "IF(m.Estado = 'K', CONCAT('Cerrar Año está cerrando el Mes ', m.Mes, ': espere a que termine e ingrese al año siguiente'), "
    "CONCAT('El Mes ', m.Mes, ' ya esta cerrado', IF(EXISTS (SELECT 1 FROM meses o WHERE LEFT(o.IdMes, 2) = LEFT(m.IdMes, 2) AND "
    "o.Estado = 'A'), '', ': su año se cerró, ingrese a la base de datos del año siguiente'))) AS DescripcionBloqueo "
    "FROM meses m WHERE m.IdMes = ? AND (m.Estado IS NULL OR m.Estado <> 'A')");

}  // namespace

bool TsrADO::DependenciaMes(const QString& Tabla, const QString& MES, QString& CodigoBloqueo,
                            QString* DescripcionBloqueo) {
    CodigoBloqueo.clear();
    if (DescripcionBloqueo) DescripcionBloqueo->clear();
    // Tables that no month holds are answered without a query.
    if (!TablaDeMes(Tabla)) return false;
    // Asked each time, kept prepared on the session: one round trip.
    static const QString sql = QStringLiteral("SELECT '0001' AS CodigoBloqueo, ") + kDescripcionBloqueo;
    auto rs = AbrirPreparada(sql, {ado::ParamValue::of(Variant(MES))});
    if (!rs || rs->RecordCount() == 0) return false;
    // The query returns a row only for a month that takes no documents, so a row is already the
    // refusal.
    CodigoBloqueo = (*rs)["CodigoBloqueo"].Value().toText();
    if (DescripcionBloqueo) *DescripcionBloqueo = (*rs)["DescripcionBloqueo"].Value().toText();
    return true;
}

// Runs nothing: hands the caller a statement with the month bound to it, whose row means a
// refusal, or no value for a table that months do not hold. The short form only says that the
// month is closed; the long one brings the reason.
std::optional<TsrADO::SentenciaLigada> TsrADO::ImpedimentoMes(const QString& Tabla, const QString& MES, bool breve) {
    if (!TablaDeMes(Tabla)) return std::nullopt;
    static const QString sql = QStringLiteral("SELECT ") + kDescripcionBloqueo;
    static const QString marca = QStringLiteral("SELECT 'cerrado' FROM meses m WHERE m.IdMes = ? AND ") + MesSinCambios(QStringLiteral("m"));
    return SentenciaLigada{breve ? marca : sql, {ado::ParamValue::of(Variant(MES))}};
}

QString TsrADO::MesCerrado(const QString& expresionMes, const QString& accion, const QString& motivo,
                           const QList<ado::ParamValue>& valores) {
    // expresionMes is SQL text, so it may be a subquery, and valores fill its question marks in
    // order. An empty result means that no closed month was found.
    const QString sql = QStringLiteral("SELECT IdMes, IFNULL(Mes, IdMes) AS Nombre, IFNULL(Estado, '') AS Estado FROM meses m WHERE IdMes = (") +
                        expresionMes + QStringLiteral(") AND ") + MesSinCambios(QStringLiteral("m"));
    // Without values there is nothing to bind, so the ordinary query serves.
    auto rs = valores.isEmpty() ? OpenRS(sql) : AbrirPreparada(sql, valores);
    if (!rs || rs->RecordCount() <= 0) return QString();
    rs->MoveFirst();
    return TextoMesCerrado((*rs)[QStringLiteral("IdMes")].Value().toText(), (*rs)[QStringLiteral("Nombre")].Value().toText(),
                           (*rs)[QStringLiteral("Estado")].Value().toText(), accion, motivo);
}

QString TsrADO::MesSinCambios(const QString& m) {
    // The null is tested apart because NULL <> 'A' is not true in SQL, and a month without a state
    // would slip through as open. For m this gives "(m.Estado IS NULL OR m.Estado <> 'A')".
    return u'(' + m + QStringLiteral(".Estado IS NULL OR ") + m + QStringLiteral(".Estado <> 'A')");
}

QString TsrADO::TextoMesCerrado(const QString& idMes, const QString& nombre, const QString& estado, const QString& accion,
                                const QString& motivo) {
    const bool cerrando = estado == QLatin1String("K");
    // With "guardar", Enero, 2401, a state other than K and the reason "y no admite cambios", the
    // text is "No es posible guardar: el Mes Enero (2401) ya esta cerrado y no admite cambios."
    return QStringLiteral("No es posible ") + accion + QStringLiteral(": el Mes ") + nombre + QStringLiteral(" (") + idMes +
           (cerrando ? QStringLiteral(") lo está cerrando \"Cerrar Año\" (espere a que termine) ") : QStringLiteral(") ya esta cerrado ")) +
           motivo + u'.';
}

bool TsrADO::DetieneMesCerrado(const QString& expresionMes, const QString& accion, const QString& motivo,
                               const QString& queHacer, const QList<ado::ParamValue>& valores) {
    const QString texto = MesCerrado(expresionMes, accion, motivo, valores);
    // True means that the user has already been told and the caller must stop; false means go on,
    // with nothing shown.
    if (texto.isEmpty()) return false;
    Ask::msgBox(texto + QStringLiteral("\r\n") + queHacer, vbExclamation, QStringLiteral("Mes cerrado"));
    return true;
}

QString TsrADO::CaminoMesAbierto() {
    auto rs = OpenRS(QStringLiteral("SELECT COUNT(*) AS n FROM meses WHERE Estado = 'A'"));
    // A failed query counts as if some month were open, so the user is not told that the whole
    // year is closed without evidence.
    const bool hayAbierto = !rs || rs->isEOF() || (*rs)[0].Value().cLng() > 0;
    return hayAbierto ? QStringLiteral("Para registrarlos, cambie la fecha de la sesión (menú Sistema > Cambiar Fecha "
                                       "Temporal) a un mes abierto.")
                      : QStringLiteral("Todos los meses de este año están cerrados: para registrar documentos del año "
                                       "siguiente, cierre la sesión e ingrese con una fecha de ese año.");
}

// --- scripts ------------------------------------------------------------------------------------

QString TsrADO::ExecuteScript(const QString& FileName, QString& StrScript, bool& FinalizadoOk, bool TodoOnada,
                              const QString& AddScript, bool pasoApaso, bool Desglosar, ado::RecordsetPtr RsScript,
                              const QString& TablaTemporal) {
    // This form is for callers that do not need the runner's result text, which is dropped here.
    QString resultado;
    return ExecuteScript(FileName, StrScript, FinalizadoOk, TodoOnada, AddScript, pasoApaso, Desglosar, RsScript,
                         TablaTemporal, resultado);
}

QString TsrADO::ExecuteScript(const QString& FileName, QString& StrScript, bool& FinalizadoOk, bool TodoOnada,
                              const QString& AddScript, bool pasoApaso, bool Desglosar, ado::RecordsetPtr,
                              const QString& TablaTemporal, QString& Resultado) {
    // The options only carry the parameters over; the runner reaches the database through the
    // adapter below, so each statement passes through ExecuteSQL with its handling of errors and
    // lost connections.
    OpcionesScript op;
    op.FileName = FileName;
    op.TodoOnada = TodoOnada;
    op.AddScript = AddScript;
    op.pasoApaso = pasoApaso;
    op.Desglosar = Desglosar;
    op.TablaTemporal = TablaTemporal;
    ConexionScriptADO cn(*this);
    return EjecutorScript(cn).Ejecutar(op, StrScript, FinalizadoOk, Resultado);
}

// --- log ----------------------------------------------------------------------------------------

void TsrADO::setLOGX(TsrLog* log) {
    // A null pointer detaches the log. The object given is not deleted by this class's destructor,
    // so it has to stay alive while it is set.
    log_ = log;
    if (log_) log_->RegistrarLog(QStringLiteral("Prueba..."));
}

}  // namespace telvar::dbaccess
