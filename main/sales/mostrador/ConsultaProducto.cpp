/*
 * Turns a typed code into a product or a serial's product, and then into its stock. Buscar fills
 * the parameters of a database view, opens it and copies a single row into ProductoConsulta; with
 * no row it can try the code as a serial. The state it leaves drives Sigue and Mensaje. Buscar may
 * read the stock rows together with the product; they wait in leidas_ until Existencias takes
 * them, so that gain needs Buscar to run first. AbrirBusqueda and ElegirDeBusqueda form a separate
 * path for word searches and use none of this state.
 */
#include "ConsultaProducto.h"

#include "Ask.h"
#include "ClausulaPrograma.h"
#include "ConsultaPrecios.h"
#include "GeneralBDDatos.h"
#include "MoldesVista.h"
#include "TsrParametro.h"
#include "DlgPersonal.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "SqlStatementCheck.h"
#include "TsrADO.h"
#include "TsrVistas.h"

namespace telvar::sales {

namespace {

const QString kSaltoConsulta = QStringLiteral("\r\n");

// The server's "FUNCTION x.ClaveCif does not exist".
constexpr int kFuncionInexistenteCif = 1305;

// A column of the product's row, looked up once for whether it is there and for its value.
struct CampoLeido {
    // Negative means the row has no such column. A column that is there but holds NULL still tests
    // true, so the value needs its own check.
    int i = -1;
    Variant valor;
    explicit operator bool() const { return i >= 0; }
};

CampoLeido LeerCampo(const ado::RecordsetPtr& rs, const char* campo) {
    CampoLeido c;
    c.i = rs->Fields().indexOf(QString::fromLatin1(campo));
    if (c.i >= 0) c.valor = rs->Fields()[c.i].Value();
    return c;
}

// A column the view always has: missing, it fails as a read of it by name does.
Variant ValorCampo(const ado::RecordsetPtr& rs, const char* campo) {
    CampoLeido c = LeerCampo(rs, campo);
    return c ? std::move(c.valor) : (*rs)[QString::fromLatin1(campo)].Value();
}

Decimal DecCampo(const Variant& v) { return v.isNull() || v.isEmpty() ? Decimal::fromInt(0) : v.cDec(); }

double DblCampo(const Variant& v) { return v.isNull() || v.isEmpty() ? 0.0 : v.cDbl(); }

} // namespace

// A state added to the enum falls to the default and stops the window; one that should go on to
// photos and stock must be listed here.
bool ResultadoConsulta::Sigue() const {
    switch (estado) {
    case EstadoConsulta::Encontrado:
    case EstadoConsulta::FalloVista:
    case EstadoConsulta::Ninguno:
    case EstadoConsulta::SerialUnico:
    case EstadoConsulta::SerialFallo: return true;
    default: return false;
    }
}

QString ResultadoConsulta::Mensaje() const {
    switch (estado) {
    case EstadoConsulta::Varios: return QStringLiteral("Hay mas de 1 Articulo con el Mismo Codigo del Fabricante");
    case EstadoConsulta::SerialFallo: return QStringLiteral("Ocurrió un error consultando seriales");
    case EstadoConsulta::SerialNinguno: return QStringLiteral("Este serial no está registrado o no es un Código de producto válido");
    case EstadoConsulta::Largo:
        return QStringLiteral("El Código tiene ") + QString::number(codigo.trimmed().size()) +
               QStringLiteral(" caracteres: ningún código de producto, código de barras o serial tiene más de ") +
               QString::number(kLargoCodigo) + QStringLiteral(".\r\nRevise lo digitado o lo que leyó el escáner.");
    case EstadoConsulta::SerialVarios:
        return QStringLiteral("Este serial está registrado con << ") + QString::number(filasSerial) + QStringLiteral(" >> produtos");
    default: return QString();
    }
}

QString ExistenciasConsulta::MensajeFallo() {
    return QStringLiteral("No se pudo Abrir el DataSet para calcular Existencias Globales << 01_ExistenciaGlb >>");
}

// Each price is padded with '000' before the cut, so short prices still fill three places. Prices
// 12500, 9800 and 7 give 125, 980 and 700; each is reversed and the result is 521089007, which
// exactly fills the varchar(9).
QString ConsultaProducto::SentenciaClaveCif() {
    return QStringList{
        QStringLiteral("CREATE FUNCTION `ClaveCif`(Precio01 decimal, Precio02 decimal, Precio03 decimal, Precio04 decimal, "
                       "Precio05 decimal, Precio06 decimal) RETURNS varchar(9) DETERMINISTIC "),
        QStringLiteral("BEGIN "),
        QStringLiteral("    DECLARE pv1 varchar(3);"),
        QStringLiteral("    DECLARE pv2 varchar(3);"),
        QStringLiteral("    DECLARE pv3 varchar(3);"),
        QStringLiteral("    SET pv1:= left(CONCAT(round(Precio01), '000'), 3);"),
        QStringLiteral("    SET pv2:= left(CONCAT(round(Precio02), '000'), 3);"),
        QStringLiteral("    SET pv3:= left(CONCAT(round(Precio03), '000'), 3);"),
        QStringLiteral("    RETURN  CONCAT(REVERSE(pv1), REVERSE(pv2), REVERSE(pv3)); "),
        QStringLiteral("END "),
    }.join(kSaltoConsulta);
}

bool ConsultaProducto::FaltaClaveCif(const dbaccess::TsrADO& ed) {
    // By the server's error number and the function's name, whatever language the text is in.
    return ed.LastNativeError() == kFuncionInexistenteCif && ed.LastErrorDesc().contains(u"ClaveCif", Qt::CaseInsensitive);
}

// Grouping by product and serial folds repeated entries of one product into one row, so the row
// count is the number of products that carry the serial. A serial entered three times for one
// product gives one row with CantSer 3.
QString ConsultaProducto::SqlSerial(const QString& codigo) {
    return QStringLiteral("SELECT s.*, COUNT(*) CantSer") + kSaltoConsulta +
           QStringLiteral("FROM comprobantes c JOIN documentosentrada d ON c.IdComprobante = d.TipoDocumento") + kSaltoConsulta +
           QStringLiteral("JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado") + kSaltoConsulta +
           QStringLiteral("JOIN seriales_entradas s ON s.IdEntrada = i.IdEntrada") + kSaltoConsulta +
           QStringLiteral("WHERE c.ManejaSerial AND s.Serial = ") + dbaccess::TsrADO::Literal(codigo) + kSaltoConsulta +
           QStringLiteral("GROUP BY s.CodProducto, s.Serial");
}

void ConsultaProducto::FijarCodigo(dataforms::TsrVista& v, const QString& codigo) {
    // A typed value: never parsed as "name = value" text, whatever it holds.
    if (TsrParametro* p = v.ObtenerParametro(QStringLiteral("CODIGO"))) p->setValor(Variant(codigo));
}

bool ConsultaProducto::Clausula(dataforms::TsrVista& v, const QString& nombre, const QString& sql) {
    TsrParametro* p = v.ObtenerParametro(nombre);
    if (!p || !ClausulaCerrada(sql)) return false;
    p->setClausulaPrograma(sql);
    return true;
}

// The result starts as SinSQL, so a view that is not found or a statement that comes out empty
// returns without setting a state. The serial query comes last, so a product match wins over a
// serial with the same text.
ResultadoConsulta ConsultaProducto::Buscar(const QString& codigo) const {
    ResultadoConsulta r;
    r.codigo = codigo;
    if (codigo.trimmed().size() > ResultadoConsulta::kLargoCodigo) {
        r.estado = EstadoConsulta::Largo;
        return r;
    }
    // Stock rows kept from an earlier lookup are dropped before the views are touched, so they
    // cannot be served after this one.
    leidas_.reset();
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    ado::RecordsetPtr rs;
    // Runs at most twice: the second pass comes only after ClaveCif was created, and fetches the
    // view and sets its parameters again.
    for (bool creada = false;;) {
        vistas.setEntornoDatos(ed_);
        dataforms::TsrVistaPtr v = vistas.IdSql(op_.vistaProducto, QStringLiteral("VISTA"));
        if (!v) return r;
        if (v->ObtenerParametro(QStringLiteral("TC"))) v->setParametro(QStringLiteral("TC = ") + op_.lista);
        // The price-code expression is the program's own code, never a typed value.
        if (v->ObtenerParametro(QStringLiteral("ClaveCif")) && !Clausula(*v, QStringLiteral("ClaveCif"), op_.formulaCF)) return r;
        QList<ado::ParamValue> codigos;
        const QString sql = Sentencia(vistas, v, op_.vistaProducto, codigo, codigos);
        if (sql.trimmed().isEmpty()) return r;
        // StrSQL has the code written in, for display. The text that is opened is sql, which may
        // carry markers whose values are in codigos.
        r.sql = v->StrSQL;
        if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(r.sql, QStringLiteral("Titulo"));
        // A failure together is told by the product's read alone.
        if (!creada) rs = ConExistencias(vistas, *v, sql, codigos, codigo);
        if (!rs) rs = dataforms::MoldesVista::Abrir(*ed_, sql, codigos);
        if (rs) break;
        // The error is tested before ExecuteSQL runs, since a new statement can replace it. Any
        // other error, a failed CREATE FUNCTION or a second failure ends as FalloVista.
        if (creada || !FaltaClaveCif(*ed_) || !ed_->ExecuteSQL(SentenciaClaveCif())) {
            r.estado = EstadoConsulta::FalloVista;
            return r;
        }
        creada = true;
    }

    const long long filas = rs->RecordCount();
    if (filas > 1) {
        r.estado = EstadoConsulta::Varios;
        return r;
    }
    if (filas == 1) {
        rs->MoveFirst();
        ProductoConsulta& p = r.producto;
        r.estado = EstadoConsulta::Encontrado;
        // From here r.codigo is the product's own code, which differs from the typed one when
        // another of its codes matched.
        p.codigo = ValorCampo(rs, "CODIGO").toText();
        r.codigo = p.codigo;
        p.nombre = ValorCampo(rs, "NombreProd").toText();
        // An absent optional column leaves the struct's default: origen stays NAL and undEmp stays
        // 1. The tiene flags tell an absent column from one that holds zero or blank.
        if (const CampoLeido c = LeerCampo(rs, "Origen")) p.origen = c.valor.toText();
        const CampoLeido remate = LeerCampo(rs, "Remate");
        p.tieneRemate = bool(remate);
        if (p.tieneRemate) p.remate = !remate.valor.isNull() && remate.valor.cBool();
        const CampoLeido referencia = LeerCampo(rs, "Referencia");
        p.tieneReferencia = bool(referencia);
        if (p.tieneReferencia) p.referencia = referencia.valor.toText().trimmed().toUpper();
        const CampoLeido undEmpaque = LeerCampo(rs, "UndEmpaque");
        p.tieneUndEmpaque = bool(undEmpaque);
        if (p.tieneUndEmpaque) p.undEmpaque = DblCampo(undEmpaque.valor);
        const CampoLeido undEmp = LeerCampo(rs, "UndEmp");
        p.tieneUndEmp = bool(undEmp);
        if (p.tieneUndEmp) p.undEmp = DblCampo(undEmp.valor);
        if (const CampoLeido c = LeerCampo(rs, "UndCom")) p.undCom = c.valor.toText();
        // The fraction is dropped and not rounded: 12500.75 becomes 12500.
        p.precioVenta = DecCampo(ValorCampo(rs, "PrecioVenta")).floor();
        const Variant clave = ValorCampo(rs, "Clave");
        p.claveNula = clave.isNull();
        p.clave = p.claveNula ? QString() : clave.toText();
        // The cost comes from the first source present: PrecioVenta06, then CostoVAL, then the
        // costos table if the option allows it. Presence decides and not the value, so a NULL
        // PrecioVenta06 gives zero and CostoVAL is not tried.
        if (const CampoLeido c = LeerCampo(rs, "PrecioVenta06")) {
            p.tieneCosto = true;
            p.costo = DecCampo(c.valor);
        } else if (const CampoLeido v = LeerCampo(rs, "CostoVAL")) {
            p.tieneCosto = true;
            p.costo = DecCampo(v.valor);
        } else if (op_.costoDeTabla) {
            ado::RecordsetPtr c = ed_->OpenRS(QStringLiteral("SELECT CostoVal FROM costos WHERE CodProducto = ") +
                                              dbaccess::TsrADO::Literal(p.codigo));
            p.tieneCosto = true;
            if (c && c->RecordCount() > 0) {
                c->MoveFirst();
                p.costo = DecCampo((*c)[0].Value());
            }
        }
        const CampoLeido costoImp = LeerCampo(rs, "CostoIMP");
        p.tieneCostoImp = bool(costoImp);
        if (p.tieneCostoImp) p.costoImp = DecCampo(costoImp.valor);
        return r;
    }

    if (!op_.buscarSerial) {
        r.estado = EstadoConsulta::Ninguno;
        return r;
    }
    ado::RecordsetPtr s = ed_->OpenRS(SqlSerial(codigo));
    if (!s) {
        r.estado = EstadoConsulta::SerialFallo;
        return r;
    }
    // Counts products, as SqlSerial groups by them. Only a single one replaces r.codigo, and
    // producto keeps its defaults because the product view is not read again for it.
    r.filasSerial = s->RecordCount();
    if (r.filasSerial == 0) {
        r.estado = EstadoConsulta::SerialNinguno;
    } else if (r.filasSerial > 1) {
        r.estado = EstadoConsulta::SerialVarios;
    } else {
        s->MoveFirst();
        r.estado = EstadoConsulta::SerialUnico;
        r.codigo = (*s)[QStringLiteral("CodProducto")].Value().toText();
    }
    return r;
}

// Tries to get both views in one read. A nullptr is not reported as a failure: Buscar then reads
// the product alone and Existencias reads the stock later. The tests come before the stock
// statement is generated, so a view that does not qualify costs no read here.
ado::RecordsetPtr ConsultaProducto::ConExistencias(dataforms::TsrVistas& vistas, const dataforms::TsrVista& producto,
                                                  const QString& sql, const QList<ado::ParamValue>& codigos,
                                                  const QString& codigo) const {
    if (!op_.moldes || Sesion().modoDepuracion || op_.vistaExistencias.compare(op_.vistaProducto, Qt::CaseInsensitive) == 0)
        return nullptr;
    // A view not read yet is not looked up here: one missing would be told before the product shows.
    if (!vistas.VistaEnCol(op_.vistaExistencias)) return nullptr;
    dataforms::TsrVistaPtr v = vistas.IdSql(op_.vistaExistencias, QStringLiteral("VISTA"));
    if (!v || !v->Parametros || !v->BeforeOpenBrt.trimmed().isEmpty()) return nullptr;
    // Nothing to ask: every value but the code comes from the session.
    bool conCodigo = false;
    for (int i = 1; i <= v->Parametros->Count(); ++i) {
        const TsrParametro& p = v->Parametros->Item(i);
        if (p.Nombre().compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0) conCodigo = true;
        else if (!p.Ok()) return nullptr;
    }
    // Generating the text of another kind of read could ask about it here and again when it is
    // read alone.
    if (!conCodigo || (!dataforms::SentenciasDefinicion::DelPrograma(v->StrSqlBrt) && !ado::sqlPlainRead(v->StrSqlBrt)))
        return nullptr;
    dataforms::MoldesVista::Lectura existencias;
    // The stock is asked for the typed code, because the product's own code is not known until the
    // rows arrive.
    existencias.sql = Sentencia(vistas, v, op_.vistaExistencias, codigo, existencias.valores);
    if (existencias.sql.trimmed().isEmpty()) return nullptr;
    existencias.escrita = v->StrSQL;
    existencias.plantilla = v->StrSqlBrt;
    const std::optional<dataforms::MoldesVista::Juntas> juntas =
        op_.moldes->AbrirJuntas(*ed_, {sql, codigos, producto.StrSQL, producto.StrSqlBrt}, existencias);
    if (!juntas) return nullptr;
    leidas_ = ExistenciasLeidas{codigo, juntas->segunda};
    return juntas->primera;
}

ExistenciasConsulta ConsultaProducto::Existencias(const QString& codigo, int puestoActivo) const {
    ExistenciasConsulta e;
    // The rows are taken out on use, so a second call for the same code asks the server again. The
    // codes must match exactly; rows held for another code are dropped in the other branch.
    if (leidas_ && leidas_->codigo == codigo) {
        e.rs = std::exchange(leidas_, std::nullopt)->rs;
    } else {
        leidas_.reset();
        dataforms::TsrVistas& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed_);
        dataforms::TsrVistaPtr v = vistas.IdSql(op_.vistaExistencias, QStringLiteral("VISTA"));
        if (!v) return e;
        e.rs = AbrirVista(vistas, v, op_.vistaExistencias, codigo);
    }
    if (!e.rs) return e;
    e.filas = e.rs->RecordCount();
    // A set rs with filas at 0 means the view opened without rows; a null rs means it did not
    // open.
    if (e.filas < 1) return e;
    // Each column found once, read at every row.
    const ado::Field existencia = (*e.rs)[QStringLiteral("Existencia")], idPuesto = (*e.rs)[QStringLiteral("IdPuesto")];
    // With rows of 5 units at workstation 1 and 3 at workstation 2, and 2 active, local is 3,
    // global is 8 and porPuesto holds both. A NULL quantity adds zero.
    for (e.rs->MoveFirst(); !e.rs->isEOF(); e.rs->MoveNext()) {
        const double x = DblCampo(existencia.Value());
        const int puesto = int(DblCampo(idPuesto.Value()));
        if (puesto == puestoActivo) e.local = x;
        e.porPuesto[puesto] += x;
        e.global += x;
    }
    // The loop ends past the last row, so the recordset goes back to the first for whoever reads
    // it next.
    e.rs->MoveFirst();
    return e;
}

// With moldes the kept text comes back with markers and their values go to codigos. Without it the
// code goes into the view's CODIGO parameter, the whole statement is generated and codigos stays
// empty.
QString ConsultaProducto::Sentencia(dataforms::TsrVistas& vistas, dataforms::TsrVistaPtr& v, const QString& vista,
                                    const QString& codigo, QList<ado::ParamValue>& codigos) const {
    if (op_.moldes) return op_.moldes->Sentencia(vistas, v, vista, codigo, &codigos);
    FijarCodigo(*v, codigo);
    return vistas.GenerarSQL(v) ? v->StrSQL : QString();
}

ado::RecordsetPtr ConsultaProducto::AbrirVista(dataforms::TsrVistas& vistas, dataforms::TsrVistaPtr& v, const QString& vista,
                                               const QString& codigo) const {
    QList<ado::ParamValue> codigos;
    const QString sql = Sentencia(vistas, v, vista, codigo, codigos);
    return sql.trimmed().isEmpty() ? nullptr : dataforms::MoldesVista::Abrir(*ed_, sql, codigos);
}

ado::RecordsetPtr ConsultaProducto::AbrirBusqueda(dbaccess::TsrADO& ed, const QString& vista, const QString& texto,
                                                  int soloDestacados, int ocultarAgotados, const QString& lista) {
    const shell::ClausulasPrecios cl = shell::ClausulasConsultaPrecios(texto);
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    dataforms::TsrVistaPtr v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    if (!v) return nullptr;
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("SoloDestacados"))) p->setValor(Variant(soloDestacados));
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("OcultarAgotados"))) p->setValor(Variant(ocultarAgotados));
    Clausula(*v, QStringLiteral("ClausulaSW"), cl.ClausulaSW);
    Clausula(*v, QStringLiteral("ClausulaCW"), cl.ClausulaCW);
    Clausula(*v, QStringLiteral("ClausWHERE"), cl.ClausWHERE);
    if (v->ObtenerParametro(QStringLiteral("TC"))) v->setParametro(QStringLiteral("TC = ") + lista);
    if (!vistas.GenerarSQL(v) || v->StrSQL.trimmed().isEmpty()) return nullptr;
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL, QStringLiteral("TelvarSQL"));
    return ed.OpenRS(v->StrSQL);
}

// A null rs, as from a view that did not open, gets the same message as an empty result. codigo is
// written only on Elegida, so the caller's value stands when the list gives back nothing or a
// blank code.
ConsultaProducto::Eleccion ConsultaProducto::ElegirDeBusqueda(const ado::RecordsetPtr& rs, QString& codigo, ado::RecordsetPtr* fila) {
    if (!rs || rs->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        return Eleccion::SinFilas;
    }
    Variant devuelto;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(QStringLiteral("1400;5000;1800;1600"), QString(), 1, devuelto, QString(), descripcion, registro,
                                  filas, QStringLiteral("BOUND"), QString(), QString(), fila, rs) ||
        devuelto.toText().isEmpty())
        return Eleccion::Ninguna;
    codigo = devuelto.toText();
    return Eleccion::Elegida;
}

} // namespace telvar::sales
