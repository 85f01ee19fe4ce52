#include "TsrBackUP.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AdoError.h"
#include "Cp1252.h"
#include "ExecuteUtf8.h"
#include "LargeBlocks.h"
#include "LecturaParalela.h"
#include "RowFile.h"
#include "SavedRows.h"
#include "Ask.h"
#include "TextoArchivo.h"
#include "TransactionGuard.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "TsrSistemaArchivos.h"
#include "ScriptSql.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"

namespace telvar::dbaccess {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSep = QStringLiteral("¬");

QString Linea100() { return QStringLiteral("# ") + QString(100, u'-'); }

// A text for one line of the script: line ends and other control characters shown as "?".
QString UnaLinea(QString t) { return ado::sqlCommentText(std::move(t)); }

// A name inside a comment line: back-quoted, and on that one line.
QString NombreComentario(const QString& nombre) { return ado::sqlIdentifier(UnaLinea(nombre)); }

bool SinCodificar(char16_t u) {
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFEFF) return false;
    return !QStringView(u"/\\:*?\"<>|%").contains(QChar(u));
}

// A statement worth sending: more than a lone ";".
bool EsSentencia(const QString& s) {
    QString t = s.trimmed();
    if (t.endsWith(u';')) t.chop(1);
    return !t.trimmed().isEmpty();
}

QString PrimerError(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ado::AdoError*>(&e); a && !a->errors().isEmpty())
        return a->errors().first().description;
    if (const auto* v = dynamic_cast<const telvar::VbError*>(&e)) return v->description();
    return QString::fromUtf8(e.what());
}

QString Clave(const QString& clave) { return clave.leftJustified(17, u' ') + QStringLiteral("= "); }

// The statement that lists the objects of one kind of a backup.
QString ListaDe(const QString& tipo, const QString& db) {
    if (tipo == QStringLiteral("TABLE"))
        return QStringLiteral("SHOW TABLE STATUS FROM ") + TsrADO::Nombre(db) + QStringLiteral(" WHERE Engine IN ('InnoDB', 'MyISAM');");
    if (tipo == QStringLiteral("TABLETEMP") || tipo == QStringLiteral("VIEW"))
        return QStringLiteral("SHOW TABLE STATUS FROM ") + TsrADO::Nombre(db) + QStringLiteral(" WHERE ISNULL(Engine);");
    if (tipo == QStringLiteral("FUNCTION") || tipo == QStringLiteral("PROCEDURE"))
        return QStringLiteral("SELECT * FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") + TsrADO::Literal(db) +
               QStringLiteral(" AND ROUTINE_TYPE = '") + tipo + QStringLiteral("';");
    return QStringLiteral("SHOW TRIGGERS;");
}

// Whether a column of SHOW COLUMNS's `tipo` takes a loaded line's field of `k` as it takes the
// INSERT's literal. Texts, dates and times are quoted literals there, which the server stores as
// it stores a line's field, whatever the column; numbers and bytes (bare numbers, 0x literals)
// only in columns of their own family: a number into a text or BIT column, or bytes into a
// number, would be stored otherwise, and their tables keep the INSERTs.
bool Encaja(ado::SavedRows::Kind k, const QString& tipo) {
    using K = ado::SavedRows::Kind;
    static const QSet<QString> numeros{QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint"),
                                       QStringLiteral("int"),     QStringLiteral("bigint"),   QStringLiteral("decimal"),
                                       QStringLiteral("float"),   QStringLiteral("double")};
    static const QSet<QString> bytes{QStringLiteral("binary"), QStringLiteral("varbinary"), QStringLiteral("tinyblob"),
                                     QStringLiteral("blob"),   QStringLiteral("mediumblob"), QStringLiteral("longblob")};
    qsizetype n = 0;
    while (n < tipo.size() && tipo[n].isLetter()) ++n;
    const QString base = tipo.left(n).toLower();
    switch (k) {
    case K::Number: return numeros.contains(base);
    case K::Bytes: return bytes.contains(base);
    case K::Text:
    case K::Date:
    case K::Time: return true;
    }
    return false;
}

// The rows of one saved recordset file on their way into a table, as multi-row INSERTs or as
// lines of a work file for LOAD DATA. The file is opened by the first rows asked for and closed
// after its last row.
class FilasPorCargar {
public:
    FilasPorCargar(QString tabla, QString archivo, QString trabajo = QString())
        : tabla_(std::move(tabla)), archivo_(std::move(archivo)), trabajo_(std::move(trabajo)) {}

    // The next multi-row INSERT of about 256 KB, in UTF-8; empty once every row was given.
    // Values are written straight from the file's columns: exact to the micro-second, no Variant
    // on the way. A damaged file throws, and the rows after the damage are handed out to none.
    bool Siguiente(QByteArray& sql) {
        constexpr int kTope = 1 << 18;  // every loading connection holds a few copies of one
        sql.resize(0);  // keeps the buffer for the next statement
        if (fin_) return false;
        try {
            Abrir();
            if (sql.capacity() < kTope + 65536) sql.reserve(kTope + 65536);
            while (!filas_->atEnd() && sql.size() < kTope) {
                if (sql.isEmpty()) sql += cabeza_;
                else sql += ',';
                filas_->appendNext(sql);
            }
            if (filas_->atEnd()) Cerrar();
        } catch (...) {
            Cerrar();
            throw;
        }
        return !sql.isEmpty();
    }

    // The LOAD DATA statement that loads the lines of the work pipe into the table, on `cn`'s
    // database; empty when there is no work pipe or a field of the rows does not fit its column
    // (see Encaja).
    QString SentenciaLineas(ado::Connection& cn) {
        if (trabajo_.isEmpty()) return QString();
        Abrir();
        QHash<QString, QString> tipos;
        auto rs = cn.Execute(QStringLiteral("SHOW COLUMNS FROM ") + ado::sqlIdentifier(tabla_));
        for (; rs && !rs->isEOF(); rs->MoveNext()) tipos.insert((*rs)[0].Value().toText().toLower(), (*rs)[1].Value().toText());
        const QStringList campos = filas_->fieldNames();
        const auto clases = filas_->fieldKinds();
        QString lista, hex;
        for (int c = 0; c < campos.size(); ++c) {
            const auto t = tipos.constFind(campos[c].toLower());
            if (t == tipos.cend() || !Encaja(clases[c], t.value())) return QString();
            if (c) lista += u',';
            if (clases[c] != ado::SavedRows::Kind::Bytes) {
                lista += ado::sqlIdentifier(campos[c]);
                continue;
            }
            const QString v = QStringLiteral("@c") + QString::number(c);
            lista += v;
            hex += (hex.isEmpty() ? QStringLiteral(" SET ") : QStringLiteral(",")) + ado::sqlIdentifier(campos[c]) +
                   QStringLiteral("=UNHEX(") + v + u')';
        }
        return QStringLiteral("LOAD DATA LOCAL INFILE ") + ado::sqlLiteral(trabajo_) + QStringLiteral(" INTO TABLE ") +
               ado::sqlIdentifier(tabla_) +
               QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY "
                              "'\\n' (") +
               lista + u')' + hex;
    }

    const QString& Trabajo() const { return trabajo_; }

    // The work pipe the lines go through; false when it cannot be made.
    bool CrearTuberia() {
        if (trabajo_.isEmpty()) return false;
        const QByteArray ruta = QFile::encodeName(trabajo_);
        ::unlink(ruta.constData());
        return ::mkfifo(ruta.constData(), 0600) == 0;
    }

    // Writes every row as a line into the work pipe once the statement's reader opens it, and
    // returns how many; -1 when the reader went away before the last line, when `parar` was set,
    // or when no reader came before `dejar`. A damaged file throws as Siguiente does.
    qint64 EscribirLineas(const std::atomic<bool>& parar, const std::atomic<bool>& dejar) {
        // A pipe's own size: a larger block only waits longer in write.
        constexpr std::size_t kBloque = 1 << 16;
        // A reader that goes away is told by EPIPE on this thread, never by a signal to the process.
        sigset_t tubo;
        sigemptyset(&tubo);
        sigaddset(&tubo, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &tubo, nullptr);
        // Opened without waiting: a statement the server refuses never opens the pipe, and then
        // the loader says so by `dejar`.
        const QByteArray ruta = QFile::encodeName(trabajo_);
        int fd = -1;
        while ((fd = ::open(ruta.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
            if (dejar) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        qint64 filas = 0;
        bool entero = true;
        std::string bloque;
        bloque.reserve(kBloque + 65536);
        try {
            Abrir();
            while (entero && !filas_->atEnd()) {
                if (parar) {
                    entero = false;
                    break;
                }
                bloque.clear();
                while (!filas_->atEnd() && bloque.size() < kBloque) {
                    filas_->appendNextLine(bloque);
                    ++filas;
                }
                for (std::size_t hecho = 0; entero && hecho < bloque.size();) {
                    const ssize_t w = ::write(fd, bloque.data() + hecho, bloque.size() - hecho);
                    if (w > 0) hecho += std::size_t(w);
                    else if (w < 0 && errno != EINTR) entero = false;
                }
            }
            if (filas_->atEnd()) Cerrar();
        } catch (...) {
            ::close(fd);
            Cerrar();
            throw;
        }
        ::close(fd);
        return entero ? filas : -1;
    }

    // From the first row again, for the INSERTs after the lines were given up.
    void Reiniciar() {
        filas_.reset();
        fin_ = false;
    }

    void QuitarTrabajo() {
        if (!trabajo_.isEmpty()) QFile::remove(trabajo_);
    }

private:
    void Abrir() {
        if (filas_) return;
        filas_ = std::make_unique<ado::SavedRows>(archivo_);
        QString cabeza = QStringLiteral("INSERT INTO ") + ado::sqlIdentifier(tabla_) + QStringLiteral(" (");
        const QStringList campos = filas_->fieldNames();
        for (int c = 0; c < campos.size(); ++c) {
            if (c) cabeza += u',';
            cabeza += ado::sqlIdentifier(campos[c]);
        }
        cabeza_ = (cabeza + QStringLiteral(") VALUES ")).toUtf8();
    }

    void Cerrar() {
        fin_ = true;
        filas_.reset();
    }

    const QString tabla_, archivo_, trabajo_;
    std::unique_ptr<ado::SavedRows> filas_;
    QByteArray cabeza_;
    bool fin_ = false;
};

// Syncs files to the disk on threads of its own, so that whoever wrote one goes on at once;
// Terminar waits for the last, then syncs their folder. Several syncs at once share the file
// system's journal commits, where one after another each waits for its own.
class Sincronizador {
public:
    explicit Sincronizador(QString carpeta) : carpeta_(std::move(carpeta)) {
        for (int h = 0; h < kConexionesFilas; ++h) hilos_.emplace_back([this] { Correr(); });
    }
    ~Sincronizador() { Terminar(); }
    void Agregar(int clave, const QString& ruta) {
        {
            std::lock_guard l(m_);
            cola_.push_back({clave, QFile::encodeName(ruta)});
        }
        cv_.notify_one();
    }
    // The keys of the files that could not be synced.
    std::vector<int> Terminar() {
        {
            std::lock_guard l(m_);
            fin_ = true;
        }
        cv_.notify_all();
        if (!hilos_.empty()) {
            for (auto& h : hilos_) h.join();
            hilos_.clear();
            const int d = ::open(QFile::encodeName(carpeta_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (d >= 0) {
                ::fsync(d);
                ::close(d);
            }
        }
        return fallidos_;
    }

private:
    void Correr() {
        for (;;) {
            std::pair<int, QByteArray> a;
            {
                std::unique_lock l(m_);
                cv_.wait(l, [&] { return fin_ || !cola_.empty(); });
                if (cola_.empty()) return;
                a = std::move(cola_.front());
                cola_.pop_front();
            }
            const int fd = ::open(a.second.constData(), O_RDONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
            if (fd >= 0) ::close(fd);
            if (!ok) {
                std::lock_guard l(m_);
                fallidos_.push_back(a.first);
            }
        }
    }
    const QString carpeta_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::pair<int, QByteArray>> cola_;
    bool fin_ = false;
    std::vector<int> fallidos_;
    std::vector<std::thread> hilos_;
};

// Loads the rows as lines in one LOAD DATA through a pipe, in one transaction: the server reads
// such lines for about two thirds of the CPU that multi-row INSERTs of the same rows cost it, and
// only the first statement into an empty table takes its bulk path (a table sent as five
// statements cost the server a third more). The lines are written while the server reads them.
// With LOCAL the server turns a refused value or key into a warning and goes on, so any warning
// or missing row gives the lines up: false, with nothing of them left in the table.
bool CargarLineas(const ado::ConnectionPtr& cn, FilasPorCargar& filas, const std::atomic<bool>& parar) {
    try {
        const QString sentencia = filas.SentenciaLineas(*cn);
        if (sentencia.isEmpty() || !filas.CrearTuberia()) return false;
        ado::TransactionGuard tx(cn);
        // The connection reads no file of this workstation but the pipe named here.
        struct Permiso {
            ado::Connection& cn;
            ~Permiso() { cn.allowLocalFile(QString()); }
        } permiso{*cn};
        cn->allowLocalFile(filas.Trabajo());
        std::atomic<bool> dejar{false};
        // Waited for before the guard rolls back, whatever happens to the statement.
        auto escritas = std::async(std::launch::async, [&] { return filas.EscribirLineas(parar, dejar); });
        {
            // Set before the writer is waited for: it never waits for a reader that will not come.
            struct Dejar {
                std::atomic<bool>& d;
                ~Dejar() { d = true; }
            } alto{dejar};
            long long cargadas = 0;
            cn->Execute(sentencia, &cargadas, ado::adExecuteNoRecords);
            alto.d = true;
            const qint64 n = escritas.get();
            if (n < 0 || cargadas != n) return false;
        }
        auto avisos = cn->Execute(QStringLiteral("SHOW COUNT(*) WARNINGS"));
        if (!avisos || avisos->isEOF() || (*avisos)[0].Value().cLng() != 0) return false;
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Loads the rows of `filas` on one connection (in its current database) in one transaction,
// until they run out or `parar` is set: as lines when the table takes them exactly, else (and
// after lines given up) as multi-row INSERTs, whose errors are the ones reported.
bool CargarParte(const ado::ConnectionPtr& cn, FilasPorCargar& filas, const std::atomic<bool>& parar, QString* error) {
    std::optional<QString> modo;  // the session's own, back after the load
    const auto volver = qScopeGuard([&] {
        try {
            if (modo) cn->Execute(QStringLiteral("SET SQL_MODE = ") + ado::sqlLiteral(*modo));
        } catch (const std::exception&) {
            // A lost connection: no session left to put back.
        }
    });
    try {
        if (auto m = cn->Execute(QStringLiteral("SELECT @@SQL_MODE")); m && !m->isEOF()) modo = (*m)[0].Value().toText();
        // A key of 0 is stored as 0, never as the next number.
        cn->Execute(QStringLiteral("SET UNIQUE_CHECKS=0, FOREIGN_KEY_CHECKS=0, "
                                   "SQL_MODE = CONCAT_WS(',', NULLIF(@@SQL_MODE, ''), 'NO_AUTO_VALUE_ON_ZERO');"));
        const bool lineas = CargarLineas(cn, filas, parar);
        filas.QuitarTrabajo();
        if (!lineas) {
            filas.Reiniciar();
            ado::TransactionGuard tx(cn);
            QByteArray sql;
            while (!parar && filas.Siguiente(sql)) ado::executeUtf8(*cn, sql);
            tx.commit();
        }
        cn->Execute(QStringLiteral("SET UNIQUE_CHECKS=1;"));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = PrimerError(e);
        return false;
    }
}

// Loads the rows of a saved recordset file into a table of the connection's current database
// in one transaction, reading the file as it goes.
bool CargarFilas(const ado::ConnectionPtr& cn, const QString& tabla, const QString& archivo, QString* error) {
    QTemporaryDir trabajo;
    FilasPorCargar filas(tabla, archivo, trabajo.isValid() ? trabajo.filePath(QStringLiteral("filas")) : QString());
    const std::atomic<bool> nunca{false};
    return CargarParte(cn, filas, nunca, error);
}

}  // namespace

TsrBackUP::TsrBackUP(QObject* parent) : QObject(parent) {}
TsrBackUP::~TsrBackUP() {
    EsperarDefiniciones();
    CerrarDatos();
    delete log_;
}

TsrADO* TsrBackUP::Datos() {
    if (!ED) return nullptr;
    // Tried once per backup or restore: a server that refuses a second connection is not asked
    // again for every table.
    if (!datos_ && !sinGemela_) {
        auto d = std::make_unique<TsrADO>();
        if (ED->AbrirGemela(*d, false)) {
            // A large table is read in one statement: the session's statement timeout would cut it.
            d->CN()->setCommandTimeout(0);
            datos_ = std::move(d);
        } else {
            sinGemela_ = true;
        }
    }
    return datos_ ? datos_.get() : ED;
}

void TsrBackUP::CerrarDatos() {
    EsperarDefiniciones();
    adelantadas_.reset();
    creadoras_ = Juego();
    cargadoras_ = Juego();
    if (datos_) datos_->CerrarCN();
    datos_.reset();
    sinGemela_ = false;
}

void TsrBackUP::setCN(ado::ConnectionPtr cn) {
    acn_ = std::move(cn);
    ConexionOK = acn_ != nullptr;
}

QString TsrBackUP::Carpeta() const {
    QString r = rutaBackUPs_;
    r.replace(u'\\', u'/');
    if (!r.isEmpty() && !r.endsWith(u'/')) r += u'/';
    return r + nombreBK_;
}

void TsrBackUP::setRutaBackUPs(const QString& StrRuta) {
    rutaBackUPs_.clear();
    QString ruta = StrRuta;
    ruta.replace(u'\\', u'/');
    if (!telvar::TsrSistemaArchivos::ExisteRuta(ruta, 32) && !telvar::TsrSistemaArchivos::CrearRuta(ruta)) {
        telvar::Ask::msgBox(QStringLiteral("No se pudo crear el Directorio: ") + StrRuta);
        return;
    }
    rutaBackUPs_ = ruta;
}

void TsrBackUP::setNombreBK(const QString& StrNombreBK) {
    QString r = rutaBackUPs_;
    if (!r.isEmpty() && !r.endsWith(u'/')) r += u'/';
    const QString carpeta = r + StrNombreBK;
    if (telvar::TsrSistemaArchivos::ExisteRuta(carpeta, 16) || telvar::TsrSistemaArchivos::CrearRuta(carpeta)) {
        nombreBK_ = StrNombreBK;
    } else {
        telvar::Ask::msgBox(QStringLiteral("No se pudo crear el Directorio: ") + carpeta);
        nombreBK_.clear();
    }
}

void TsrBackUP::Enviar(const QString& msg) {
    QString m = msg;
    emit MsgStatus(m);
}

void TsrBackUP::Escribir(const QString& texto) {
    if (log_) log_->RegistrarLog(texto);
}

void TsrBackUP::Encabezado(const QString& tipo) {
    Escribir(QString());
    Escribir(Linea100());
    Escribir(QStringLiteral("#  DEFINICION DE ") + tipo);
    Escribir(Linea100());
    Escribir(QString());
}

void TsrBackUP::FalloObjeto(const QString& nombre, const QString& causa) {
    // Every object or row file that could not be written is recorded with why, never passed over.
    fallidos_ << (causa.isEmpty() ? nombre : nombre + QStringLiteral(" (") + causa + u')');
    if (CodigoError.isEmpty() || CodigoError == QStringLiteral("BK30")) {
        CodigoError = QStringLiteral("BK30");
        DescripcionError = QStringLiteral("No se pudo respaldar: ") + fallidos_.join(QStringLiteral(", "));
    }
}

bool TsrBackUP::GuardarRS(ado::Recordset& rs, const QString& ruta) {
    try {
        if (QFileInfo::exists(ruta)) QFile::remove(ruta);
        rs.Save(ruta, FormatoXML ? ado::adPersistXML : ado::adPersistADTG);
        escritos_ << ruta;
        return true;
    } catch (const std::exception&) {
        if (TsrGeneral::ModoDepuracion()) throw;
        return false;
    }
}

void TsrBackUP::dbBackup(bool, bool IncluyeDatos, bool IncluyeTablas, bool IncluyeVistas, bool IncluyeProcedimientos,
                         bool IncluyeFunciones, bool IncluyeTriggers) {
    telvar::keepLargeBlocks();
    escritos_.clear();
    fallidos_.clear();
    delete log_;
    log_ = new TsrLog;
    const QString script = Carpeta() + QStringLiteral("/script.sql");
    log_->IniciarLog(script);
    if (log_->Abierto()) escritos_ << script;
    else {
        CodigoError = QStringLiteral("BK30");
        DescripcionError = QStringLiteral("No se pudo escribir ") + script;
        return;
    }
    const QDateTime ahora = QDateTime::currentDateTime();
    Escribir(QStringLiteral("[CONFIG]"));
    Escribir(Clave(QStringLiteral("MySQL Version")) + UnaLinea(ED ? ED->Version : QString()));
    Escribir(Clave(QStringLiteral("VersionEXE")) + QCoreApplication::applicationName() + u' ' +
             QCoreApplication::applicationVersion());
    Escribir(Clave(QStringLiteral("FechaEXE")) + ahora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    Escribir(Clave(QStringLiteral("Servidor")) + UnaLinea(ED ? ED->DireccionIP() : QString()));
    Escribir(Clave(QStringLiteral("NombreBD")) + UnaLinea(ED ? ED->BaseDatosActiva() : QString()));
    Escribir(Clave(QStringLiteral("Empresa")) + UnaLinea(NombreBD));
    Escribir(Clave(QStringLiteral("Usuario")) + UnaLinea((ED ? ED->TsrUsuario() : QString()) + QStringLiteral(" - ") +
                                                          (ED ? ED->UsuarioCN() : QString())));
    Escribir(Clave(QStringLiteral("Computador")) + QSysInfo::machineHostName());
    Escribir(QStringLiteral("[FINSECCION]"));
    Escribir(QString());
    Escribir(QString());
    Escribir(QStringLiteral("[SCRIPT]"));
    Escribir(QStringLiteral("#"));
    Escribir(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;"));
    Escribir(QStringLiteral("#"));
    Escribir(QString());

    struct Etapa {
        bool incluye;
        const char* texto;
        const char* tipo;
        bool datos;
    } etapas[] = {
        {IncluyeTablas, "Respaldando TABLAS", "TABLE", IncluyeDatos},
        {IncluyeVistas, "Respaldando VISTAS Como TABLAS", "TABLETEMP", false},
        {IncluyeFunciones, "Respaldando FUNCIONES", "FUNCTION", false},
        {IncluyeVistas, "Respaldando VISTAS", "VIEW", false},
        {IncluyeProcedimientos, "Respaldando PROCEDIMIENTOS", "PROCEDURE", false},
        {IncluyeTriggers, "Respaldando TRIGGERS", "TRIGGER", false},
    };
    for (const auto& e : etapas) {
        if (!e.incluye) continue;
        Enviar(QStringLiteral("#000") + kSep + QString::fromUtf8(e.texto));
        QString tipo = QString::fromLatin1(e.tipo);
        try {
            BackUpObj(tipo, 0, e.datos);
        } catch (const std::exception& e) {
            if (TsrGeneral::ModoDepuracion()) throw;
            FalloObjeto(tipo, UnaLinea(QString::fromUtf8(e.what())));
        }
        if (CodigoError == QStringLiteral("BK20")) {
            CerrarDatos();
            log_->FinalizarLog(false);
            return;
        }
    }
    Escribir(QString());
    Escribir(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"));
    Escribir(QString());
    Escribir(QStringLiteral("[FINSECCION]"));
    CerrarDatos();
    log_->FinalizarLog(false);
    Enviar(QStringLiteral("Proceso terminado"));
}

// --- one kind of object ---------------------------------------------------------------------------

struct TsrBackUP::TipoObjeto {
    QString tipo;         // TABLE, TABLETEMP, VIEW, FUNCTION, PROCEDURE, TRIGGER
    const char* encabezado;
    const char* prefijo;  // first half of the warning line of one object
    const char* descLista;
    bool esRutina() const { return tipo == QStringLiteral("FUNCTION") || tipo == QStringLiteral("PROCEDURE"); }
    bool esTabla() const {
        return tipo == QStringLiteral("TABLE") || tipo == QStringLiteral("TABLETEMP") || tipo == QStringLiteral("VIEW");
    }
};

bool TsrBackUP::BackUpObj(QString& TipoObj, int, bool IncludeData) {
    TipoObj = TipoObj.trimmed().toUpper();
    static const QStringList tipos = {"TABLE", "TABLETEMP", "VIEW", "FUNCTION", "PROCEDURE", "TRIGGER"};
    if (!tipos.contains(TipoObj) || !ED) return false;
    const QString db = ED->BaseDatosActiva();

    TipoObjeto t{TipoObj, "", "", ""};
    const QString lista = ListaDe(TipoObj, db);
    if (TipoObj == QStringLiteral("TABLE")) {
        t = {TipoObj, "TABLAS", "# No se pudo obtener la estructura de la Tabla: ", "No se pudo obtener informacion de Tablas"};
    } else if (TipoObj == QStringLiteral("TABLETEMP")) {
        t = {TipoObj, "TABLAS TEMPORALES", "# No se pudo obtener la estructura de la Vista: ",
             "No se pudo obtener informacion de vistas para Crear tablas temporales"};
    } else if (TipoObj == QStringLiteral("VIEW")) {
        t = {TipoObj, "VISTAS", "# No se pudo obtener la estructura de la Vista: ", "No se pudo obtener informacion de Vistas"};
    } else if (t.esRutina()) {
        t = {TipoObj, TipoObj == QStringLiteral("FUNCTION") ? "FUNCIONES" : "PROCEDIMIENTOS",
             "# No se pudo obtener la estructura de la Funcion: ", "No se pudo obtener informacion de Procedimientos"};
    } else {
        t = {TipoObj, "TRIGGERS", "", "No se pudo obtener informacion de Triggers"};
    }
    Encabezado(QString::fromUtf8(t.encabezado));
    ado::RecordsetPtr rs = ListaObjetos(t, lista);
    if (!rs) return false;
    const long long n = rs->RecordCount();
    if (n <= 0) return true;
    Enviar(QStringLiteral("#001") + kSep + QString::number(n));
    if (TipoObj == QStringLiteral("TABLE")) {
        const QString ext = Extension();
        if (!GuardarRS(*rs, Carpeta() + QStringLiteral("/001IndexTableBackUP") + ext))
            FalloObjeto(QStringLiteral("001IndexTableBackUP") + ext, QStringLiteral("no se pudo escribir el archivo"));
        Escribir(QStringLiteral("#FILE = IndexBackUPRS") + ext);
        rs->MoveFirst();
    }
    // The rows of every table first, all from one moment; their progress is the tables'. The
    // definitions are read meanwhile.
    const bool conFilas = TipoObj == QStringLiteral("TABLE") && IncludeData;
    if (conFilas) {
        QStringList tablas;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) tablas << NombreObjeto(*rs, t);
        AdelantarDefiniciones(tablas);
        RespaldarFilas(*rs);
        EsperarDefiniciones();
        rs->MoveFirst();
    }
    long long k = 1;
    for (; !rs->isEOF(); rs->MoveNext(), ++k) {
        if (t.esTabla()) AtenderEventos();
        const QString nombre = NombreObjeto(*rs, t);
        if (!conFilas) Enviar(QStringLiteral("#002") + kSep + QString::number(k) + kSep + nombre);
        Resultado r = Resultado::Escrito;
        if (TipoObj == QStringLiteral("TABLE")) r = EscribirTabla(t, nombre, IncludeData);
        else if (TipoObj == QStringLiteral("TABLETEMP")) r = EscribirTablaTemporal(t, nombre);
        else if (TipoObj == QStringLiteral("VIEW")) r = EscribirVista(t, nombre);
        else if (t.esRutina()) r = EscribirRutina(t, nombre);
        else EscribirTrigger(*rs, nombre);
        if (r == Resultado::Perdida) return false;
    }
    rs->Close();
    filas_.clear();
    return true;
}

ado::RecordsetPtr TsrBackUP::ListaObjetos(const TipoObjeto& t, const QString& lista) {
    ado::RecordsetPtr rs = Definicion(lista, t.tipo == QStringLiteral("TRIGGER"));
    if (rs && rs->State() == ado::adStateOpen) return rs;
    FalloLista(t, lista);
    // A connection lost and not restored ends the whole backup: each kind after would ask again.
    if (ED->LastErrorNumber() == 180) Perdida(QString::fromUtf8(t.prefijo), QString());
    return nullptr;
}

struct TsrBackUP::Adelantadas {
    TsrADO ed;
    std::thread hilo;
    QHash<QString, ado::RecordsetPtr> leidas;  // written by the thread until it is joined
};

void TsrBackUP::AdelantarDefiniciones(const QStringList& tablas) {
    EsperarDefiniciones();
    auto a = std::make_unique<Adelantadas>();
    if (!ED->AbrirGemela(a->ed, false)) return;
    const QString db = ED->BaseDatosActiva();
    Adelantadas* p = a.get();
    // The connection's own statements only: a failure leaves the statement to ED, which
    // reports it as it always did.
    p->hilo = std::thread([p, tablas, db] {
        const ado::ConnectionPtr cn = p->ed.CN();
        auto leer = [&](const QString& sql) -> ado::RecordsetPtr {
            try {
                auto rs = cn->Execute(sql);
                if (rs) p->leidas.insert(sql, rs);
                return rs;
            } catch (const std::exception&) {
                return nullptr;
            }
        };
        auto nombres = [&](const QString& sql, const char* campo, bool minusculas) {
            QStringList r;
            const auto rs = leer(sql);
            for (; rs && !rs->isEOF(); rs->MoveNext())
                r << (minusculas ? (*rs)[campo].Value().toText().toLower() : (*rs)[campo].Value().toText());
            if (rs) rs->MoveFirst();
            return r;
        };
        for (const QString& t : tablas) leer(QStringLiteral("SHOW CREATE TABLE ") + TsrADO::Nombre(t));
        for (const QString& v : nombres(ListaDe(QStringLiteral("VIEW"), db), "Name", false)) {
            leer(QStringLiteral("DESCRIBE ") + TsrADO::Nombre(v));
            leer(QStringLiteral("SHOW CREATE VIEW ") + TsrADO::Nombre(v));
        }
        for (const char* tipo : {"FUNCTION", "PROCEDURE"})
            for (const QString& r : nombres(ListaDe(QString::fromLatin1(tipo), db), "ROUTINE_NAME", true))
                leer(QStringLiteral("SHOW CREATE ") + QString::fromLatin1(tipo) + u' ' + TsrADO::Nombre(r));
        leer(ListaDe(QStringLiteral("TRIGGER"), db));
    });
    adelantadas_ = std::move(a);
}

void TsrBackUP::EsperarDefiniciones() {
    if (adelantadas_ && adelantadas_->hilo.joinable()) {
        adelantadas_->hilo.join();
        try {
            adelantadas_->ed.CerrarCN();
        } catch (const std::exception&) {
        }
    }
}

ado::RecordsetPtr TsrBackUP::Definicion(const QString& sql, bool ejecutar) {
    if (adelantadas_ && !adelantadas_->hilo.joinable())
        if (auto rs = adelantadas_->leidas.take(sql)) return rs;
    return ejecutar ? ED->ExecuteRS(sql) : ED->OpenRS(sql);
}

void TsrBackUP::FalloLista(const TipoObjeto& t, const QString& lista) {
    Escribir(QStringLiteral("#"));
    if (t.tipo == QStringLiteral("TRIGGER")) Escribir(QStringLiteral("# NO SE PUDO OBTENER INFORMACIONDE TRIGGERS"));
    else if (t.esRutina()) Escribir(QStringLiteral("# No se pudo obtener informacion del Objetos"));
    else Escribir(QStringLiteral("# No se pudo obtener informacion de Objetos"));
    Escribir(QStringLiteral("#") + UnaLinea(lista));
    if (t.tipo == QStringLiteral("TABLE")) Escribir(QStringLiteral("#BackUp Finalizado con errores"));
    Escribir(QStringLiteral("#"));
    Escribir(QString());
    CodigoError = QStringLiteral("BK10");
    DescripcionError = QString::fromUtf8(t.descLista);
}

QString TsrBackUP::NombreObjeto(ado::Recordset& rs, const TipoObjeto& t) {
    if (t.esRutina()) return rs["ROUTINE_NAME"].Value().toText().toLower();
    if (t.tipo == QStringLiteral("TRIGGER")) return rs["Trigger"].Value().toText().toLower();
    return rs["Name"].Value().toText();
}

// The connection was lost and not restored: write the failure and stop the whole backup.
TsrBackUP::Resultado TsrBackUP::Perdida(const QString& pre, const QString& nombre, const QString& causa) {
    Escribir(QStringLiteral("#100 - ADVERTENCIA"));
    Escribir(pre + NombreComentario(nombre));
    Escribir(QStringLiteral("# BACKUP FINALIZADO CON ERRORES"));
    Escribir(QStringLiteral("#"));
    CodigoError = QStringLiteral("BK20");
    DescripcionError = causa.isEmpty() ? ED->LastErrorDesc() : causa;
    return Resultado::Perdida;
}

// Why a definition could not be read: the server's error when the statement failed.
QString TsrBackUP::CausaLectura(bool fallo) const {
    return fallo && ED ? UnaLinea(ED->LastErrorDesc()) : QStringLiteral("el servidor no la devolvio");
}

TsrBackUP::Resultado TsrBackUP::Advertencia(const QString& pre, const QString& nombre, const QString& causa) {
    Escribir(QStringLiteral("#100 - ADVERTENCIA"));
    Escribir(pre + NombreComentario(nombre));
    Escribir(QStringLiteral("#"));
    FalloObjeto(nombre, causa);
    return Resultado::Advertido;
}

TsrBackUP::Resultado TsrBackUP::EscribirTabla(const TipoObjeto& t, const QString& nombre, bool IncludeData) {
    const QString q = TsrADO::Nombre(nombre);
    auto def = Definicion(QStringLiteral("SHOW CREATE TABLE ") + q);
    if (!def && ED->LastErrorNumber() == 180) return Perdida(QString::fromUtf8(t.prefijo), nombre);
    if (!def || def->RecordCount() == 0) {
        Advertencia(QString::fromUtf8(t.prefijo), nombre, CausaLectura(!def));
    } else {
        Escribir(QString());
        Escribir(QStringLiteral("#"));
        Escribir(QStringLiteral("# Tabla ") + NombreComentario(nombre));
        Escribir(QStringLiteral("#"));
        Escribir(QStringLiteral("DROP TABLE IF EXISTS ") + q + QStringLiteral(";"));
        Escribir(QStringLiteral("#"));
        // The server's text byte for byte: its line ends may sit inside a quoted name.
        Escribir((*def)[1].Value().toText() + QStringLiteral("; "));
        Escribir(QString());
        def->Close();
    }
    return IncludeData ? EscribirDatos(nombre) : Resultado::Escrito;
}

TsrBackUP::Resultado TsrBackUP::EscribirDatos(const QString& nombre) {
    const QString pre = QStringLiteral("# No se pudo acceder a los datos de la Tabla: ");
    const auto f = filas_.constFind(nombre);
    if (f == filas_.cend()) return Advertencia(pre, nombre, QStringLiteral("sus filas no se leyeron"));
    if (f->hecho) {
        const QString ruta = Carpeta() + u'/' + f->archivo;
        escritos_ << ruta;
        Escribir(QStringLiteral("#FILE = ") + f->archivo);
        return Resultado::Escrito;
    }
    if (f->perdida) return Perdida(pre, nombre, f->error);
    return Advertencia(pre, nombre, UnaLinea(f->error));
}

// What each table's rows are read with: generated columns left out (the server computes them
// again), DECIMAL and dates as the server's own text (digits beyond any binary number, zero
// dates and dates such as 2020-00-15 come back as they were). An InnoDB table with a primary
// key of whole numbers or texts is read in pieces along it, so that the driver, which keeps a
// whole result, holds one piece at a time.
std::vector<TsrBackUP::FilasTabla> TsrBackUP::ConsultasDatos(ado::Recordset& lista) {
    const QString db = TsrADO::Literal(ED->BaseDatosActiva());
    // The keys are read on a connection of their own while the columns are read here: both
    // statements open every table of the database.
    TsrADO gemela;
    const bool aparte = ED->AbrirGemela(gemela, false);
    auto leidas = std::async(std::launch::async, [&] {
        QHash<QString, ClavePiezas> r;
        if (aparte) {
            r = ClavesPorPiezas(gemela);
            try {
                gemela.CerrarCN();
            } catch (const std::exception&) {
            }
        }
        return r;
    });
    QHash<QString, QStringList> columnas, llanas;
    QHash<QString, QSet<QString>> generadas;
    if (auto cols = ED->OpenRS(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, IS_GENERATED FROM "
                                              "information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                               db + QStringLiteral(" ORDER BY TABLE_NAME, ORDINAL_POSITION;"));
        cols && cols->State() == ado::adStateOpen) {
        static const QStringList comoTexto = {"decimal", "date", "datetime", "timestamp"};
        for (; !cols->isEOF(); cols->MoveNext()) {
            const QString tabla = (*cols)[0].Value().toText();
            const QString columna = (*cols)[1].Value().toText();
            if ((*cols)[3].Value().toText().compare(QStringLiteral("NEVER"), Qt::CaseInsensitive) != 0) {
                generadas[tabla] << columna.toLower();
                continue;
            }
            const QString c = TsrADO::Nombre(columna);
            if (comoTexto.contains((*cols)[2].Value().toText().toLower()))
                columnas[tabla] << QStringLiteral("CAST(") + c + QStringLiteral(" AS CHAR) AS ") + c;
            else
                columnas[tabla] << c;
            llanas[tabla] << c;
        }
        cols->Close();
    }
    const QHash<QString, ClavePiezas> claves = aparte ? leidas.get() : (leidas.get(), ClavesPorPiezas(*ED));
    std::vector<FilasTabla> r;
    for (lista.MoveFirst(); !lista.isEOF(); lista.MoveNext()) {
        FilasTabla f;
        f.nombre = lista["Name"].Value().toText();
        f.archivo = ArchivoDeTabla(f.nombre) + Extension();
        const QStringList cols = columnas.value(f.nombre);
        f.columnas = cols.isEmpty() ? QStringLiteral("*") : cols.join(u',');
        // A stream reads the columns unconverted: the server's text of them is the conversion's.
        const QString llana = llanas.value(f.nombre).join(u',');
        if (!cols.isEmpty() && llana != f.columnas) f.llanas = llana;
        const ClavePiezas clave = claves.value(f.nombre);
        bool partes = !clave.columnas.isEmpty() && !cols.isEmpty() &&
                      lista["Engine"].Value().toText().compare(QStringLiteral("InnoDB"), Qt::CaseInsensitive) == 0;
        for (const QString& c : clave.columnas)
            if (generadas.value(f.nombre).contains(c.toLower())) partes = false;
        if (partes) {
            f.clave = clave.columnas;
            f.porPieza = FilasPorPieza(lista["Avg_row_length"].Value().toText().toLongLong());
            f.porRangos = true;
            f.claveTexto = !clave.entera;
            f.filas = lista["Rows"].Value().toText().toLongLong();
        }
        r.push_back(std::move(f));
    }
    return r;
}

// The rows of every table into their files, side by side on connections of their own, all from
// one moment (LecturaParalela). A table read in ranges of its key writes one file a range beside
// its own, joined in order into it as the ranges come, beside the reading of the rest: only the
// last ranges' join waits for the end of the reading.
void TsrBackUP::RespaldarFilas(ado::Recordset& lista) {
    filas_.clear();
    std::vector<FilasTabla> tablas = ConsultasDatos(lista);
    std::vector<TablaPorLeer> porLeer;
    for (const auto& f : tablas)
        porLeer.push_back(TablaPorLeer{f.nombre, f.columnas, f.clave, f.porPieza, f.porRangos && !FormatoXML, f.filas, f.llanas,
                                       f.claveTexto});
    const int formato = FormatoXML ? ado::adPersistXML : ado::adPersistADTG;
    auto pieza = [&](const FilasTabla& f, int parte) {
        return Carpeta() + u'/' + f.archivo + QStringLiteral(".%1.parte").arg(parte);
    };
    // The join of one table's ranges: whichever worker finds the next range read appends it, and
    // every range after it already read; the others leave theirs to it.
    struct Union {
        std::mutex m;
        std::vector<char> leidas;
        int siguiente = 0;
        bool uniendo = false;
        std::unique_ptr<ado::RowFileJoin> archivo;
    };
    std::vector<Union> uniones(tablas.size());
    std::mutex m;
    auto unir = [&](const ParteTabla& p) {
        FilasTabla& f = tablas[std::size_t(p.tabla)];
        Union& u = uniones[std::size_t(p.tabla)];
        std::unique_lock l(u.m);
        if (u.leidas.empty()) u.leidas.assign(std::size_t(p.partes), 0);
        u.leidas[std::size_t(p.parte)] = 1;
        if (u.uniendo) return;
        u.uniendo = true;
        while (u.siguiente < p.partes && u.leidas[std::size_t(u.siguiente)]) {
            const int i = u.siguiente++;
            l.unlock();
            QString error;
            try {
                {
                    std::lock_guard e(m);
                    error = f.error;
                }
                if (error.isEmpty()) {
                    const QString ruta = Carpeta() + u'/' + f.archivo;
                    if (!u.archivo) {
                        if (QFileInfo::exists(ruta)) QFile::remove(ruta);
                        u.archivo = std::make_unique<ado::RowFileJoin>(ruta);
                    }
                    u.archivo->append(pieza(f, i));
                    if (i + 1 == p.partes) u.archivo->finish();
                }
            } catch (const std::exception& e) {
                error = PrimerError(e);
            }
            QFile::remove(pieza(f, i));
            {
                std::lock_guard e(m);
                if (f.error.isEmpty()) f.error = error;
                if (i + 1 == p.partes) f.hecho = f.error.isEmpty();
            }
            l.lock();
        }
        u.uniendo = false;
    };
    Sincronizador sincronizar(Carpeta());
    LecturaParalela lectura(*ED, porLeer, kConexionesFilas, FilasPorLector);
    lectura.Leer(
        [&](const ParteTabla& p) {
            if (p.parte == 0)
                Enviar(QStringLiteral("#002") + kSep + QString::number(p.tabla + 1) + kSep + tablas[std::size_t(p.tabla)].nombre);
        },
        [&](const ParteTabla& p, ado::Connection& cn) {
            FilasTabla& f = tablas[std::size_t(p.tabla)];
            const QString ruta = p.partes > 1 ? pieza(f, p.parte) : Carpeta() + u'/' + f.archivo;
            QString error;
            bool perdida = false;
            try {
                if (QFileInfo::exists(ruta)) QFile::remove(ruta);
                const TablaPorLeer& t = porLeer[std::size_t(p.tabla)];
                // A range's file lives until the join: only the joined file waits for the disk. A
                // table's own file takes its name at once and is synced beside the reading.
                ado::ScratchRowFiles borrador;
                if (t.clave.isEmpty()) cn.SaveQuery(p.Consulta(t), ruta, formato, p.Consulta(t, true));
                else cn.SaveQuery(p.PorPiezas(t), ruta, formato);
                if (p.partes <= 1) sincronizar.Agregar(p.tabla, ruta);
            } catch (const ado::AdoError& e) {
                perdida = e.connectionLost();
                error = PrimerError(e);
            } catch (const std::exception& e) {
                error = PrimerError(e);
            }
            {
                std::lock_guard l(m);
                f.partes = p.partes;
                if (f.error.isEmpty()) f.error = error;
                f.perdida = f.perdida || perdida;
                // A lost connection ends the backup: the tables after it are not read.
                if (f.perdida) return false;
            }
            if (p.partes > 1) unir(p);
            return true;
        },
        [&](int k) {
            FilasTabla& f = tablas[std::size_t(k)];
            std::lock_guard l(m);
            f.unida = true;
            if (f.partes <= 1) f.hecho = f.error.isEmpty();
        },
        false);
    for (const int k : sincronizar.Terminar()) {
        FilasTabla& f = tablas[std::size_t(k)];
        if (f.error.isEmpty()) f.error = QStringLiteral("no se pudo guardar en el disco");
        f.hecho = false;
    }
    for (auto& f : tablas) {
        // The ranges of a table whose reading or join stopped midway.
        if (f.partes > 1 && !f.hecho)
            for (int i = 0; i < f.partes; ++i) QFile::remove(pieza(f, i));
        filas_.insert(f.nombre, std::move(f));
    }
}

TsrBackUP::Resultado TsrBackUP::EscribirTablaTemporal(const TipoObjeto& t, const QString& nombre) {
    const QString q = TsrADO::Nombre(nombre);
    auto cols = Definicion(QStringLiteral("DESCRIBE ") + q);
    if (!cols && ED->LastErrorNumber() == 180) return Perdida(QString::fromUtf8(t.prefijo), nombre);
    if (!cols || cols->RecordCount() == 0) return Advertencia(QString::fromUtf8(t.prefijo), nombre, CausaLectura(!cols));
    Escribir(QStringLiteral("DROP TABLE IF EXISTS ") + q + QStringLiteral(";"));
    Escribir(QStringLiteral("DROP VIEW IF EXISTS ") + q + QStringLiteral(";"));
    Escribir(QStringLiteral("CREATE TABLE ") + q + QStringLiteral(" ( "));
    for (long long c = 1; !cols->isEOF(); cols->MoveNext(), ++c) {
        AtenderEventos();
        QString linea = TsrADO::Nombre((*cols)["Field"].Value().toText()) + u' ' + (*cols)["Type"].Value().toText();
        if (c < cols->RecordCount()) linea += QStringLiteral(", ");
        Escribir(linea);
    }
    Escribir(QStringLiteral(") ENGINE=InnoDB;"));
    Escribir(QString());
    cols->Close();
    return Resultado::Escrito;
}

TsrBackUP::Resultado TsrBackUP::EscribirVista(const TipoObjeto& t, const QString& nombre) {
    const QString q = TsrADO::Nombre(nombre);
    auto def = Definicion(QStringLiteral("SHOW CREATE VIEW ") + q);
    if (!def && ED->LastErrorNumber() == 180) return Perdida(QString::fromUtf8(t.prefijo), nombre);
    if (!def || def->RecordCount() == 0) return Advertencia(QString::fromUtf8(t.prefijo), nombre, CausaLectura(!def));
    QString texto = (*def)[1].Value().toText();
    texto.replace(QStringLiteral("ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER"), QStringLiteral(" OR REPLACE "));
    Escribir(QString());
    Escribir(QStringLiteral("#"));
    Escribir(QStringLiteral("DROP TABLE IF EXISTS ") + q + QStringLiteral(";"));
    Escribir(QStringLiteral("DROP VIEW  IF EXISTS ") + q + QStringLiteral(";"));
    Escribir(QStringLiteral("#"));
    Escribir(QStringLiteral("# DEFINICION DE VIEW"));
    Escribir(QStringLiteral("#"));
    Escribir(texto + QStringLiteral(";"));
    Escribir(QStringLiteral("# ") + QString(50, u'-'));
    Escribir(QString());
    def->Close();
    return Resultado::Escrito;
}

TsrBackUP::Resultado TsrBackUP::EscribirRutina(const TipoObjeto& t, const QString& nombre) {
    const QString q = TsrADO::Nombre(nombre);
    auto def = Definicion(QStringLiteral("SHOW CREATE ") + t.tipo + u' ' + q, true);
    if (!def && ED->LastErrorNumber() == 180) return Perdida(QString::fromUtf8(t.prefijo), nombre);
    if (def && def->State() == ado::adStateOpen && def->RecordCount() > 0 && (*def)[2].Value().isNull())
        return Advertencia(QString::fromUtf8(t.prefijo), nombre,
                           QStringLiteral("la cuenta ") + ED->UsuarioCN() + QStringLiteral(" no puede leer su definicion"));
    if (!def || def->State() != ado::adStateOpen || def->RecordCount() == 0)
        return Advertencia(QString::fromUtf8(t.prefijo), nombre, CausaLectura(!def));
    // The server's own CREATE text, whole: it recreates the routine exactly.
    Escribir(QStringLiteral("DROP ") + t.tipo + QStringLiteral(" IF EXISTS ") + q + QStringLiteral(";"));
    Escribir(QStringLiteral("#RUTINA "));
    Escribir((*def)[2].Value().toText());
    Escribir(QStringLiteral("#FINRUTINA"));
    Escribir(QString());
    def->Close();
    return Resultado::Escrito;
}

void TsrBackUP::EscribirTrigger(ado::Recordset& rs, const QString& nombre) {
    Escribir(QStringLiteral("DROP TRIGGER IF EXISTS ") + TsrADO::Nombre(nombre) + QStringLiteral(";"));
    Escribir(QStringLiteral("#RUTINA"));
    Escribir(QStringLiteral("CREATE TRIGGER ") + TsrADO::Nombre(nombre) + u' ' + rs["Timing"].Value().toText() + u' ' +
             rs["Event"].Value().toText() + QStringLiteral(" ON ") + TsrADO::Nombre(rs["Table"].Value().toText()) + u' ');
    Escribir(QStringLiteral("FOR EACH ROW ") + rs["Statement"].Value().toText());
    Escribir(QStringLiteral("#FINRUTINA"));
    Escribir(QString());
}

// --- restore --------------------------------------------------------------------------------------

QString TsrBackUP::ArchivoDeTabla(const QString& tabla) {
    QString r;
    for (qsizetype i = 0; i < tabla.size(); ++i) {
        const QChar c = tabla[i];
        // A dot or blank at either end would make "." and "..", or a name some systems cut.
        const bool extremo = (i == 0 || i == tabla.size() - 1) && (c == u'.' || c == u' ');
        if (!extremo && !c.isSurrogate() && SinCodificar(c.unicode())) {
            r += c;
            continue;
        }
        const qsizetype n = c.isHighSurrogate() && i + 1 < tabla.size() ? 2 : 1;
        for (char b : tabla.mid(i, n).toUtf8()) r += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
        i += n - 1;
    }
    return r;
}

QString TsrBackUP::TablaDeArchivo(const QString& archivo) {
    QByteArray r;
    const QByteArray a = archivo.toUtf8();
    for (qsizetype i = 0; i < a.size(); ++i) {
        bool ok = false;
        const int b = a[i] == '%' && i + 2 < a.size() ? a.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            r += char(b);
            i += 2;
        } else {
            r += a[i];
        }
    }
    return QString::fromUtf8(r);
}

// What a backup script asks of a restore, as its checks read it: each table's row file, every
// statement (routine blocks whole), and the objects the backup could not write.
struct ScriptRespaldo {
    struct Tabla {
        QString nombre;
        QString archivo;
    };
    QList<Tabla> tablas;
    QStringList todas;  // every statement of the script, routine blocks whole, for the checks
    QStringList sinEstructura;
    QStringList sinDatos;
};

namespace {

// The table a "CREATE TABLE" statement creates.
QString TablaCreada(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(s);
    if (!m.hasMatch()) return QString();
    qsizetype i = m.capturedEnd();
    if (i < s.size() && s[i] == u'`') {
        QString n;
        for (++i; i < s.size(); ++i) {
            if (s[i] != u'`') n += s[i];
            else if (i + 1 < s.size() && s[i + 1] == u'`') n += s[++i];
            else return n;
        }
        return QString();
    }
    qsizetype j = i;
    while (j < s.size() && !s[j].isSpace() && s[j] != u'(') ++j;
    return s.mid(i, j - i);
}

// Reads the "[SCRIPT]" section by its statements and top-level comments, never by its lines:
// a quoted name may hold line ends, "#" or ";".
ScriptRespaldo LeerScript(const QString& cuerpo) {
    const QString encabezado = QStringLiteral("#  DEFINICION DE ");
    const QString sinDatos = QStringLiteral("# No se pudo acceder a los datos de la Tabla: ");
    const QString sinEstructura = QStringLiteral("# No se pudo obtener la estructura de la Tabla: ");
    ScriptRespaldo r;
    bool enTablas = false, enRutina = false, conDatos = false;
    qsizetype desde = 0;
    qsizetype inicio = -1;  // where the statement being read begins

    auto sentencia = [&](const QString& texto) {
        if (enRutina || !EsSentencia(texto)) return;
        r.todas << texto;
        if (!enTablas) return;
        const QString nombre = TablaCreada(texto);
        if (!nombre.isEmpty()) r.tablas.append({nombre, QString()});
    };

    ado::SqlLexer lx(cuerpo);
    while (!lx.atEnd()) {
        const ado::SqlToken tok = lx.next();
        if (tok.region == ado::SqlRegion::LineComment || tok.region == ado::SqlRegion::BlockComment) {
            const QString c = cuerpo.mid(tok.start, tok.length).trimmed();
            if (enRutina) {
                if (c == QStringLiteral("#FINRUTINA")) {
                    const QString bloque = cuerpo.mid(desde, tok.start - desde).trimmed();
                    if (!bloque.isEmpty()) r.todas << bloque;
                    enRutina = false;
                    inicio = -1;
                }
            } else if (c == QStringLiteral("#RUTINA")) {
                enRutina = true;
                desde = tok.start + tok.length;
            } else if (c.startsWith(encabezado)) {
                enTablas = c == encabezado + QStringLiteral("TABLAS");
            } else if (enTablas && c.startsWith(QStringLiteral("#FILE = "))) {
                const QString archivo = c.mid(8).trimmed();
                if (archivo.startsWith(QStringLiteral("IndexBackUPRS"))) continue;
                conDatos = true;
                if (!r.tablas.isEmpty() && r.tablas.last().archivo.isEmpty()) r.tablas.last().archivo = archivo;
            } else if (enTablas && c.startsWith(sinDatos)) {
                r.sinDatos << c.mid(sinDatos.size());
            } else if (enTablas && c.startsWith(sinEstructura)) {
                r.sinEstructura << c.mid(sinEstructura.size());
            }
            continue;
        }
        if (tok.region != ado::SqlRegion::Code) {
            if (inicio < 0) inicio = tok.start;
            continue;
        }
        // A statement runs from its first word to its ";" in plain code, comments inside included.
        for (qsizetype i = tok.start; i < tok.start + tok.length; ++i) {
            if (inicio < 0 && !cuerpo[i].isSpace()) inicio = i;
            if (cuerpo[i] == u';' && inicio >= 0) {
                sentencia(cuerpo.mid(inicio, i + 1 - inicio));
                inicio = -1;
            }
        }
    }
    if (inicio >= 0) sentencia(cuerpo.mid(inicio));
    // Rows saved for some tables and not for others: those others could not be written.
    if (conDatos)
        for (const auto& t : r.tablas)
            if (t.archivo.isEmpty() && !r.sinDatos.contains(NombreComentario(t.nombre))) r.sinDatos << NombreComentario(t.nombre);
    return r;
}

// What of the script a restore refuses before touching anything: a text that is not a
// backup's, a row file outside the folder, a statement of another kind than a backup writes
// or naming another database. Empty when nothing.
QString Rechazo(const ScriptRespaldo& s, const QString& config, const QString& carpeta, const ado::SqlBackupScope& alcance,
                bool conDatos) {
    if (config.trimmed().isEmpty() || s.tablas.isEmpty())
        return QStringLiteral("script.sql no es el de un respaldo (sin encabezado o sin tablas)");
    QStringList faltan = s.sinEstructura;
    if (conDatos) faltan << s.sinDatos;
    if (!faltan.isEmpty()) return QStringLiteral("El respaldo está incompleto, no guardó: ") + faltan.join(QStringLiteral(", "));
    for (const auto& t : s.tablas) {
        if (t.archivo.isEmpty()) continue;
        if (const QString por = TsrBackUP::ArchivoNoAdmitido(carpeta, t.archivo); !por.isEmpty())
            return QStringLiteral("El archivo de datos de la Tabla ") + NombreComentario(t.nombre) + QStringLiteral(" (") +
                   UnaLinea(t.archivo) + QStringLiteral(") ") + por;
    }
    for (const QString& sentencia : s.todas)
        if (const QString por = ado::sqlBackupStatementRefusal(sentencia, alcance); !por.isEmpty())
            return QStringLiteral("Sentencia que un respaldo no escribe (") + por + QStringLiteral("): ") +
                   UnaLinea(sentencia.trimmed().left(200));
    return QString();
}

}  // namespace

namespace {

// Statements of a plain script that make or fill tables: they run in the scratch database only.
// The others (session settings, views, routines, triggers) run again in the target once its
// tables are swapped in.
bool DeTablas(const ado::SqlStatementKind& k) {
    static const QSet<QString> datos{QStringLiteral("INSERT"), QStringLiteral("REPLACE"),  QStringLiteral("UPDATE"),
                                     QStringLiteral("DELETE"), QStringLiteral("TRUNCATE"), QStringLiteral("LOAD"),
                                     QStringLiteral("LOCK"),   QStringLiteral("UNLOCK")};
    if (datos.contains(k.verb)) return true;
    return !k.object.isEmpty() && (k.object == QStringLiteral("TABLE") || k.object == QStringLiteral("INDEX") ||
                                   k.object == QStringLiteral("SEQUENCE"));
}

}  // namespace

// A script of rows alone runs in one transaction on the target. One that makes objects (a dump
// of a database, DELIMITER lines included) runs whole in a scratch database first: a failure
// there leaves the target as it was; then its tables take the place of the target's and the
// rest of the script runs again on the target. A script that picks its own database runs where
// it says, and a failure tells how far it went.
void TsrBackUP::dbRestore(const QString& strFileName) {
    if (!acn_) {
        telvar::Ask::msgBox(QStringLiteral("ERROR:91") + kCrLf + QStringLiteral("No hay conexión") + kCrLf,
                            telvar::vbCritical);
        return;
    }
    QString antes;     // the statement that puts the session back
    QString destino;   // the target database
    QString temporal;  // the scratch database while it exists
    QString queda;     // what a failure leaves, told after the server's error
    QStringList faltan;  // objects not made again in the target after the swap
    try {
        const ScriptSql script = ScriptSql::Leer(strFileName);
        const QStringList& sentencias = script.Sentencias();
        const QList<ado::SqlStatementKind>& tipos = script.Tipos();
        const bool estructura = script.HaceObjetos(), eligeBase = script.EligeBase();
        const SesionScript sesion(*acn_);
        destino = sesion.Base();
        antes = sesion.Sentencia();
        auto ejecutar = [&](qsizetype k) { script.Ejecutar(*acn_, k); };
        // Rows of tables the file does not make, with objects beside them (a dump of the rows
        // alone that carries its triggers): the scratch database would have no table to take
        // them, and the target would keep half of them.
        bool creaTablas = false, filas = false;
        for (const ado::SqlStatementKind& k : tipos) {
            creaTablas = creaTablas || (k.verb == QStringLiteral("CREATE") && k.object == QStringLiteral("TABLE"));
            filas = filas || k.verb == QStringLiteral("INSERT") || k.verb == QStringLiteral("REPLACE") ||
                    k.verb == QStringLiteral("LOAD");
        }
        if (estructura && !eligeBase && filas && !creaTablas)
            throw telvar::VbError(0, QStringLiteral("El archivo trae filas de tablas que no crea, junto con otros objetos "
                                                    "(disparadores, rutinas o vistas): restaure un volcado completo de la base "
                                                    "de datos, o uno de solo filas sin esos objetos (mariadb-dump "
                                                    "--no-create-info --skip-triggers)."));

        if (!estructura || eligeBase || destino.isEmpty()) {
            ado::TransactionGuard tx(acn_);
            for (qsizetype k = 0; k < sentencias.size(); ++k) {
                if (script.AyudaDeCarga(k)) continue;
                if (estructura)
                    queda = QStringLiteral("Quedaron hechas las ") + QString::number(k) + QStringLiteral(" sentencias anteriores de ") +
                            QString::number(sentencias.size()) + QStringLiteral("; falló: ") + UnaLinea(sentencias[k].left(200));
                ejecutar(k);
            }
            tx.commit();
        } else {
            const QString qd = ado::sqlIdentifier(destino);
            const QString sufijo = QString::number(QRandomGenerator::global()->generate64(), 16);
            QString juego;
            auto rs = acn_->Execute(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                                                   "information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                                    ado::sqlLiteral(destino));
            if (rs && !rs->isEOF())
                juego = QStringLiteral(" CHARACTER SET ") + (*rs)[0].Value().toText() + QStringLiteral(" COLLATE ") +
                        (*rs)[1].Value().toText();
            queda = QStringLiteral("No se restauró nada: la base de datos ") + qd + QStringLiteral(" quedó como estaba.");
            acn_->Execute(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(QStringLiteral("tvrst_") + sufijo) + juego);
            temporal = QStringLiteral("tvrst_") + sufijo;
            acn_->Execute(QStringLiteral("USE ") + ado::sqlIdentifier(temporal));
            for (qsizetype k = 0; k < sentencias.size(); ++k) ejecutar(k);
            acn_->Execute(antes);

            // A table with triggers cannot change database: the script makes them again.
            QStringList tablas, triggers;
            for (auto t = acn_->Execute(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_TYPE = "
                                                       "'BASE TABLE' AND TABLE_SCHEMA = ") +
                                        ado::sqlLiteral(temporal));
                 t && !t->isEOF(); t->MoveNext())
                tablas << (*t)[0].Value().toText();
            for (auto t = acn_->Execute(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                                       "TRIGGER_SCHEMA = ") +
                                        ado::sqlLiteral(temporal));
                 t && !t->isEOF(); t->MoveNext())
                triggers << (*t)[0].Value().toText();
            for (const QString& t : triggers)
                acn_->Execute(QStringLiteral("DROP TRIGGER ") + ado::sqlIdentifier(temporal) + u'.' + ado::sqlIdentifier(t));
            QString error;
            if (!Intercambiar(acn_, tablas, destino, temporal, QStringLiteral("tvold_") + sufijo, error))
                throw telvar::VbError(0, error);
            acn_->Execute(QStringLiteral("USE ") + qd);
            for (qsizetype k = 0; k < sentencias.size(); ++k) {
                if (DeTablas(tipos[k])) continue;
                try {
                    ejecutar(k);
                } catch (const std::exception& e) {
                    faltan << UnaLinea(sentencias[k].left(200)) + QStringLiteral(": ") + UnaLinea(PrimerError(e));
                }
            }
            if (!faltan.isEmpty()) {
                queda = QStringLiteral("Las tablas y sus datos se restauraron; no se pudo hacer:") + kCrLf +
                        faltan.join(kCrLf);
                throw telvar::VbError(0, faltan.first());
            }
        }
        acn_->Execute(antes);
    } catch (const telvar::VbError& e) {
        QString desc = e.description();
        if (const auto* a = dynamic_cast<const ado::AdoError*>(&e); a && !a->errors().isEmpty())
            desc = a->errors().first().description;
        try {
            if (!antes.isEmpty()) {
                acn_->Execute(QStringLiteral("UNLOCK TABLES"));
                acn_->Execute(antes);
            }
            if (!destino.isEmpty()) acn_->Execute(QStringLiteral("USE ") + ado::sqlIdentifier(destino));
        } catch (const telvar::VbError&) {
            // A lost connection: nothing left to put back.
        }
        telvar::Ask::msgBox(QStringLiteral("ERROR:") + QString::number(e.number()) + kCrLf + desc + kCrLf +
                                (queda.isEmpty() ? QString() : queda + kCrLf),
                            telvar::vbCritical);
    }
    if (!temporal.isEmpty()) {
        try {
            acn_->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(temporal));
        } catch (const telvar::VbError&) {
        }
    }
}

bool TsrBackUP::CargarTabla(const QString& tabla, const QString& archivo, QString* error) {
    // On a loader's connection: only those may send the rows' pipe.
    const std::vector<TsrADO*> eds = Cargadoras(QString(), 1, true);
    if (eds.empty() || !eds.front()->CN()) return false;
    return CargarFilas(eds.front()->CN(), tabla, archivo, error);
}

bool TsrBackUP::CargarTablas(const QString& base, const QList<QPair<QString, QString>>& tablas, std::vector<QString>& errores,
                             const std::function<void(int)>& anunciar, bool pararAlFallar) {
    errores.assign(std::size_t(tablas.size()), QString());
    // The tables are made: the creators' connections and their buffers would only sit beside the
    // loaders'.
    creadoras_ = Juego();
    // The tables load side by side, each on a connection of its own; foreign keys are not
    // checked while loading, so their order does not matter. Only loaders' connections load:
    // without one nothing loads.
    const std::vector<TsrADO*> eds = Cargadoras(base, std::min<int>(kConexionesFilas, int(tablas.size())), true);
    if (eds.empty()) {
        for (auto& e : errores) e = QStringLiteral("No hay conexión");
        return tablas.isEmpty();
    }
    std::vector<ado::ConnectionPtr> cns;
    for (TsrADO* e : eds) cns.push_back(e->CN());
    // Each table loads whole on one connection, in one transaction. The server locks a table
    // that a load without unique and foreign key checks starts empty until that transaction
    // ends: a second connection on the same table would only wait, and fail the restore once
    // the wait passes the server's lock timeout.
    telvar::keepLargeBlocks();
    QTemporaryDir trabajo;
    std::vector<std::unique_ptr<FilasPorCargar>> filas;
    for (const auto& t : tablas)
        filas.push_back(std::make_unique<FilasPorCargar>(
            t.first, t.second, trabajo.isValid() ? trabajo.filePath(QString::number(filas.size())) : QString()));
    std::mutex mErrores;
    std::atomic<bool> parar{false};
    bool ok = true;
    Repartir(cns.size() > 1 ? int(cns.size()) : 0, int(tablas.size()), anunciar, [&](int k, int h) {
        QString err;
        if (CargarParte(cns[std::size_t(h)], *filas[std::size_t(k)], parar, &err)) return !parar;
        if (pararAlFallar) parar = true;
        std::lock_guard l(mErrores);
        ok = false;
        errores[std::size_t(k)] = err;
        return !pararAlFallar;
    });
    return ok;
}

std::vector<TsrADO*> TsrBackUP::Cargadoras(const QString& base, int n, bool cargar) {
    if (!ED) return {};
    // For the creation the rows connection joins them when it is open already; else all are
    // opened together.
    const int propias = cargar ? n : std::max(0, datos_ ? n - 1 : n);
    Juego& j = cargar ? cargadoras_ : creadoras_;
    if (!j.conexiones || j.base != base || j.pedidas < propias) {
        j.conexiones.reset();
        j.conexiones = std::make_unique<Conexiones>(*ED, propias, base, false, cargar);
        j.base = base;
        j.pedidas = propias;
    }
    std::vector<TsrADO*> r;
    for (const auto& p : j.conexiones->propias)
        if (int(r.size()) < propias) r.push_back(p.get());
    if (!cargar && (datos_ || r.empty())) {
        TsrADO* datos = Datos();
        if (datos && datos->CN()) r.push_back(datos);
    }
    return r;
}

bool TsrBackUP::CrearTablas(const QString& base, const QStringList& sentencias, const std::vector<int>& niveles,
                            std::vector<QString>& errores, const std::function<void(int)>& anunciar) {
    errores.assign(std::size_t(sentencias.size()), QString());
    // A level's statements on every connection at once: a CREATE mostly waits for the server's
    // dictionary log, and the waits of several sessions overlap.
    const std::vector<TsrADO*> eds = Cargadoras(base, std::min<int>(kConexionesFilas, int(sentencias.size())));
    if (eds.empty()) {
        for (auto& e : errores) e = QStringLiteral("No hay conexión");
        return sentencias.isEmpty();
    }
    std::vector<int> orden(std::size_t(sentencias.size()));
    for (std::size_t k = 0; k < orden.size(); ++k) orden[k] = int(k);
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return niveles[std::size_t(a)] < niveles[std::size_t(b)]; });
    std::vector<char> sinClaves(eds.size(), 0);
    for (std::size_t desde = 0; desde < orden.size();) {
        std::size_t hasta = desde;
        while (hasta < orden.size() && niveles[std::size_t(orden[hasta])] == niveles[std::size_t(orden[desde])]) ++hasta;
        Repartir(
            eds.size() > 1 ? int(eds.size()) : 0, int(hasta - desde),
            [&](int j) {
                if (anunciar) anunciar(orden[desde + std::size_t(j)]);
            },
            [&](int j, int h) {
                const int k = orden[desde + std::size_t(j)];
                try {
                    const auto& cn = eds[std::size_t(h)]->CN();
                    if (!sinClaves[std::size_t(h)]) {
                        cn->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
                        sinClaves[std::size_t(h)] = 1;
                    }
                    cn->Execute(sentencias[k]);
                } catch (const std::exception& e) {
                    errores[std::size_t(k)] = PrimerError(e);  // each job has an entry of its own
                }
                return true;
            });
        desde = hasta;
    }
    return std::all_of(errores.begin(), errores.end(), [](const QString& e) { return e.isEmpty(); });
}

// The loaded tables take the place of the old ones in one RENAME; the old ones go to a database
// of their own that is dropped afterwards. A table with triggers cannot change database, so the
// old tables' triggers are dropped first and put back when the RENAME fails.
bool TsrBackUP::Intercambiar(const ado::ConnectionPtr& cn, const QStringList& tablas, const QString& destino,
                             const QString& temporal, const QString& vieja, QString& error) {
    const QString qd = ado::sqlIdentifier(destino);
    QStringList triggers;
    bool viejaCreada = false;
    try {
        cn->Execute(QStringLiteral("USE ") + qd);
        QHash<QString, QString> existentes;
        auto rs = cn->Execute(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                                             "TABLE_SCHEMA = ") +
                              ado::sqlLiteral(destino));
        for (; rs && !rs->isEOF(); rs->MoveNext()) existentes.insert((*rs)[0].Value().toText(), (*rs)[1].Value().toText());
        QStringList cambios, mover;
        for (const QString& t : tablas) {
            const auto e = existentes.constFind(t);
            if (e == existentes.cend()) continue;
            if (e.value() == QStringLiteral("VIEW")) cn->Execute(QStringLiteral("DROP VIEW ") + qd + u'.' + ado::sqlIdentifier(t));
            else mover << t;
        }
        for (const QString& m : mover)
            cambios << qd + u'.' + ado::sqlIdentifier(m) + QStringLiteral(" TO ") + ado::sqlIdentifier(vieja) + u'.' +
                           ado::sqlIdentifier(m);
        for (const QString& t : tablas)
            cambios << ado::sqlIdentifier(temporal) + u'.' + ado::sqlIdentifier(t) + QStringLiteral(" TO ") + qd + u'.' +
                           ado::sqlIdentifier(t);
        if (cambios.isEmpty()) return true;
        if (!mover.isEmpty()) {
            auto tr = cn->Execute(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                                 "WHERE TRIGGER_SCHEMA = ") +
                                  ado::sqlLiteral(destino));
            QStringList nombres;
            for (; tr && !tr->isEOF(); tr->MoveNext())
                if (mover.contains((*tr)[1].Value().toText())) nombres << (*tr)[0].Value().toText();
            for (const QString& n : nombres) {
                auto def = cn->Execute(QStringLiteral("SHOW CREATE TRIGGER ") + ado::sqlIdentifier(n));
                if (def && !def->isEOF()) triggers << (*def)[2].Value().toText();
            }
            cn->Execute(QStringLiteral("CREATE DATABASE ") + ado::sqlIdentifier(vieja));
            viejaCreada = true;
            for (const QString& n : nombres) cn->Execute(QStringLiteral("DROP TRIGGER ") + ado::sqlIdentifier(n));
        }
        cn->Execute(QStringLiteral("RENAME TABLE ") + cambios.join(QStringLiteral(", ")));
    } catch (const std::exception& e) {
        error = PrimerError(e);
        try {
            for (const QString& t : triggers) cn->Execute(t);
        } catch (const std::exception&) {
            error += QStringLiteral(" (no se pudieron recrear los triggers de las tablas anteriores)");
        }
        if (viejaCreada) {
            try {
                cn->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + ado::sqlIdentifier(vieja));
            } catch (const std::exception&) {
            }
        }
        return false;
    }
    if (viejaCreada) {
        try {
            cn->Execute(QStringLiteral("DROP DATABASE ") + ado::sqlIdentifier(vieja));
        } catch (const std::exception&) {
        }
    }
    return true;
}

QString TsrBackUP::RechazoCarpeta(const QString& script, const QString& carpeta, const ado::SqlBackupScope& alcance,
                                  bool conDatos) {
    const ScriptRespaldo s = LeerScript(telvar::TsrCadenas::MidSeccion(script, QStringLiteral("SCRIPT")));
    return Rechazo(s, telvar::TsrCadenas::MidSeccion(script, QStringLiteral("CONFIG")), carpeta, alcance, conDatos);
}

QString TsrBackUP::ArchivoNoAdmitido(const QString& carpeta, const QString& nombre) {
    bool simple = !nombre.isEmpty() && nombre != QStringLiteral(".") && nombre != QStringLiteral("..");
    for (const QChar c : nombre)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) simple = false;
    if (!simple) return QStringLiteral("no es un nombre de archivo de la carpeta");
    const QString dentro = QFileInfo(carpeta).canonicalFilePath();
    const QString real = QFileInfo(carpeta + u'/' + nombre).canonicalFilePath();
    if (real.isEmpty()) return QStringLiteral("no existe");
    if (dentro.isEmpty() || !real.startsWith(dentro + u'/')) return QStringLiteral("está fuera de la carpeta");
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("no es un archivo común");
    return QString();
}

}  // namespace telvar::dbaccess
