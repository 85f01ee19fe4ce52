#include "cSincro.h"

#include <QCoreApplication>
#include <QDate>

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
    if (!rs || rs->RecordCount() < 1) return -1;
    return rs->Fields().Item(0).Value().cLngLng();
}

// Resets Procesando however the run ends.
struct EnProceso {
    bool& bandera;
    explicit EnProceso(bool& b) : bandera(b) { bandera = true; }
    ~EnProceso() { bandera = false; }
};

}  // namespace

cSincro::cSincro(QObject* parent) : QObject(parent) { NombreBDNodo = Sesion().bdOrigen.trimmed(); }

cSincro::~cSincro() {
    RsVSok = false;
    try {
        if (RsVS && RsVS->State() == ado::adStateOpen) RsVS->Close();
    } catch (...) {
    }
    RsVS.reset();
}

void cSincro::Estado(const QString& texto) {
    QString t = texto;
    emit MsgStatus(t);
}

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
    RsNodos->setAbsolutePosition(IdxNodo + 1);
    return true;
}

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
    auto& nodo = nodos_[id];
    if (!nodo) nodo = std::make_shared<TsrADO>();
    edNodo_ = nodo.get();
    const QString puerto = edMaster_ && !edMaster_->Puerto().isEmpty() ? edMaster_->Puerto() : QStringLiteral("3306");
    return nodo->AbrirCN(BdNodo, MYSQL50, Texto(*RsNodos, QStringLiteral("IP_Nodo")).trimmed(), BaseDatosNodo(),
                         Sesion().cuentaServidor, Sesion().claveServidor, puerto);
}

void cSincro::SincroConte(const QString&, const QString&) {}

void cSincro::BuscarCambios(const QString& OpcionOD, int IdxNodo) {
    // A run under way refuses a second one.
    if (Procesando) return;
    if (Sesion().tipoServidor.trimmed().toUpper() != QLatin1String("MASTER")) return;
    if (Ask::msgBox(QStringLiteral("Esta seguro que Desea << Enviar y Recibir Cambios >> ahora"), vbYesNo,
                    QStringLiteral("Advertencia")) != vbYes)
        return;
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
        const QString texto = QStringLiteral("No se pudo conectar al NODO ") + nombre;
        if (OpcionOD.isEmpty())
            Estado(texto);
        else
            Ask::msgBox(texto);
        return;
    }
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
    bool fin = false;
    for (RsCfg_->MoveFirst(); !RsCfg_->isEOF() && !fin; RsCfg_->MoveNext()) {
        if (!run.step(QStringLiteral("tabla"), [&] {
                ado::Recordset& cfg = *RsCfg_;
                const QString tabla = Texto(cfg, QStringLiteral("NomTabla"));
                const QString f = Texto(cfg, QStringLiteral("Filtro")).trimmed();
                const QString filtro = f.isEmpty() ? QString() : QStringLiteral(" AND (") + f + QLatin1Char(')');
                const QString direccion =
                    (Texto(cfg, QStringLiteral("Origen")) + QLatin1Char('-') + Texto(cfg, QStringLiteral("Destino"))).toUpper();
                Estado(QStringLiteral("Actualizando ") + tabla + QStringLiteral("... << ") + direccion + QStringLiteral(" >>"));
                const QString sql = QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla) +
                                    QStringLiteral(" WHERE Sinc IN('N',  'M') ") + filtro + QLatin1Char(';');
                Sesion().ultimoSQL = sql;
                if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
                ado::RecordsetPtr rsNodo = edNodo_->OpenRS(sql);
                ado::RecordsetPtr rsMaster = rsNodo ? edMaster_->OpenRS(sql) : nullptr;
                if (!rsNodo || !rsMaster) {
                    Ask::msgBox(QStringLiteral("No se pudieron obtener registros para sincronizar"), vbInformation);
                    fin = true;
                    return;
                }
                const ado::Fields cn = rsNodo->Fields(), cm = rsMaster->Fields();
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
                if (Cancelar) fin = true;
            }))
            return;
    }
    if (!fin) Estado(QStringLiteral("Proceso terminado."));
}

void cSincro::SincOD(ado::Recordset& RsCfg, ado::Recordset& RsOri, ado::Recordset&, TsrADO& EDOri, TsrADO& EDDes) {
    const bool depuracion = Sesion().modoDepuracion;
    if (RsOri.RecordCount() < 1) return;
    MapaSincro mapa;
    mapa.NomTabla = Texto(RsCfg, QStringLiteral("NomTabla"));
    mapa.NomLlave = Texto(RsCfg, QStringLiteral("NomLlave"));
    mapa.IdxLlave = RsCfg.Fields().Item(QStringLiteral("IdxLlave")).Value().cLng();
    mapa.SepTD = Texto(RsCfg, QStringLiteral("SepTD"));
    QString grupo = mapa.NomTabla;
    int total = int(RsOri.RecordCount());
    emit InicioGrupo(grupo, total);

    StepRunner run(depuracion);
    run.setTitle(QStringLiteral("Error inesperado [Sub SincroOD]"));
    run.setMessageSuffix(kCRLF + QStringLiteral("Para ver la Sentencia que provoco el error Haga Click sobre el Logo"));
    // Rows left pending: an update whose destination row is missing, a row that cannot be written.
    QStringList pendientes;
    auto informar = [&] {
        if (pendientes.isEmpty()) return;
        const int n = pendientes.size();
        if (pendientes.size() > 20) pendientes = pendientes.mid(0, 20) << QStringLiteral("...");
        Ask::msgBox(QStringLiteral("No se pudieron enviar ") + QString::number(n) + QStringLiteral(" registros de << ") +
                        mapa.NomTabla + QStringLiteral(" >>; quedan pendientes:") + kCRLF + pendientes.join(kCRLF),
                    vbExclamation);
    };
    // One row as it stands: its statement on the destination, then its mark on the origin
    // (not when the run was cancelled at it). False when the run must stop.
    auto unaFila = [&](const QString& llave) -> bool {
        QString sentencia = SentenciasSincro::ArmarSentencia(mapa, RsOri);
        Sesion().ultimoSQL = sentencia;
        if (sentencia.isEmpty()) {
            pendientes << llave;
            return !Cancelar;
        }
        if (depuracion) DlgPersonal::MostrarTexto(sentencia);
        const bool esUpdate = sentencia.startsWith(QLatin1String("UPDATE"));
        int afectadas = 0;
        bool marcar = true;
        if (!EDDes.ExecuteSQL(sentencia, afectadas)) {
            if (!FalloDestino(mapa, RsOri, EDDes, sentencia)) return false;
        } else if (esUpdate && afectadas == 0 && Contar(EDDes, SentenciasSincro::SentenciaExisteIdSinc(mapa, RsOri)) < 1) {
            // Nothing there to update: the row stays pending instead of being marked.
            pendientes << llave;
            marcar = false;
        }
        if (marcar && !Cancelar && !MarcarOrigen(mapa, RsOri, EDOri)) return false;
        return !Cancelar;
    };

    // New rows travel in batches: one INSERT of up to kLote rows on the destination, then one
    // mark of those rows on their origin once the insert is in. A batch the destination refuses
    // goes again row by row, which asks about each duplicate as a single row does.
    constexpr int kLote = 500;
    const QString prefijo = SentenciasSincro::PrefijoInsercion(mapa);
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
            if (marcar > 0) {
                QString marca = SentenciasSincro::SentenciaMarcaLote(mapa, literales.mid(0, marcar), textos.mid(0, marcar));
                if (!EDOri.ExecuteSQL(marca)) {
                    MarcaFallida(EDOri);
                    seguir = false;
                }
            }
        } else {
            const bool alFinal = RsOri.isEOF();
            const long long fin = alFinal ? 0 : RsOri.AbsolutePosition();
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
        tuplas.clear();
        literales.clear();
        textos.clear();
        filas.clear();
        return seguir && !Cancelar;
    };

    int pos = 0;
    for (RsOri.MoveFirst(); !RsOri.isEOF(); RsOri.MoveNext()) {
        ++pos;
        bool terminar = false;
        run.step(QStringLiteral("fila"), [&] {
            QCoreApplication::processEvents();
            int numero = pos;
            emit ItemGrupo(numero);
            const QString llave = SentenciasSincro::TextoLlave(RsOri.Fields().Item(mapa.IdxLlave).Value());
            const QString sentencia = SentenciasSincro::ArmarSentencia(mapa, RsOri);
            if (!depuracion && sentencia.startsWith(prefijo)) {
                tuplas << sentencia.mid(prefijo.size());
                literales << SentenciasSincro::LiteralLlave(mapa, RsOri);
                textos << llave;
                filas << RsOri.AbsolutePosition();
                if ((filas.size() >= kLote || Cancelar) && !enviarLote()) terminar = true;
                return;
            }
            // Rows of another kind keep their order after the new rows before them.
            if (!enviarLote() || !unaFila(llave)) terminar = true;
        });
        if (run.aborted() || terminar) {
            informar();
            return;
        }
    }
    bool terminar = false;
    run.step(QStringLiteral("lote"), [&] { terminar = !enviarLote(); });
    if (run.aborted() || terminar) {
        informar();
        return;
    }
    emit FinalGrupo(total);
    informar();
}

bool cSincro::FalloDestino(const MapaSincro& mapa, ado::Recordset& RsOri, TsrADO& EDDes, QString& sentencia) {
    const QString perdida = QStringLiteral("Ha perdido conexion con la Base de Datos << Destino >> ") + kCRLF +
                            QStringLiteral("Intente cuando se reestablezca la conexion");
    const QString duplicado = QStringLiteral("Este registro no se pudo insertar porque generaria entradas duplicadas ");
    const int codigo = EDDes.LastErrorNumber();
    if (ConexionPerdida(codigo)) {
        Ask::msgBox(perdida);
        Cancelar = true;
        return false;
    }
    if (codigo != CodigoError::EntradaDuplicada) {
        Ask::msgBox(QStringLiteral("Este registro no se pudo insertar") + kCRLF + EDDes.LastErrorDesc());
        Cancelar = false;
        return false;
    }
    if (Ask::msgBox(duplicado + kCRLF + QStringLiteral("¿Desea reemplazar el Registro?"), vbYesNo | vbQuestion) != vbYes)
        return true;
    const bool esInsert = sentencia.startsWith(QLatin1String("INSERT"));
    // Only the destination row of the same key is replaced; a row that collides on another
    // unique key is never removed.
    QString reemplazo = esInsert ? SentenciasSincro::SentenciaReemplazo(mapa, RsOri) : sentencia;
    Sesion().ultimoSQL = reemplazo;
    int afectadas = 0;
    bool ok = EDDes.ExecuteSQL(reemplazo, afectadas);
    if (ok && esInsert && afectadas == 0) {
        const QString existe = QStringLiteral("SELECT COUNT(*) FROM ") + ado::sqlIdentifier(mapa.NomTabla) +
                               QStringLiteral(" WHERE ") + ado::sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") +
                               SentenciasSincro::LiteralLlave(mapa, RsOri);
        if (Contar(EDDes, existe) < 1) {
            Ask::msgBox(duplicado + kCRLF + QStringLiteral("Consulte a Soporte Tecnico"));
            Cancelar = false;
            return false;
        }
    }
    if (ok) return true;
    const int codigo2 = EDDes.LastErrorNumber();
    if (ConexionPerdida(codigo2)) {
        Ask::msgBox(perdida);
        Cancelar = true;
    } else if (codigo2 == CodigoError::EntradaDuplicada) {
        Ask::msgBox(duplicado + kCRLF + QStringLiteral("Consulte a Soporte Tecnico"));
        Cancelar = false;
    } else {
        Ask::msgBox(QStringLiteral("Este registro no se pudo insertar") + kCRLF + EDDes.LastErrorDesc());
        Cancelar = false;
    }
    return false;
}

bool cSincro::MarcarOrigen(const MapaSincro& mapa, ado::Recordset& RsOri, TsrADO& EDOri) {
    QString marca = SentenciasSincro::SentenciaMarca(mapa, RsOri);
    int afectadas = 0;
    if (EDOri.ExecuteSQL(marca, afectadas)) return true;
    MarcaFallida(EDOri);
    return false;
}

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
