#include "TsrBackUP.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include "AdoError.h"
#include "SavedRows.h"
#include "Ask.h"
#include "TextoArchivo.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "TsrSistemaArchivos.h"
#include "ValoresSQL.h"

namespace telvar::dbaccess {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSep = QStringLiteral("¬");

QString Linea100() { return QStringLiteral("# ") + QString(100, u'-'); }

// Server texts come with LF line ends; the script's lines end with CR LF.
QString ConCrLf(QString t) {
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\n', kCrLf);
    return t;
}

void AtenderEventos() {
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

QString Clave(const QString& clave) { return clave.leftJustified(17, u' ') + QStringLiteral("= "); }

}  // namespace

TsrBackUP::TsrBackUP(QObject* parent) : QObject(parent) {}
TsrBackUP::~TsrBackUP() {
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

void TsrBackUP::FalloObjeto(const QString& nombre) {
    // Every object or row file that could not be written is recorded, never passed over.
    fallidos_ << nombre;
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
    Escribir(Clave(QStringLiteral("MySQL Version")) + (ED ? ED->Version : QString()));
    Escribir(Clave(QStringLiteral("VersionEXE")) + QCoreApplication::applicationName() + u' ' +
             QCoreApplication::applicationVersion());
    Escribir(Clave(QStringLiteral("FechaEXE")) + ahora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    Escribir(Clave(QStringLiteral("Servidor")) + (ED ? ED->DireccionIP() : QString()));
    Escribir(Clave(QStringLiteral("NombreBD")) + (ED ? ED->BaseDatosActiva() : QString()));
    Escribir(Clave(QStringLiteral("Empresa")) + NombreBD);
    Escribir(Clave(QStringLiteral("Usuario")) + (ED ? ED->TsrUsuario() : QString()) + QStringLiteral(" - ") +
             (ED ? ED->UsuarioCN() : QString()));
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
        } catch (const std::exception&) {
            if (TsrGeneral::ModoDepuracion()) throw;
            FalloObjeto(tipo);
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

bool TsrBackUP::BackUpObj(QString& TipoObj, int, bool IncludeData) {
    TipoObj = TipoObj.trimmed().toUpper();
    static const QStringList tipos = {"TABLE", "TABLETEMP", "VIEW", "FUNCTION", "PROCEDURE", "TRIGGER"};
    if (!tipos.contains(TipoObj) || !ED) return false;
    const QString db = ED->BaseDatosActiva();
    const QString ext = Extension();

    struct Tipo {
        const char* encabezado;
        const char* prefijo;
        const char* descLista;
    };
    Tipo t;
    QString lista;
    ado::RecordsetPtr rs;
    if (TipoObj == QStringLiteral("TABLE")) {
        t = {"TABLAS", "# No se pudo obtener la estructura de la Tabla: ", "No se pudo obtener informacion de Tablas"};
        lista = QStringLiteral("SHOW TABLE STATUS FROM ") + TsrADO::Nombre(db) +
                QStringLiteral(" WHERE Engine IN ('InnoDB', 'MyISAM');");
    } else if (TipoObj == QStringLiteral("TABLETEMP")) {
        t = {"TABLAS TEMPORALES", "# No se pudo obtener la estructura de la Vista: ",
             "No se pudo obtener informacion de vistas para Crear tablas temporales"};
        lista = QStringLiteral("SHOW TABLE STATUS FROM ") + TsrADO::Nombre(db) + QStringLiteral(" WHERE ISNULL(Engine);");
    } else if (TipoObj == QStringLiteral("VIEW")) {
        t = {"VISTAS", "# No se pudo obtener la estructura de la Vista: ", "No se pudo obtener informacion de Vistas"};
        lista = QStringLiteral("SHOW TABLE STATUS FROM ") + TsrADO::Nombre(db) + QStringLiteral(" WHERE ISNULL(Engine);");
    } else if (TipoObj == QStringLiteral("FUNCTION") || TipoObj == QStringLiteral("PROCEDURE")) {
        t = {TipoObj == QStringLiteral("FUNCTION") ? "FUNCIONES" : "PROCEDIMIENTOS",
             "# No se pudo obtener la estructura de la Funcion: ", "No se pudo obtener informacion de Procedimientos"};
        lista = QStringLiteral("SELECT * FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") + TsrADO::Literal(db) +
                QStringLiteral(" AND ROUTINE_TYPE = '") + TipoObj + QStringLiteral("';");
    } else {
        t = {"TRIGGERS", "", "No se pudo obtener informacion de Triggers"};
        lista = QStringLiteral("SHOW TRIGGERS;");
    }
    Encabezado(QString::fromUtf8(t.encabezado));
    rs = TipoObj == QStringLiteral("TRIGGER") ? ED->ExecuteRS(lista) : ED->OpenRS(lista);
    if (!rs || rs->State() != ado::adStateOpen) {
        Escribir(QStringLiteral("#"));
        if (TipoObj == QStringLiteral("TRIGGER")) {
            Escribir(QStringLiteral("# NO SE PUDO OBTENER INFORMACIONDE TRIGGERS"));
        } else if (TipoObj == QStringLiteral("FUNCTION") || TipoObj == QStringLiteral("PROCEDURE")) {
            Escribir(QStringLiteral("# No se pudo obtener informacion del Objetos"));
        } else {
            Escribir(QStringLiteral("# No se pudo obtener informacion de Objetos"));
        }
        Escribir(QStringLiteral("#") + lista);
        if (TipoObj == QStringLiteral("TABLE")) Escribir(QStringLiteral("#BackUp Finalizado con errores"));
        Escribir(QStringLiteral("#"));
        Escribir(QString());
        CodigoError = QStringLiteral("BK10");
        DescripcionError = QString::fromUtf8(t.descLista);
        return false;
    }
    const long long n = rs->RecordCount();
    if (n <= 0) return true;
    Enviar(QStringLiteral("#001") + kSep + QString::number(n));
    if (TipoObj == QStringLiteral("TABLE")) {
        if (!GuardarRS(*rs, Carpeta() + QStringLiteral("/001IndexTableBackUP") + ext))
            FalloObjeto(QStringLiteral("001IndexTableBackUP") + ext);
        Escribir(QStringLiteral("#FILE = IndexBackUPRS") + ext);
        rs->MoveFirst();
    }
    const QString prefijo = QString::fromUtf8(t.prefijo);
    // The connection was lost and not restored: write the failure and stop the whole backup.
    auto perdida = [&](const QString& pre, const QString& nombre, TsrADO* origen = nullptr) {
        Escribir(QStringLiteral("#100 - ADVERTENCIA"));
        Escribir(pre + nombre);
        Escribir(QStringLiteral("# BACKUP FINALIZADO CON ERRORES"));
        Escribir(QStringLiteral("#"));
        CodigoError = QStringLiteral("BK20");
        DescripcionError = (origen ? origen : ED)->LastErrorDesc();
    };
    auto advertencia = [&](const QString& pre, const QString& nombre) {
        Escribir(QStringLiteral("#100 - ADVERTENCIA"));
        Escribir(pre + nombre);
        Escribir(QStringLiteral("#"));
        FalloObjeto(nombre);
    };

    long long k = 1;
    for (; !rs->isEOF(); rs->MoveNext(), ++k) {
        const bool esTabla = TipoObj == QStringLiteral("TABLE") || TipoObj == QStringLiteral("TABLETEMP") ||
                             TipoObj == QStringLiteral("VIEW");
        if (esTabla) AtenderEventos();
        QString nombre;
        if (TipoObj == QStringLiteral("FUNCTION") || TipoObj == QStringLiteral("PROCEDURE"))
            nombre = (*rs)["ROUTINE_NAME"].Value().toText().toLower();
        else if (TipoObj == QStringLiteral("TRIGGER"))
            nombre = (*rs)["Trigger"].Value().toText().toLower();
        else
            nombre = (*rs)["Name"].Value().toText();
        Enviar(QStringLiteral("#002") + kSep + QString::number(k) + kSep + nombre);
        const QString q = TsrADO::Nombre(nombre);

        if (TipoObj == QStringLiteral("TABLE")) {
            auto def = ED->OpenRS(QStringLiteral("SHOW CREATE TABLE ") + q);
            if (!def && ED->LastErrorNumber() == 180) {
                perdida(prefijo, nombre);
                return false;
            }
            if (!def || def->RecordCount() == 0) {
                advertencia(prefijo, nombre);
            } else {
                Escribir(QString());
                Escribir(QStringLiteral("#"));
                Escribir(QStringLiteral("# Tabla ") + nombre);
                Escribir(QStringLiteral("#"));
                Escribir(QStringLiteral("DROP TABLE IF EXISTS ") + q + QStringLiteral(";"));
                Escribir(QStringLiteral("#"));
                Escribir(ConCrLf((*def)[1].Value().toText()) + QStringLiteral("; "));
                Escribir(QString());
                def->Close();
            }
            if (IncludeData) {
                // The rows go from the server straight into the file, never all held at once.
                const QString ruta = Carpeta() + u'/' + nombre + ext;
                const QString pre = QStringLiteral("# No se pudo acceder a los datos de la Tabla: ");
                if (QFileInfo::exists(ruta)) QFile::remove(ruta);
                TsrADO* datos = Datos();
                if (datos->GuardarConsulta(QStringLiteral("SELECT * FROM ") + q + QStringLiteral(";"), ruta, FormatoXML)) {
                    escritos_ << ruta;
                    Escribir(QStringLiteral("#FILE = ") + nombre + ext);
                } else if (datos->LastErrorNumber() == 180) {
                    perdida(pre, nombre, datos);
                    return false;
                } else {
                    advertencia(pre, nombre);
                }
            }
        } else if (TipoObj == QStringLiteral("TABLETEMP")) {
            auto cols = ED->OpenRS(QStringLiteral("DESCRIBE ") + q);
            if (!cols && ED->LastErrorNumber() == 180) {
                perdida(prefijo, nombre);
                return false;
            }
            if (!cols || cols->RecordCount() == 0) {
                advertencia(prefijo, nombre);
                continue;
            }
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
        } else if (TipoObj == QStringLiteral("VIEW")) {
            auto def = ED->OpenRS(QStringLiteral("SHOW CREATE VIEW ") + q);
            if (!def && ED->LastErrorNumber() == 180) {
                perdida(prefijo, nombre);
                return false;
            }
            if (!def || def->RecordCount() == 0) {
                advertencia(prefijo, nombre);
                continue;
            }
            QString texto = ConCrLf((*def)[1].Value().toText());
            texto.replace(QStringLiteral("ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER"),
                          QStringLiteral(" OR REPLACE "));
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
        } else if (TipoObj == QStringLiteral("FUNCTION") || TipoObj == QStringLiteral("PROCEDURE")) {
            auto def = ED->ExecuteRS(QStringLiteral("SHOW CREATE ") + TipoObj + u' ' + q);
            if (!def && ED->LastErrorNumber() == 180) {
                perdida(prefijo, nombre);
                return false;
            }
            if (!def || def->State() != ado::adStateOpen || def->RecordCount() == 0 || (*def)[2].Value().isNull()) {
                advertencia(prefijo, nombre);
                continue;
            }
            // The server's own CREATE text, whole: it recreates the routine exactly.
            Escribir(QStringLiteral("DROP ") + TipoObj + QStringLiteral(" IF EXISTS ") + q + QStringLiteral(";"));
            Escribir(QStringLiteral("#RUTINA "));
            Escribir(ConCrLf((*def)[2].Value().toText()));
            Escribir(QStringLiteral("#FINRUTINA"));
            Escribir(QString());
            def->Close();
        } else {  // TRIGGER
            Escribir(QStringLiteral("DROP TRIGGER IF EXISTS ") + q + QStringLiteral(";"));
            Escribir(QStringLiteral("#RUTINA"));
            Escribir(QStringLiteral("CREATE TRIGGER ") + q + u' ' + (*rs)["Timing"].Value().toText() + u' ' +
                     (*rs)["Event"].Value().toText() + QStringLiteral(" ON ") +
                     TsrADO::Nombre((*rs)["Table"].Value().toText()) + u' ');
            Escribir(QStringLiteral("FOR EACH ROW ") + ConCrLf((*rs)["Statement"].Value().toText()));
            Escribir(QStringLiteral("#FINRUTINA"));
            Escribir(QString());
        }
    }
    rs->Close();
    return true;
}

// --- restore --------------------------------------------------------------------------------------

void TsrBackUP::dbRestore(const QString& strFileName) {
    if (!acn_) {
        telvar::Ask::msgBox(QStringLiteral("ERROR:91") + kCrLf + QStringLiteral("No hay conexión") + kCrLf,
                            telvar::vbCritical);
        return;
    }
    bool ok = false;
    const QString texto = TextoArchivo::Leer(strFileName, &ok);
    bool enTransaccion = false;
    try {
        if (!ok) throw telvar::VbError(53, QStringLiteral("File not found"));
        acn_->BeginTrans();
        enTransaccion = true;
        QStringList lineas = texto.split(u'\n');
        for (QString& l : lineas) l.remove(u'\r');
        bool comentario = false;
        for (int k = 0; k < lineas.size(); ++k) {
            QString linea = lineas[k].trimmed();
            if (!comentario) {
                if (linea.startsWith(u'#')) continue;
                if (linea.startsWith(QStringLiteral("/*"))) {
                    comentario = true;
                    continue;
                }
            } else if (linea.endsWith(QStringLiteral("*/"))) {
                comentario = false;
                continue;
            }
            if (linea.isEmpty()) continue;
            // Continuation lines are joined with a line end, so words never run together.
            while (!linea.endsWith(u';')) {
                if (++k >= lineas.size())
                    throw telvar::VbError(62, QStringLiteral("Input past end of file"));
                linea += u'\n' + lineas[k].trimmed();
            }
            acn_->Execute(linea);
        }
        acn_->CommitTrans();
    } catch (const telvar::VbError& e) {
        if (enTransaccion) {
            try {
                acn_->RollbackTrans();
            } catch (...) {
            }
        }
        QString desc = e.description();
        if (const auto* a = dynamic_cast<const ado::AdoError*>(&e); a && !a->errors().isEmpty())
            desc = a->errors().first().description;
        telvar::Ask::msgBox(QStringLiteral("ERROR:") + QString::number(e.number()) + kCrLf + desc + kCrLf,
                            telvar::vbCritical);
    }
}

bool TsrBackUP::CargarTabla(const QString& tabla, const QString& archivo, QString* error) {
    TsrADO* datos = Datos();
    if (!datos || !datos->CN()) return false;
    auto cn = datos->CN();
    bool abierta = false;
    try {
        // Values are written straight from the file's columns: exact to the micro-second, no
        // Variant on the way.
        ado::SavedRows filas(archivo);
        QString cabeza = QStringLiteral("INSERT INTO ") + TsrADO::Nombre(tabla) + QStringLiteral(" (");
        const QStringList campos = filas.fieldNames();
        for (int c = 0; c < campos.size(); ++c) {
            if (c) cabeza += u',';
            cabeza += TsrADO::Nombre(campos[c]);
        }
        cabeza += QStringLiteral(") VALUES ");
        const QByteArray cab = cabeza.toUtf8();
        cn->Execute(QStringLiteral("SET UNIQUE_CHECKS=0, FOREIGN_KEY_CHECKS=0;"));
        cn->BeginTrans();
        abierta = true;
        constexpr int kTope = 1 << 20;  // about one megabyte per statement
        QByteArray sql;
        sql.reserve(kTope + 65536);
        const std::size_t n = filas.count();
        for (std::size_t r = 0; r < n; ++r) {
            if (sql.isEmpty()) sql += cab;
            else sql += ',';
            filas.appendValues(r, sql);
            if (sql.size() >= kTope) {
                cn->Execute(QString::fromUtf8(sql));
                sql.clear();
            }
        }
        if (!sql.isEmpty()) cn->Execute(QString::fromUtf8(sql));
        cn->CommitTrans();
        cn->Execute(QStringLiteral("SET UNIQUE_CHECKS=1;"));
        return true;
    } catch (const std::exception& e) {
        if (abierta) {
            try {
                cn->RollbackTrans();
            } catch (...) {
            }
        }
        if (error) {
            *error = QString::fromUtf8(e.what());
            if (const auto* a = dynamic_cast<const ado::AdoError*>(&e); a && !a->errors().isEmpty())
                *error = a->errors().first().description;
        }
        return false;
    }
}

bool TsrBackUP::RestaurarCarpeta(const QString& carpeta, QString* reporte, bool incluyeDatos) {
    QString informe;
    bool todoBien = true;
    auto anotar = [&](const QString& texto) {
        informe += texto + kCrLf;
        todoBien = false;
    };
    bool ok = false;
    const QString script = TextoArchivo::Leer(carpeta + QStringLiteral("/script.sql"), &ok);
    if (!ok || !ED) {
        if (reporte) *reporte = QStringLiteral("No se pudo leer ") + carpeta + QStringLiteral("/script.sql");
        return false;
    }
    const QString cuerpo = telvar::TsrCadenas::MidSeccion(script, QStringLiteral("SCRIPT"));
    const QString marcaTriggers = Linea100() + kCrLf + QStringLiteral("#  DEFINICION DE TRIGGERS");
    int corte = cuerpo.indexOf(marcaTriggers);
    if (corte < 0) corte = cuerpo.indexOf(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"));
    QString objetos = corte < 0 ? cuerpo : cuerpo.left(corte);
    QString triggers = corte < 0 ? QString() : cuerpo.mid(corte);

    Enviar(QStringLiteral("#000") + kSep + QStringLiteral("Restaurando estructura"));
    bool fin = false;
    QString resultado;
    const QString rep = ED->ExecuteScript(QString(), objetos, fin, false, QString(), false, false, nullptr, QString(),
                                          resultado);
    if (!fin) anotar(rep);

    if (incluyeDatos) {
        QStringList archivos;
        for (const QString& l : cuerpo.split(kCrLf)) {
            const QString t = l.trimmed();
            if (t.startsWith(QStringLiteral("#FILE = ")) && !t.contains(QStringLiteral("IndexBackUPRS")))
                archivos << t.mid(8).trimmed();
        }
        Enviar(QStringLiteral("#000") + kSep + QStringLiteral("Restaurando datos"));
        Enviar(QStringLiteral("#001") + kSep + QString::number(archivos.size()));
        for (int k = 0; k < archivos.size(); ++k) {
            const QString tabla = QFileInfo(archivos[k]).completeBaseName();
            Enviar(QStringLiteral("#002") + kSep + QString::number(k + 1) + kSep + tabla);
            QString error;
            if (!CargarTabla(tabla, carpeta + u'/' + archivos[k], &error))
                anotar(QStringLiteral("# No se pudieron cargar los datos de la Tabla: ") + tabla + QStringLiteral(": ") + error);
        }
    }
    if (!triggers.isEmpty()) {
        Enviar(QStringLiteral("#000") + kSep + QStringLiteral("Restaurando triggers"));
        bool finT = false;
        QString resT;
        const QString repT =
            ED->ExecuteScript(QString(), triggers, finT, false, QString(), false, false, nullptr, QString(), resT);
        if (!finT) anotar(repT);
    }
    CerrarDatos();
    ED->ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"));
    if (reporte) *reporte = informe;
    return todoBien;
}

}  // namespace telvar::dbaccess
