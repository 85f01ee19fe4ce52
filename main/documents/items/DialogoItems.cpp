#include "DialogoItems.h"

#include "BarraEstado.h"
#include "DlgPersonal.h"
#include "VbFormat.h"
#include "mFacturacion.h"

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrParametros.h"
#include "TsrVistas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <algorithm>

namespace telvar::documents::items {

Decimal DecimalDe(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Decimal();
    if (v.isString()) {
        QString t = v.stringValue().trimmed();
        t.replace(u',', u'.');
        return Decimal::parse(t).value_or(Decimal());
    }
    try {
        if (v.type() == VarType::Double || v.type() == VarType::Single)
            return Decimal::parse(QString::number(v.cDbl(), 'g', 15)).value_or(Decimal());
        return v.cDec();
    } catch (const VbError&) {
        return Decimal();
    }
}

Variant ParametroGeneral(const QString& nombre) {
    if (auto p = appdef::Sesion().ParametrosAPP)
        if (const TsrParametro* x = p->Buscar(nombre)) return x->Valor();
    return Variant();
}

bool Verdadero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.isString()) {
        const QString t = v.stringValue().trimmed().toUpper();
        if (t == u"SI" || t == u"SÍ" || t == u"S" || t == u"TRUE" || t == u"VERDADERO" || t == u"YES") return true;
        return DecimalDe(v) != Decimal();
    }
    try {
        return v.cBool();
    } catch (const VbError&) {
        return false;
    }
}

DialogoItems::DialogoItems(QWidget* parent) : QDialog(parent), barra_(new BarraEstado(4, this)) {
    setSizeGripEnabled(false);
}

DialogoItems::~DialogoItems() = default;

void DialogoItems::CargarParametros() {
    LanzarPrecioMinimo = Verdadero(ParametroGeneral(QStringLiteral("LANZARPRECIOMINIMO")));
    DISTINGUIR_NAL_IMP = Verdadero(ParametroGeneral(QStringLiteral("DISTINGUIR_NAL_IMP")));
    MaxDN = MaxDI = DecimalDe(ParametroGeneral(QStringLiteral("MaxDesNal")));
    if (DISTINGUIR_NAL_IMP) MaxDI = DecimalDe(ParametroGeneral(QStringLiteral("MaxDesImp")));
}

void DialogoItems::CargarTipoCliente() {
    ado::RecordsetPtr rs;
    if (CnDoc) rs = CnDoc->OpenRS(QStringLiteral("SELECT * FROM tiposcliente WHERE IdTipoCliente = ") + QString::number(TC));
    if (!rs || rs->isEOF()) {
        TC = 1;
        TieneDescuentoTC = false;
        DescuentoTC = Decimal();
        return;
    }
    const Variant d = (*rs)[QStringLiteral("Descuento")].Value();
    if (!d.isNull()) {
        DescuentoTC = GeneralPRG::TextoAMoneda(d).toDecimal();
        TieneDescuentoTC = DescuentoTC > Decimal();
    }
}

void DialogoItems::CargarExisNeg() {
    const QString t = TipDoc.trimmed().toUpper();
    if (t == u"TS" || t == u"TE") PermiteExisNeg = false;
    else if (t == u"CT") PermiteExisNeg = true;
    else
        PermiteExisNeg = CnDoc && Verdadero(Variant(CnDoc->ObtenerDato(QStringLiteral("Puestos"), QStringLiteral("IdPuesto"),
                                                                      QString::number(Sesion().puesto), QStringLiteral("PerExNe"),
                                                                      QStringLiteral("'"), QStringLiteral("0"))));
}

Decimal DialogoItems::TasaDescuento() const {
    if (TieneDescuentoTC) return DescuentoTC;
    return Origen.toUpper() == u"IMP" ? MaxDI : MaxDN;
}

Currency DialogoItems::MinimoSinPiso() const {
    return PrecioLis - Currency::fromDecimal(PrecioLis.toDecimal() * TasaDescuento());
}

void DialogoItems::CambiarDescuentos() {
    TsrParametros prm;
    if (DISTINGUIR_NAL_IMP) {
        prm.Add(QStringLiteral("Max. Dto. Nal"), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(MaxDN)).setValor(Variant(MaxDN));
        prm.Add(QStringLiteral("Max. Dto. Imp"), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(MaxDI)).setValor(Variant(MaxDI));
    } else {
        prm.Add(QStringLiteral("Max. Dto."), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(MaxDN)).setValor(Variant(MaxDN));
    }
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("03_001"), QStringLiteral("Cotizaciones"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario, &prm)) {
        Ask::msgBox(QStringLiteral("No tiene privilegios suficientes"));
        return;
    }
    Decimal nal, imp;
    if (DISTINGUIR_NAL_IMP) {
        TieneDescuentoTC = false;
        nal = DecimalDe(prm.Item(QStringLiteral("Max. Dto. Nal")).Valor());
        imp = DecimalDe(prm.Item(QStringLiteral("Max. Dto. Imp")).Valor());
    } else {
        nal = imp = DecimalDe(prm.Item(QStringLiteral("Max. Dto.")).Valor());
    }
    const auto fijar = [](const Decimal& v, Decimal& destino, const QString& clase) {
        if (v > Decimal::fromInt(1)) {
            Ask::msgBox(QStringLiteral("No se permite un descuento mayor al 100% en Mercancia ") + clase + QStringLiteral(".\r\n") +
                        QStringLiteral("Valor digitado << ") + (v * Decimal::fromInt(100)).normalized().toString() +
                        QStringLiteral("% >>"));
            return;
        }
        destino = v;
    };
    fijar(nal, MaxDN, QStringLiteral("Nacional"));
    fijar(imp, MaxDI, QStringLiteral("Importada"));
}

bool DialogoItems::ResolverLector(QString& CODIGO, QLineEdit* caja) {
    const QString lit = ado::sqlLiteral(CODIGO);
    auto rs = CnDoc ? CnDoc->OpenRS(QStringLiteral("SELECT IdProd, CONCAT_WS(' ', NomProd, Marca, Referencia) AS NombreProd, "
                                                   "CodBarras FROM productos WHERE IdProd = ") +
                                    lit + QStringLiteral(" OR CodBarras = ") + lit)
                    : nullptr;
    if (!rs) return true;
    if (rs->isEOF()) return false;
    if (rs->RecordCount() > 1) {
        Ask::msgBox(QStringLiteral("Hay mas de 1 Articulo con el Mismo Codigo del Fabricante"));
        Variant dev;
        QString des, reg;
        long long filas = 0;
        GeneralBD::BuscarEnLista(QStringLiteral("1200, 40000, 1800"), QString(), 1, dev, QString(), des, reg, filas,
                                 QStringLiteral("BOUND"), QString(), QString(), nullptr, rs);
        CODIGO = dev.toText();
        if (caja) caja->setText(CODIGO);
        return false;
    }
    CODIGO = (*rs)[QStringLiteral("IdProd")].Value().toText();
    if (caja) caja->setText(CODIGO);
    return true;
}

bool DialogoItems::BuscarProducto(const Busqueda& b, QString& codigo) {
    const QString c = GeneralBD::ClausulaBusqueda(b.texto.trimmed(), b.columna, b.modo);
    QString sw = QStringLiteral("-1"), cw;
    if (c.trimmed().startsWith(QStringLiteral("WHERE"))) {
        // The condition stays whole: cut to 200 characters it could end inside a quoted word.
        sw = c.trimmed().mid(5);
        cw = c;
    }
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(b.conexionVista ? b.conexionVista : CnDoc);
    dataforms::TsrVistaPtr v = vistas.IdSql(b.vista, QStringLiteral("VISTA"));
    if (!v) return false;
    for (const auto& [nombre, valor] : b.opciones)
        if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(Variant(valor));
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausulaSW"))) p->setClausulaPrograma(sw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausulaCW"))) p->setClausulaPrograma(cw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausWHERE"))) p->setClausulaPrograma(cw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("TC"))) p->setValor(Variant(TC));
    if (!vistas.GenerarSQL(v)) return false;
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    auto rs = CnDoc ? CnDoc->OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true) : nullptr;
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba consultar las Existencias.\r\nError No. ") +
                    QString::number(CnDoc ? CnDoc->LastErrorNumber() : 0) + QStringLiteral(": ") +
                    (CnDoc ? CnDoc->LastErrorDesc() : QString()));
        return false;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        return false;
    }
    GeneralBD::PeticionLista pet;
    pet.anchos = QStringLiteral("1400;5000;1800;1600");
    pet.colDep = 1;
    pet.rs = rs;
    PresionoF1 = true;
    GeneralBD::RespuestaLista r;
    if (const auto& ventana = GeneralBD::VentanaListaInstalada()) r = ventana(pet);
    PresionoF1 = false;
    if (!r.devolvioDato) return false;
    // The price of the chosen row: "PrecioVenta", or "Precio" in the counter's price view.
    Variant precio;
    if (!rs->isEOF() && !rs->isBOF()) {
        for (const QString& c : {QStringLiteral("PrecioVenta"), QStringLiteral("Precio")})
            if (TsrAdoBL::ExisteCampoRS(rs, c)) {
                precio = (*rs)[c].Value();
                break;
            }
    }
    PrecioLis = precio.isNull() || precio.isEmpty() ? Currency() : precio.cCur();
    codigo = r.valorDev;
    return true;
}

void DialogoItems::PonerBarraEstado(QWidget* contenedor) {
    if (contenedor && contenedor->layout()) contenedor->layout()->addWidget(barra_);
}

Espera::Espera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Espera::~Espera() { QApplication::restoreOverrideCursor(); }

ado::RecordsetPtr DialogoItems::AbrirExistencias(const QString& vista, const QString& codigo) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(Sesion().fmED ? Sesion().fmED : CnDoc);
    dataforms::TsrVistaPtr v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    ado::RecordsetPtr rs;
    if (v && CnDoc) {
        if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("CODIGO"))) p->setValor(Variant(codigo));
        if (vistas.GenerarSQL(v)) rs = CnDoc->OpenRS(v->StrSQL);
    }
    if (!rs)
        Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet para Actualizar Existencias"), vbInformation,
                    QStringLiteral("Error Abriendo DataSet"));
    return rs;
}

bool DialogoItems::EliminarYMostrar() {
    const long long posicion = RsPrimary->AbsolutePosition();
    if (!EliminarItem()) return false;
    if (!RsPrimary) return true;
    if (posicion < RsPrimary->RecordCount()) RsPrimary->setAbsolutePosition(posicion);
    else if (RsPrimary->RecordCount() > 0) RsPrimary->MoveLast();
    Mostrar();
    return true;
}

void DialogoItems::PosRS() {
    long long posicion = 0;
    long long filas = 0;
    if (RsPrimary && RsPrimary->State() != 0) {
        filas = RsPrimary->RecordCount();
        if (!RsPrimary->isBOF() && !RsPrimary->isEOF()) posicion = std::max<long long>(0, RsPrimary->AbsolutePosition());
    }
    barra_->TextoPanel(1, QString::number(posicion) + QStringLiteral(" / ") + QString::number(filas));
}

void DialogoItems::PanelPrecio() {
    barra_->TextoPanel(2, QStringLiteral("PV: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
}

void DialogoItems::PanelExisGlobal() {
    barra_->TextoPanel(3, QStringLiteral("Exis. Glob: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
}

void DialogoItems::PanelExisLocal() {
    barra_->TextoPanel(4, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisLoc), QStringLiteral("Standard")));
}

bool DialogoItems::PuedeDescargar() {
    if (!Agregando && !Editando) return true;
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Advertencia..."),
        QStringLiteral("Este documento esta en modo Edicion, si lo cierra perdera los cambios no guardados"),
        QStringLiteral("Salir de todas maneras; Regresar al documento"), 1, 0);
    if (r != 0) return false;
    CancelarItem();
    return true;
}

void DialogoItems::Terminar(const QString& codigoPendiente) {
    if (Agregando) {
        if (codigoPendiente.trimmed().isEmpty()) CancelarItem();
        else if (!GuardarItem()) return;
    }
    if (!mFacturacion::RegistrarMediosPago(Llave.toText(), TotalDocumento(), VariableFP)) return;
    if (!PuedeDescargar()) return;
    Imprimir = true;
    hide();
    QDialog::done(Accepted);
}

void DialogoItems::closeEvent(QCloseEvent* e) {
    if (!PuedeDescargar()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void DialogoItems::reject() {
    if (!PuedeDescargar()) return;
    QDialog::reject();
}

}  // namespace telvar::documents::items
