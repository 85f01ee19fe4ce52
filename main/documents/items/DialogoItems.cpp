/*
 * Holds the shared half of the item-line dialogs: helpers that turn loosely typed database and
 * field values into numbers, money and flags, then the base class that searches products and moves
 * through, edits, saves and deletes the lines of a document. A button press enters cmdBD_Click,
 * which runs its stages as StepRunner steps and calls back into virtual methods such as Mostrar
 * and Guardar. RsPrimary is the cursor over the lines, while Agregando and Editando tell whether a
 * line is being typed. EnlazarLineas replaces RsPrimary after a save or delete, so whatever is
 * needed from the old row must be read before it.
 */
#include "DialogoItems.h"

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "DlgPersonal.h"
#include "MoldesVista.h"
#include "VbFormat.h"
#include "mFacturacion.h"

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"
#include "StepRunner.h"
#include "TsrCampo.h"
#include "VbError.h"
#include "cCampo.h"
#include "cFormulario.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace telvar::documents::items {

// Null, empty, unreadable text and failed conversions all give zero, so a caller cannot tell a
// missing number from a real 0. In text the comma counts as the decimal mark: "0,15" is parsed as
// 0.15.
Decimal DecimalDe(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Decimal();
    if (v.isString()) {
        QString t = v.stringValue().trimmed();
        t.replace(u',', u'.');
        return Decimal::parse(t).value_or(Decimal());
    }
    try {
        // Floating values pass through text with 15 significant digits, which drops binary noise:
        // 0.30000000000000004 is read as 0.3.
        if (v.type() == VarType::Double || v.type() == VarType::Single)
            return Decimal::parse(QString::number(v.cDbl(), 'g', 15)).value_or(Decimal());
        return v.cDec();
    } catch (const VbError&) {
        return Decimal();
    }
}

// Money counterpart of DecimalDe, with the same rule that null, blank or unreadable input becomes
// zero. Text goes through TextoAMoneda here, not through the comma replacement used for decimals.
Currency DineroDe(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Currency();
    if (v.isString()) {
        if (v.stringValue().trimmed().isEmpty()) return Currency();
        try {
            return GeneralPRG::TextoAMoneda(v);
        } catch (const VbError&) {
            return Currency();
        }
    }
    try {
        return v.cCur();
    } catch (const VbError&) {
        return Currency();
    }
}

namespace {
// The typed text of a number field, empty when the field holds no typed number.
QString TextoNumeroTecleado(const dataforms::TsrCampo* c) {
    // A field of another type, one without a definition and a value that was not typed all give
    // empty text, which NumeroRechazado and NumerosTecleados take as nothing to check. A number
    // field left blank is therefore accepted, not refused.
    if (!c || !c->TsrCmp() || c->TsrCmp()->Tipo().toUpper() != u"NUMERO" || !c->ValorTecleado()) return QString();
    return c->Valor().toText().trimmed().isEmpty() ? QString() : c->Valor().toText();
}
}  // namespace

// True means refused: the user has already been told and the focus is back on the field, so
// callers just stop. The message names the field by its title, or by its Nombre when the title is
// blank.
bool NumeroRechazado(dataforms::TsrCampo* c) {
    const QString texto = TextoNumeroTecleado(c);
    if (texto.isEmpty() || VbConvert::readTypedNumber(texto)) return false;
    const QString titulo = c->TsrCmp()->Titulo.trimmed();
    Ask::msgBox(GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), texto, titulo.isEmpty() ? c->TsrCmp()->Nombre : titulo),
                vbOKOnly | vbExclamation);
    c->SetFocus();
    return true;
}

// The discount comes as a fraction, so 0.15 stands for 15%. True means it was refused and
// reported; the focus goes to the DtoDir field if the form has one, and a form without it still
// gets the message and the refusal.
bool DescuentoRechazado(const QList<dataforms::TsrCampo*>& campos, const Decimal& fraccion) {
    if (GeneralPRG::DescuentoValido(fraccion)) return false;
    dataforms::TsrCampo* campo = nullptr;
    for (dataforms::TsrCampo* c : campos)
        if (c && c->TsrCmp() && c->TsrCmp()->Nombre.compare(u"DtoDir", Qt::CaseInsensitive) == 0) campo = c;
    Ask::msgBox(GeneralPRG::MensajeDescuento(fraccion, TituloCampo(campos, QStringLiteral("DtoDir"))), vbOKOnly | vbExclamation);
    if (campo) campo->SetFocus();
    return true;
}

// A field that is missing and one whose title is blank both fall back to the name passed in, so a
// message built from the result still has something to call the field.
QString TituloCampo(const QList<dataforms::TsrCampo*>& campos, const QString& nombre) {
    for (const dataforms::TsrCampo* c : campos) {
        if (!c || !c->TsrCmp() || c->TsrCmp()->Nombre.compare(nombre, Qt::CaseInsensitive) != 0) continue;
        const QString titulo = c->TsrCmp()->Titulo.trimmed();
        return titulo.isEmpty() ? nombre : titulo;
    }
    return nombre;
}

// No value means that a field was refused and already reported; an empty hash means that no number
// was typed. The walk stops at the first refused field, so the user sees one message at a time.
// Keys are stored in upper case and must be looked up that way.
std::optional<QHash<QString, Decimal>> NumerosTecleados(const QList<dataforms::TsrCampo*>& campos) {
    QHash<QString, Decimal> leidos;
    for (dataforms::TsrCampo* c : campos) {
        if (NumeroRechazado(c)) return std::nullopt;
        const QString texto = TextoNumeroTecleado(c);
        if (texto.isEmpty()) continue;
        if (const auto n = VbConvert::readTypedNumber(texto)) leidos.insert(c->TsrCmp()->Nombre.toUpper(), *n);
    }
    return leidos;
}

// Without loaded parameters, or with an unknown name, the result is an empty Variant, which
// Verdadero reads as false and DecimalDe as zero.
Variant ParametroGeneral(const QString& nombre) {
    if (auto p = appdef::Sesion().ParametrosAPP)
        if (const TsrParametro* x = p->Buscar(nombre)) return x->Valor();
    return Variant();
}

// The opening month is written as the last two digits of the fiscal year plus "00": year 2024
// gives "2400". It is returned when that month holds at least one entry that is neither
// pre-approved nor annulled. An empty result also covers a missing connection, a year that is not
// four characters long and a query that did not open.
QString MesAperturaPendiente(dbaccess::TsrADO* ed) {
    const QString anio = Sesion().anioFiscal.trimmed();
    if (!ed || anio.size() != 4) return QString();
    const QString mes = anio.right(2) + QStringLiteral("00");
    auto rs = ed->OpenRS(QStringLiteral("SELECT 1 FROM documentosentrada WHERE Mes = ") + ado::sqlLiteral(mes) +
                         QStringLiteral(" AND PreAprobado = 0 AND ANULADO = 0 LIMIT 1"));
    return rs && !rs->isEOF() ? mes : QString();
}

// Builds a text for messages, one "type number (quantity)" per unapproved entry of the current
// month that contains the product, with the quantities of its lines added up. The query stops at
// five documents, so the list may be incomplete. Empty text means none were found or they could
// not be read.
QString EntradasSinAprobar(dbaccess::TsrADO* ed, const QString& producto) {
    if (!ed || producto.trimmed().isEmpty()) return QString();
    auto rs = ed->OpenRS(QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, SUM(i.Cant) FROM documentosentrada d JOIN "
                                        "itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE i.CodProducto = ") +
                         ado::sqlLiteral(producto.trimmed()) + QStringLiteral(" AND d.Mes = ") +
                         ado::sqlLiteral(Sesion().mesACT) +
                         QStringLiteral(" AND d.PreAprobado = 0 AND d.ANULADO = 0 GROUP BY d.IdDocEnt, d.TipoDocumento, "
                                        "d.NumeroDoc ORDER BY d.IdDocEnt LIMIT 5"));
    QStringList documentos;
    for (; rs && !rs->isEOF(); rs->MoveNext())
        documentos << (*rs)[0].Value().toText().trimmed() + u' ' + (*rs)[1].Value().toText().trimmed() +
                          QStringLiteral(" (") + VbFormat::format((*rs)[2].Value(), QStringLiteral("Standard")) + u')';
    return documentos.join(QStringLiteral(", "));
}

// Text is true when it is one of the listed words in any case, or a number other than zero: "1"
// and "-1" are true, "0" and "NO" are false. Null, empty and values that cannot be converted count
// as false, so a permission read through here is refused when in doubt.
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

// Without the national/imported distinction both maxima take the MaxDesNal value. TasaDescuento
// can then choose by origin without looking at the flag.
void DialogoItems::CargarParametros() {
    LanzarPrecioMinimo = Verdadero(ParametroGeneral(QStringLiteral("LANZARPRECIOMINIMO")));
    DISTINGUIR_NAL_IMP = Verdadero(ParametroGeneral(QStringLiteral("DISTINGUIR_NAL_IMP")));
    MaxDN = MaxDI = DecimalDe(ParametroGeneral(QStringLiteral("MaxDesNal")));
    if (DISTINGUIR_NAL_IMP) MaxDI = DecimalDe(ParametroGeneral(QStringLiteral("MaxDesImp")));
}

// An unknown customer type, or a query that fails, falls back to type 1 with no discount of its
// own. A stored discount of zero does not count as having one, so TasaDescuento goes on to the
// general maxima.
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

// The document type decides first: TS and TE refuse negative stock, CT allows it. For the others
// the PerExNe flag of the session's Puesto decides, and a missing connection or row leaves it
// refused.
void DialogoItems::CargarExisNeg() {
    const QString t = TipDoc.trimmed().toUpper();
    if (t == u"TS" || t == u"TE") PermiteExisNeg = false;
    else if (t == u"CT") PermiteExisNeg = true;
    else
        PermiteExisNeg = CnDoc && Verdadero(Variant(CnDoc->ObtenerDato(QStringLiteral("Puestos"), QStringLiteral("IdPuesto"),
                                                                      QString::number(Sesion().puesto), QStringLiteral("PerExNe"),
                                                                      QStringLiteral("'"), QStringLiteral("0"))));
}

// A discount tied to the customer type wins over the maxima by origin. The result is a fraction,
// and an origin other than IMP is treated as national.
Decimal DialogoItems::TasaDescuento() const {
    if (TieneDescuentoTC) return DescuentoTC;
    return Origen.toUpper() == u"IMP" ? MaxDI : MaxDN;
}

// Takes the largest allowed discount off the list price: 1000 with a rate of 0.15 gives 850. It
// reads PrecioLis as it stands, so it has to be called again whenever that price or the discounts
// change.
Currency DialogoItems::MinimoSinPiso() const {
    return PrecioLis - Currency::fromDecimal(PrecioLis.toDecimal() * TasaDescuento());
}

// The present maxima travel as editable parameters inside the authorization dialog, and the new
// figures are read back from the same object. No member changes until Autorizar has returned true.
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
        // TasaDescuento prefers the customer type's discount over the maxima, so the newly
        // authorized figures would have no effect while this flag stayed on.
        TieneDescuentoTC = false;
        nal = DecimalDe(prm.Item(QStringLiteral("Max. Dto. Nal")).Valor());
        imp = DecimalDe(prm.Item(QStringLiteral("Max. Dto. Imp")).Valor());
    } else {
        nal = imp = DecimalDe(prm.Item(QStringLiteral("Max. Dto.")).Valor());
    }
    // A fraction above 1 is reported as a percentage (1.2 appears as 120) and the old maximum is
    // kept. The two maxima are judged separately, so one can be accepted while the other is
    // refused.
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

// Turns a scanned or typed text into the product's own code, matching IdProd or CodBarras. False
// means that no product matched or that the user chose none among several. A query that could not
// be opened returns true with CODIGO unchanged, so true alone does not prove that the product
// exists.
bool DialogoItems::ResolverLector(QString& CODIGO, QLineEdit* caja) {
    const bool depuracion = Sesion().modoDepuracion;
    if (depuracion) Ask::msgBox(QStringLiteral("Lector en Forma") + QString::number(UsarLector));
    // Kept prepared on the connection: a scan costs one round trip, not a preparation and a close.
    const ado::ParamValue codigo = ado::ParamValue::of(Variant(CODIGO));
    // CONCAT_WS skips null parts, so a product without a brand or reference still shows its name;
    // plain CONCAT would make the whole text null. The two positional marks are why the same value
    // is bound twice.
    auto rs = CnDoc ? CnDoc->AbrirPreparada(QStringLiteral("SELECT IdProd, CONCAT_WS(' ', NomProd, Marca, Referencia) AS NombreProd, "
                                                           "CodBarras FROM productos WHERE IdProd = ? OR CodBarras = ?"),
                                            {codigo, codigo})
                    : nullptr;
    if (!rs) {
        if (depuracion) Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet "));
        return true;
    }
    if (rs->isEOF()) return false;
    if (rs->RecordCount() > 1) {
        Ask::msgBox(QStringLiteral("Hay mas de 1 Articulo con el Mismo Codigo del Fabricante"));
        Variant dev;
        QString des, reg;
        long long filas = 0;
        // No choice leaves the scanned text where it was. A choice is a product's own code: the
        // lookup goes on with it, or leaving the box would search for it again as a name.
        if (!GeneralBD::BuscarEnLista(QStringLiteral("1200, 40000, 1800"), QString(), 1, dev, QString(), des, reg, filas,
                                      QStringLiteral("BOUND"), QString(), QString(), nullptr, rs))
            return false;
        CODIGO = dev.toText();
        if (caja) caja->setText(CODIGO);
        return true;
    }
    if (depuracion)
        Ask::msgBox(QStringLiteral("CodigoBarras") + (caja ? caja->text() : QString()) + QStringLiteral("\r\nCodigoInterno: ") + CODIGO);
    // The code stored in the row replaces the text even when the match was by barcode, so the box
    // and the caller go on with the internal code.
    CODIGO = (*rs)[QStringLiteral("IdProd")].Value().toText();
    if (caja) caja->setText(CODIGO);
    return true;
}

// The chosen code is put in the box before the stock is looked up, and the focus returns to the
// box whether or not something was chosen. PrecioMinimo is computed after ElegirProducto because
// that call may have set a new PrecioLis. The box must not be null.
bool DialogoItems::BuscarProducto(const Busqueda& b, QLineEdit* caja) {
    QString codigo;
    const bool elegido = ElegirProducto(b, codigo);
    if (elegido) {
        caja->setText(codigo);
        MostrarExistencias(codigo);
    }
    PrecioMinimo = MinimoSinPiso();
    caja->setFocus();
    return elegido;
}

// Builds the search condition, hands it to the view as parameters, runs the generated statement
// and lets the user pick a row in the list window. The code and PrecioLis change once a row has
// been picked; each earlier exit returns false and leaves both alone.
bool DialogoItems::ElegirProducto(const Busqueda& b, QString& codigo) {
    const QString c = GeneralBD::ClausulaBusqueda(b.texto.trimmed(), b.columna, b.modo);
    // Views receive the condition in two forms: `sw` is the bare condition and `cw` the same with
    // its WHERE. "WHERE Marca = 'X'" gives " Marca = 'X'" and the full text. Without a criterion
    // `sw` stays "-1", which MySQL takes as true for every row, and `cw` stays empty.
    QString sw = QStringLiteral("-1"), cw;
    if (c.trimmed().startsWith(QStringLiteral("WHERE"))) {
        // The condition stays whole: cut to 200 characters it could end inside a quoted word.
        sw = c.trimmed().mid(5);
        cw = c;
    }
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    // The views object is shared with SentenciaVista, which sets its own connection, so it must be
    // set again before each use. The session's connection is preferred and the document's is the
    // fallback.
    vistas.setEntornoDatos(Sesion().fmED ? Sesion().fmED : CnDoc);
    dataforms::TsrVistaPtr v = vistas.IdSql(b.vista, QStringLiteral("VISTA"));
    if (!v) return false;
    // A parameter the view does not declare is passed over, here and below, which lets one search
    // routine serve views with different parameters.
    for (const auto& [nombre, valor] : b.opciones)
        if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(Variant(valor));
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausulaSW"))) p->setClausulaPrograma(sw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausulaCW"))) p->setClausulaPrograma(cw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("ClausWHERE"))) p->setClausulaPrograma(cw);
    if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("TC"))) p->setValor(Variant(TC));
    // These come after the options and the customer type, so a value given by the caller replaces
    // an earlier one set on the same parameter.
    for (const auto& [nombre, valor] : b.valores)
        if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(valor);
    if (!vistas.GenerarSQL(v)) return false;
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
    dbaccess::TsrADO* filas = b.entorno ? b.entorno : CnDoc;
    auto rs = filas ? filas->OpenRS(v->StrSQL, ado::adLockReadOnly, ado::adOpenStatic, false, true) : nullptr;
    if (!rs) {
        if (!b.errorVista.isEmpty()) Ask::msgBox(b.errorVista);
        else
            Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba consultar las Existencias.\r\nError No. ") +
                        QString::number(filas ? filas->LastErrorNumber() : 0) + QStringLiteral(": ") +
                        (filas ? filas->LastErrorDesc() : QString()));
        return false;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"), vbInformation,
                    QStringLiteral("Intente con otro codigo"));
        return false;
    }
    GeneralBD::PeticionLista pet;
    pet.anchos = b.anchos;
    pet.colDep = 1;
    pet.rs = rs;
    PresionoF1 = true;
    GeneralBD::RespuestaLista r;
    if (const auto& ventana = GeneralBD::VentanaListaInstalada()) r = ventana(pet);
    PresionoF1 = false;
    if (!r.devolvioDato) return false;
    codigo = r.valorDev;
    // A search can bring its own way of reading the price. It receives the same recordset the list
    // worked on, so it depends on the row where the list left it.
    if (b.precio) {
        PrecioLis = b.precio(rs);
        return true;
    }
    // The price of the chosen row: "PrecioVenta", or "Precio" in the counter's price view.
    Variant precio;
    if (!rs->isEOF() && !rs->isBOF()) {
        for (const QString& c : {QStringLiteral("PrecioVenta"), QStringLiteral("Precio")})
            if (TsrAdoBL::ExisteCampoRS(rs, c)) {
                precio = (*rs)[c].Value();
                break;
            }
    }
    // A row without a price gives zero here, since converting a null would raise an error after
    // the user had already chosen.
    PrecioLis = precio.isNull() || precio.isEmpty() ? Currency() : precio.cCur();
    codigo = r.valorDev;
    return true;
}

// Positions and sizes come in twips, 1440 to the inch, and are converted to pixels one by one.
void DialogoItems::UbicarTw(QWidget* w, int x, int y, int ancho, int alto) {
    w->setGeometry(TsrTwips::toPixels(x), TsrTwips::toPixels(y), TsrTwips::toPixels(ancho), TsrTwips::toPixels(alto));
}

// Starts from the widget's own font, so attributes not given here keep their values. The font is
// only returned; the caller has to apply it.
QFont DialogoItems::FuenteDiseno(const QWidget* w, const char* familia, double puntos, bool negrita, bool cursiva) {
    QFont f = w->font();
    f.setFamily(QString::fromLatin1(familia));
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

// True means there are lines to stand on, not that CodInicial was found. When it is missing, the
// first line is selected and shown here; when it is found, showing it is left to the caller.
// MoveFirst comes before Find because an ADO search starts at the current row.
bool DialogoItems::IrALineaInicial() {
    if (!RsPrimary || RsPrimary->State() != ado::adStateOpen || RsPrimary->RecordCount() < 1) return false;
    RsPrimary->MoveFirst();
    RsPrimary->Find(QStringLiteral("CodProducto = ") + ado::sqlLiteral(CodInicial));
    if (RsPrimary->isEOF()) {
        RsPrimary->MoveFirst();
        Mostrar(false);
        PosRS();
    }
    return true;
}

// The bar exists from construction on, but it joins a layout only here; a container without a
// layout leaves it unplaced.
void DialogoItems::PonerBarraEstado(QWidget* contenedor) {
    if (contenedor && contenedor->layout()) contenedor->layout()->addWidget(barra_);
}

// Builds the grid that LlenarExistencias fills. Its last two columns are hidden and just carry the
// third and fourth columns of the stock query. The grid takes no focus, so Tab passes over it on
// the way through the fields.
QGroupBox* DialogoItems::MarcoExistencias() {
    auto* marco = new QGroupBox(QStringLiteral("Existencias: "), this);
    auto* f1 = new QVBoxLayout(marco);
    dgProd_ = new QTableWidget(0, 4, marco);
    dgProd_->setObjectName(QStringLiteral("DGprod"));
    dgProd_->setHorizontalHeaderLabels({QStringLiteral("Puesto"), QStringLiteral("Existencia"), QString(), QString()});
    dgProd_->setColumnWidth(0, TsrTwips::toPixels(1400));
    dgProd_->setColumnWidth(1, TsrTwips::toPixels(1300));
    dgProd_->setColumnHidden(2, true);
    dgProd_->setColumnHidden(3, true);
    dgProd_->verticalHeader()->setVisible(false);
    dgProd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProd_->setFocusPolicy(Qt::NoFocus);
    f1->addWidget(dgProd_);
    return marco;
}

// Reads from the current row to the end and leaves the recordset there. The first two columns are
// taken by position, so the query must have at least two. The result is the stock of the session's
// own Puesto, or zero if no row is for it; it is returned even when no grid was built.
Currency DialogoItems::LlenarExistencias(ado::Recordset& rs) {
    // Read first, then shown: the grid gets its row count once and keeps its cells.
    // (Column 1 is shown; the local stock is the row's "Existencia".)
    QList<std::array<QString, 4>> filas;
    Currency local;
    const QString puesto = QString::number(Sesion().puesto);
    const int columnas = rs.Fields().Count();
    // Checked once before the loop: a query without these two columns still fills the grid but
    // yields no local stock.
    const bool conPuesto = rs.Fields().contains(QStringLiteral("IdPuesto")) && rs.Fields().contains(QStringLiteral("Existencia"));
    for (; !rs.isEOF(); rs.MoveNext()) {
        std::array<QString, 4> f;
        f[0] = rs.Fields()[0].Value().toText();
        const Currency exis = DineroDe(rs.Fields()[1].Value());
        // A fraction is shown as the footer shows it: rounded to a whole unit it would promise
        // stock that is not there.
        f[1] = VbFormat::format(Variant(exis), exis.raw() % Currency::Scale == 0 ? QStringLiteral("##,##0")
                                                                                   : QStringLiteral("##,##0.00"));
        for (int c = 2; c < 4 && c < columnas; ++c) f[c] = rs.Fields()[c].Value().toText();
        if (conPuesto && rs[QStringLiteral("IdPuesto")].Value().toText() == puesto)
            local = DineroDe(rs[QStringLiteral("Existencia")].Value());
        filas.append(f);
    }
    if (!dgProd_) return local;
    // Rows are reused between products, so a selection left from the last one would now mark a
    // different line of stock.
    dgProd_->selectionModel()->clear();
    if (dgProd_->rowCount() != filas.size()) dgProd_->setRowCount(int(filas.size()));
    for (int r = 0; r < filas.size(); ++r)
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* celda = dgProd_->item(r, c);
            // A narrower query than the previous one would leave old text in the hidden columns,
            // so those cells are removed. takeItem hands over ownership, hence the delete.
            if (c >= 2 && c >= columnas) {
                delete dgProd_->takeItem(r, c);
                continue;
            }
            if (!celda) {
                celda = new QTableWidgetItem;
                if (c == 1) celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                dgProd_->setItem(r, c, celda);
            }
            celda->setText(filas[r][c]);
        }
    return local;
}

QString DialogoItems::SentenciaProducto(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                                        const QList<std::pair<QString, Variant>>& valores) {
    return SentenciaVista(vista, codigo, entorno, valores, nullptr);
}

// The product code travels as a bound value: SentenciaVista fills `codigos` and Abrir receives
// them along with the text. `entorno` is the connection the view is built with and `abrir` the one
// it runs on. Null comes back for an unknown view or a missing connection.
ado::RecordsetPtr DialogoItems::AbrirVistaProducto(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                                              dbaccess::TsrADO* abrir, const QList<std::pair<QString, Variant>>& valores,
                                              const QString& parametro) {
    QList<ado::ParamValue> codigos;
    const QString sql = SentenciaVista(vista, codigo, entorno, valores, &codigos, parametro);
    if (sql.isEmpty() || !abrir) return nullptr;
    return dataforms::MoldesVista::Abrir(*abrir, sql, codigos);
}

// The caller's values are set on the view before moldes_ produces the statement, because Sentencia
// works from the view as it stands. An unknown view gives empty text, which AbrirVistaProducto
// treats as nothing to open.
QString DialogoItems::SentenciaVista(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                               const QList<std::pair<QString, Variant>>& valores, QList<ado::ParamValue>* codigos,
                               const QString& parametro) {
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(entorno);
    dataforms::TsrVistaPtr v = vistas.IdSql(vista, QStringLiteral("VISTA"));
    if (!v) return QString();
    for (const auto& [nombre, valor] : valores)
        if (TsrParametro* p = v->ObtenerParametro(nombre)) p->setValor(valor);
    return moldes_.Sentencia(vistas, v, vista, codigo, codigos, parametro);
}

// Turns an exception inside the step into a false result. In debug mode nothing is caught, so the
// error reaches the caller; code after a call must not count on getting false there.
bool DialogoItems::Atrapar(const std::function<void()>& paso) {
    if (Sesion().modoDepuracion) {
        paso();
        return true;
    }
    try {
        paso();
        return true;
    } catch (const UnansweredQuestion&) {
        // Passed on and not counted as a failed step. This handler has to stay ahead of the
        // general one, because handlers are tried in order.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Does nothing outside adding or editing. A save that refuses and one that throws both come back
// as false, so the caller can only tell that the line was not saved.
bool DialogoItems::GuardarItem() {
    if (!Agregando && !Editando) return false;
    bool guardado = false;
    return Atrapar([&] { guardado = Guardar(); }) && guardado;
}

// The answer is yes unless the category clearly says otherwise: a failed query, an unknown product
// and a product whose category does not join all count as managing stock.
bool DialogoItems::ManejaExistenciasDe(const QString& codigo) {
    // Read with every stock lookup: kept prepared, only the code is sent.
    auto maneja = CnDoc ? CnDoc->AbrirPreparada(QStringLiteral("SELECT c.ManejaExistencias FROM productos p JOIN categorias c ON "
                                                               "c.IdCategoria = p.Categoria WHERE p.IdProd = ?"),
                                                {ado::ParamValue::of(Variant(codigo))})
                        : nullptr;
    return !maneja || maneja->isEOF() || Verdadero((*maneja)[0].Value());
}

// Reports a failed opening itself, so callers need only test for null and should not show a second
// message.
ado::RecordsetPtr DialogoItems::AbrirExistencias(const QString& vista, const QString& codigo) {
    ado::RecordsetPtr rs = AbrirVistaProducto(vista, codigo, Sesion().fmED ? Sesion().fmED : CnDoc, CnDoc);
    if (!rs)
        Ask::msgBox(QStringLiteral("No se pudo abrir el DataSet para Actualizar Existencias"), vbInformation,
                    QStringLiteral("Error Abriendo DataSet"));
    return rs;
}

// Deletes the line RsPrimary stands on, so the cursor must be on a row. Success needs at least one
// row removed; a line that was already gone gives false.
bool DialogoItems::BorrarLinea(dbaccess::TsrADO* ed, const QString& tabla, const QString& llave) {
    if (!ed) return false;
    QString sql = QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") +
                  ado::sqlLiteral((*RsPrimary)[llave].Value().toText());
    int filas = 0;
    return ed->ExecuteSQL(sql, filas) && filas > 0;
}

// The second button, No, is the default, so pressing Enter by habit does not delete.
bool DialogoItems::ConfirmarEliminacion() {
    return Ask::msgBox(QStringLiteral("Esta seguro que desea eliminar el Item seleccionado"), vbYesNo | vbDefaultButton2,
                       QStringLiteral("ADVERTENCIA....")) == vbYes;
}

// The argument is the value of a line's key, not the name of its column. With a value just that
// line is bound again; empty means all of them. RsPrimary then becomes the parent's recordset, so
// pointers or positions taken earlier belong to the old one. Without a parent window or its
// buttons nothing changes.
void DialogoItems::EnlazarLineas(const QString& llave) {
    engine::BotonesStandard* b = FrmPadre ? FrmPadre->Botones() : nullptr;
    if (!b) return;
    if (llave.isEmpty()) b->Enlazar();
    else b->EnlazarLinea(variante.llave, llave);
    // The window's totals follow a delete as they follow a save.
    b->SubTotBD();
    RsPrimary = b->cr2();
}

void DialogoItems::TrasEliminar(long long posicion, const QString& borrada) {
    EnlazarLineas(borrada);
    if (RsPrimary && RsPrimary->RecordCount() > 0) {
        if (RsPrimary->RecordCount() < posicion) RsPrimary->MoveLast();
        else if (posicion >= 1) RsPrimary->setAbsolutePosition(posicion);
    }
    ModoLinea(QStringLiteral("Navegacion"));
    Mostrar(false);
}

// The result tells whether the line was deleted, even if reading the list again failed afterwards.
// `despues` runs only while a line remains under the cursor, so it may read RsPrimary freely.
bool DialogoItems::Eliminar(dbaccess::TsrADO* ed, const QString& tabla, const QString& llave,
                            const std::function<void()>& despues) {
    if (!ConfirmarEliminacion()) return false;
    bool borrada = false;
    const bool ok = Atrapar([&] {
        // Position and key are read before the delete, since TrasEliminar ends up with another
        // recordset in RsPrimary.
        const long long posicion = RsPrimary->AbsolutePosition();
        const QString clave = (*RsPrimary)[llave].Value().toText();
        if (!BorrarLinea(ed, tabla, llave)) return;
        borrada = true;
        // The key can be passed on only when the delete used the same column by which the window
        // knows its lines; with another column the empty value makes it bind all of them again.
        TrasEliminar(posicion, llave.compare(variante.llave, Qt::CaseInsensitive) == 0 ? clave : QString());
        if (RsPrimary && RsPrimary->RecordCount() > 0 && !RsPrimary->isEOF() && !RsPrimary->isBOF()) despues();
    });
    // A line that went while the list could not be read again is not reported as kept.
    if (!ok)
        Ask::msgBox(borrada ? QStringLiteral("Se elimino el Item, pero no se pudieron leer de nuevo los items del documento")
                            : QStringLiteral("No se Elimino el Item Seleccionado"));
    return borrada;
}

// Restores the position after EliminarItem, which may have moved the cursor or replaced the
// recordset: with 4 lines left, position 2 stays at 2 and position 5 goes to the last line.
// RsPrimary must be set and on a row when this is called.
bool DialogoItems::EliminarYMostrar() {
    const long long posicion = RsPrimary->AbsolutePosition();
    if (!EliminarItem()) return false;
    if (!RsPrimary) return true;
    if (posicion < RsPrimary->RecordCount()) RsPrimary->setAbsolutePosition(posicion);
    else if (RsPrimary->RecordCount() > 0) RsPrimary->MoveLast();
    Mostrar();
    return true;
}

// Shows for example "3 / 12" in the first panel. A cursor before the first or after the last line
// shows position 0, and a closed recordset shows "0 / 0".
void DialogoItems::PosRS() {
    long long posicion = 0;
    long long filas = 0;
    if (RsPrimary && RsPrimary->State() != 0) {
        filas = RsPrimary->RecordCount();
        // ADO reports an unknown position as a negative number, which the lower bound of 0 keeps
        // off the panel.
        if (!RsPrimary->isBOF() && !RsPrimary->isEOF()) posicion = std::max<long long>(0, RsPrimary->AbsolutePosition());
    }
    barra_->TextoPanel(1, QString::number(posicion) + QStringLiteral(" / ") + QString::number(filas));
}

// Returns the formatted price as well as showing it, so a caller can use the same text elsewhere.
QString DialogoItems::PanelPrecio() {
    const QString precio = VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency"));
    barra_->TextoPanel(2, QStringLiteral("PV: ") + precio);
    return precio;
}

void DialogoItems::PanelExisGlobal() {
    barra_->TextoPanel(3, QStringLiteral("Exis. Glob: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
}

void DialogoItems::PanelExisLocal() {
    barra_->TextoPanel(4, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisLoc), QStringLiteral("Standard")));
}

// Asks only while a line is being typed. Answer 0 is the first choice, leaving anyway, and drops
// the line through CancelarItem; any other answer keeps the dialog open.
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

// Finishes the document in a fixed order: the pending line, the means of payment, then closing. A
// new line with a blank code is dropped, while one with a code is saved first. If the save or the
// payment fails, the dialog stays open and Imprimir is not set.
void DialogoItems::Terminar(const QString& codigoPendiente) {
    if (Agregando) {
        if (codigoPendiente.trimmed().isEmpty()) {
            CancelarItem();
        } else {
            // Cleared so that a key from an earlier save is not bound in place of this one. If the
            // save sets none, EnlazarLineas takes the empty value and binds all the lines.
            LineaGuardada.clear();
            if (!GuardarItem()) return;
            // The total handed on includes the line just saved.
            EnlazarLineas(LineaGuardada);
        }
    }
    if (!mFacturacion::RegistrarMediosPago(Llave.toText(), TotalDocumento(), VariableFP)) return;
    // A line being edited, unlike a new one, is not saved above; the user is asked about it here.
    if (!PuedeDescargar()) return;
    Imprimir = true;
    hide();
    QDialog::done(Accepted);
}

// AlDescargar runs only once the closing is certain; a refused close must leave the dialog usable.
void DialogoItems::closeEvent(QCloseEvent* e) {
    if (!PuedeDescargar()) {
        e->ignore();
        return;
    }
    AlDescargar();
    QDialog::closeEvent(e);
}

// QDialog sends the Escape key here. It acts as Cancel while a line is being typed and as Close
// otherwise, through the same handler as the buttons.
void DialogoItems::reject() {
    StepRunner::guardEvent(QStringLiteral("cmdBD_Click"), [this] { cmdBD_Click(Agregando || Editando ? 6 : 8); });
}

// The flags are dropped first, so PuedeDescargar finds no open line and asks nothing.
void DialogoItems::Cerrar() {
    Agregando = Editando = false;
    hide();
    QDialog::done(Rejected);
}

// Waits for the event loop, so the loading code that calls this can finish before the dialog
// closes. The dialog is the timer's context, which means nothing runs if it is destroyed first.
void DialogoItems::CerrarTrasCarga(const QString& mensaje) {
    QTimer::singleShot(0, this, [this, mensaje] {
        if (!mensaje.isEmpty()) Ask::msgBox(mensaje, vbOKOnly);
        Cerrar();
    });
}

// ---------------------------------------------------------------------------------------------
// Field and code-box events

void DialogoItems::ConectarCampos(const QList<dataforms::TsrCampo*>& campos, int desde) {
    // The handlers capture the index, not just the field, so they hold only while the list keeps
    // its order. `desde` lets a caller connect just the fields from that position on.
    for (int i = desde; i < campos.size(); ++i) {
        dataforms::TsrCampo* c = campos[i];
        // Removes the links from an earlier call; otherwise each event would run its handler
        // twice.
        c->disconnect(this);
        connect(c, &dataforms::ControlCampo::RecibioEnfoque, this, [this, i] {
            // Passed on the way to or back from a refused field: nothing computes from it.
            if (VolviendoAlRechazado()) return;
            StepRunner::guardEvent(QStringLiteral("Campos_GotFocus"), [this, i] { Campos_GotFocus(i); });
        });
        connect(c, &dataforms::ControlCampo::KeyDown, this, [this, i](int& KeyCode, int&) {
            const int k = KeyCode;
            StepRunner::guardEvent(QStringLiteral("Campos_KeyDown"), [this, i, k] { Campos_KeyDown(i, k); });
        });
        connect(c, &dataforms::ControlCampo::KeyPress, this, [this, i](int& KeyAscii) {
            if (KeyAscii != 13) return;
            StepRunner::guardEvent(QStringLiteral("Campos_KeyPress"), [this, i] { Campos_KeyPress(i, 13); });
            // Setting the key to zero consumes Enter once the handler has run, so the field does
            // not act on it as well.
            KeyAscii = 0;
        });
        connect(c, &dataforms::ControlCampo::PerdioEnfoque, this, [this, c, i](Qt::FocusReason razon) {
            // The fields the focus passes on its way to and back from a refused one are not checked.
            if (validando_ || esperaFoco_ || !isVisible() || HaciaDescarte(razon)) return;
            // The number check comes first and cuts the expression short, so Campos_Validate never
            // works on a refused word. Moving to the Save button skips only that first check;
            // Campos_Validate still runs.
            ComprobarAlSalir(c, [&] {
                // A word in a number field stops here: the fields after it compute from it.
                return ((Agregando || Editando) && QApplication::focusWidget() != botones_.value(7) && NumeroRechazado(c)) ||
                       Campos_Validate(i);
            });
        });
    }
}

// A box left by clicking Cancel or Close is not checked: those drop the line being typed. Reached
// by Tab, the user may go on past them, so the box is checked.
bool DialogoItems::HaciaDescarte(Qt::FocusReason razon, const QWidget* cancelar, const QWidget* cerrar) {
    // By the time a widget learns that it lost the focus, Qt has already recorded the one that
    // gets it, so this is the destination and not the field being left.
    const QWidget* hacia = QApplication::focusWidget();
    if (!hacia || (hacia != cancelar && hacia != cerrar)) return false;
    // The state of the mouse buttons also catches a click whose focus change carries another
    // reason.
    return razon == Qt::MouseFocusReason || QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool DialogoItems::HaciaDescarte(Qt::FocusReason razon) const {
    return HaciaDescarte(razon, botones_.value(6), botones_.value(8));
}

// Checks a single number field for dialogs that pass their own buttons. Nothing is checked outside
// adding or editing, nor on the way to the Save button.
void DialogoItems::PalabraAlSalir(dataforms::TsrCampo* c, Qt::FocusReason razon, const QWidget* guardar, const QWidget* cancelar,
                                  const QWidget* cerrar) {
    if (VolviendoAlRechazado() || !isVisible() || !(Agregando || Editando)) return;
    if (HaciaDescarte(razon, cancelar, cerrar) || (guardar && QApplication::focusWidget() == guardar)) return;
    ComprobarAlSalir(c, [&] { return NumeroRechazado(c); });
}

void DialogoItems::ComprobarAlSalir(dataforms::TsrCampo* c, const std::function<bool()>& rechaza) {
    // A check may open a message box, which takes the focus and fires the leaving events again;
    // the flag keeps those from starting a second check.
    validando_ = true;
    bool quedarse = false;
    StepRunner::guardEvent(QStringLiteral("Campos_Validate"), [&] { quedarse = rechaza(); });
    validando_ = false;
    if (!quedarse) return;
    // The focus cannot be handed back while Qt is still moving it, so that waits for the next turn
    // of the event loop. Until then this flag silences the checks of the fields passed on the way.
    esperaFoco_ = true;
    QTimer::singleShot(0, c, [this, c] {
        c->SetFocus();
        esperaFoco_ = false;
    });
}

// A popup or another window taking the focus does not count as leaving: the control gets it back
// afterwards. The same holds while a check is already running.
bool DialogoItems::Saliendo(const QFocusEvent& e) const {
    if (HaciaDescarte(e.reason())) return false;
    return !validando_ && e.reason() != Qt::PopupFocusReason && e.reason() != Qt::ActiveWindowFocusReason && isVisible();
}

// Does for plain controls what ComprobarAlSalir does for form fields. `validar` returns true to
// keep the user in the control, and the focus is returned once the present change has finished.
void DialogoItems::AlSalir(QWidget* control, const QFocusEvent& e, const QString& nombre, const std::function<bool()>& validar) {
    if (!Saliendo(e)) return;
    validando_ = true;
    bool quedarse = false;
    StepRunner::guardEvent(nombre, [&] { quedarse = validar(); });
    validando_ = false;
    if (quedarse) QTimer::singleShot(0, control, [control] { control->setFocus(); });
}

void DialogoItems::TeclaCodigo(const QString& nombre, const std::function<void()>& tecla, const QString& prefijo) {
    StepRunner::guardEvent(nombre, [&] {
        StepRunner run(Sesion().modoDepuracion);
        run.setErrorHandler([](const StepRunner::StepError& err) {
            // Error 5, Visual Basic's invalid procedure call, ends the keystroke without a
            // question; other errors are put to the user.
            return err.number == 5 ? StepRunner::Reaction::Abort : StepRunner::Reaction::Ask;
        });
        if (!prefijo.isEmpty()) run.setMessagePrefix(prefijo);
        run.step(nombre, tecla);
    });
}

// ---------------------------------------------------------------------------------------------
// Search views

QString& DialogoItems::VistaBusquedaSesion() { return Sesion().ultimaVistaItems; }

// Gives the title stored for a view row, or the default when there is no connection, the title is
// blank or the lookup answered "Error". Passing an empty default therefore lets a caller see that
// nothing was found, as VistaSinCriterio does.
QString DialogoItems::VistaTabla(const QString& id, const QString& predeterminada) {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return predeterminada;
    const QString t = ed->ObtenerDato(dataforms::TsrVistas::TablaVistasArchivo(), QStringLiteral("ID"), id, QStringLiteral("Titulo"),
                                      QStringLiteral("'"), predeterminada);
    // A views table that cannot be read names no view.
    return t.trimmed().isEmpty() || t.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0 ? predeterminada : t.trimmed();
}

// Picks the view for a search without a criterion: first the one remembered for the session, then
// the first listed row with a title, and last the slow stock view. Only that last one asks for
// confirmation. An empty result means that the user declined.
QString DialogoItems::VistaSinCriterio(const QStringList& filas, bool recordarSi) {
    if (!VistaBusquedaSesion().isEmpty()) return VistaBusquedaSesion();
    const QString cd = QStringLiteral("03ExistenciasGlbVentasCD");
    QString vista;
    for (const QString& fila : filas) {
        vista = VistaTabla(fila, QString());
        if (!vista.isEmpty()) break;
    }
    if (vista.isEmpty()) vista = cd;
    if (vista.compare(cd, Qt::CaseInsensitive) != 0) {
        VistaBusquedaSesion() = vista;
        return vista;
    }
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("ADVERTENCIA..."),
        QStringLiteral("Esta consulta sin especificar un criterio de busqueda puede ser extremadamente lenta. \r\n"
                       "Se recomienda obtener actualzaciones automáticas o especificar un criterio de busqueda\r\n\r\n"
                       "¿Desea continuar sin especificar un criterio de busqueda?"),
        QStringLiteral("Sí; No; Ignorar Siempre"), 1, 1, 2000);
    // Answers are numbered in the order of the choices. No (1) gives up, Ignorar Siempre (2)
    // remembers the view for the session so the question does not return, and Sí (0) goes on this
    // time, remembering it only if `recordarSi` is set.
    if (r == 1) return QString();
    if (r == 2 || recordarSi) VistaBusquedaSesion() = vista;
    return vista;
}

// ---------------------------------------------------------------------------------------------
// Line buttons

QPushButton* DialogoItems::CrearBotones(QWidget* panel) {
    // The indexes given here are the ones cmdBD_Click and FijarModoBotones work with, so the three
    // must change together. Close, index 8, is created apart as a child of the dialog and
    // returned, because the caller places it outside this panel.
    auto* lay = new QGridLayout(panel);
    lay->setSpacing(2);
    const struct {
        int indice;
        const char* ayuda;
        const char* texto;
        int fila;
        int columna;
    } botones[] = {
        {0, "Primer registro", "|<", 0, 0},   {1, "Registro anterior", "<", 0, 1}, {2, "Registro Siguiente", ">", 0, 2},
        {3, "Ultimo registro", ">|", 0, 3},   {11, "Busqueda", "?", 0, 4},         {4, "Nuevo registro", "+", 1, 0},
        {5, "Editar registro", "E", 1, 1},    {6, "Cancelar", "X", 1, 2},          {7, "Guardar", "G", 1, 3},
        {9, "Eliminar", "-", 1, 4},
    };
    for (const auto& b : botones) {
        auto* boton = new QPushButton(QString::fromUtf8(b.texto), panel);
        boton->setObjectName(QStringLiteral("cmdBD%1").arg(b.indice));
        boton->setToolTip(QString::fromUtf8(b.ayuda));
        boton->setFixedSize(TsrTwips::toPixels(495), TsrTwips::toPixels(495));
        // In a QDialog a push button is auto-default, so Enter pressed in a field could trigger
        // one of these.
        boton->setAutoDefault(false);
        lay->addWidget(boton, b.fila, b.columna);
        botones_.insert(b.indice, boton);
    }
    botones_[6]->setEnabled(false);
    botones_[7]->setEnabled(false);
    auto* cerrar = new QPushButton(QStringLiteral("X"), this);
    cerrar->setObjectName(QStringLiteral("cmdBD8"));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setAutoDefault(false);
    botones_.insert(8, cerrar);
    for (auto it = botones_.cbegin(); it != botones_.cend(); ++it) {
        const int i = it.key();
        connect(it.value(), &QPushButton::clicked, this, [this, i] {
            StepRunner::guardEvent(QStringLiteral("cmdBD_Click"), [this, i] { cmdBD_Click(i); });
        });
    }
    return cerrar;
}

// Navigation enables moving and closing, plus adding, editing and deleting as far as the section
// permits; editing enables only Cancel and Save. Without a form definition the three permitted
// actions stay off. An unknown mode changes nothing, and Search is left alone in both.
void DialogoItems::FijarModoBotones(const QString& Modo) {
    const QString m = Modo.toUpper();
    const bool navegar = m == u"NAVEGACION";
    if (!navegar && m != u"EDICION") return;
    appdef::cSeccion* d = FrmCfg ? &FrmCfg->SeccionD() : nullptr;
    const auto fijar = [this](int i, bool v) {
        if (QPushButton* b = botones_.value(i)) b->setEnabled(v);
    };
    for (int i = 0; i <= 3; ++i) fijar(i, navegar);
    fijar(4, navegar && d && d->PermitirADD);
    fijar(5, navegar && d && d->PermitirEDIT);
    fijar(6, !navegar);
    fijar(7, !navegar);
    fijar(8, navegar);
    fijar(9, navegar && d && d->PermitirDELETE);
    // The default mark is removed on each mode change, so case 4 of cmdBD_Click has to set it
    // after changing the mode.
    if (QPushButton* g = botones_.value(7)) g->setDefault(false);
}

// True means that the line has already affected costs and the user has been told. A section
// without the key field has no lock. A missing connection or an unreadable flag throws, which
// stops the caller's step and keeps it from passing as unlocked. RsPrimary must be on the line in
// question.
bool DialogoItems::CandadoCosto(const QString& mensaje, const QString& tabla, const QString& llave) {
    appdef::cCampoPtr def;
    if (!SecCfg || !SecCfg->Campos().ExisteCmp(llave, &def)) return false;
    dbaccess::TsrADO* ed = Sesion().fmED ? Sesion().fmED : CnDoc;
    if (!ed) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    const QString r = ed->ObtenerDato(tabla, llave, (*RsPrimary)[llave].Value().toText(),
                                      QStringLiteral("AfectoCosto"), QStringLiteral("'"), QStringLiteral("0"));
    // An unread lock is no permission.
    if (r == u"Error") throw VbError(ed->LastErrorNumber() ? ed->LastErrorNumber() : 5, ed->LastErrorDesc());
    if (!Verdadero(Variant(r))) return false;
    Ask::msgBox(mensaje);
    return true;
}

// Carries out a line button: 0 to 3 move, 4 adds, 5 edits, 6 cancels, 7 saves, 8 closes and 9
// deletes. Steps are chained so that a failed one stops those after it. An index without a case
// only refreshes the status line.
void DialogoItems::cmdBD_Click(int Index) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el error N. "));
    const auto guarda = StepRunner::Ignorable::No;
    const ado::RecordsetPtr inicial = RsPrimary;
    bool fin = false;      // the handler ends without the status line
    bool saltar = false;   // straight to the status line
    // The product code comes from the column the dialog names, or from the first column when it
    // names none.
    const auto primera = [this] {
        return variante.columnaCodigo.isEmpty() ? RsPrimary->Fields()[0].Value() : (*RsPrimary)[variante.columnaCodigo].Value();
    };
    const auto refrescar = [&] {
        return run.step(QStringLiteral("Refrescar"), [&] { RefrescarLinea(primera().toText()); }) &&
               run.step(QStringLiteral("EstaEnLista"), [&] {
                   QString c = primera().toText();
                   EstaEnLista(c, QString());
               });
    };
    const auto mostrar = [&](bool limpiar) { return run.step(QStringLiteral("Mostrar"), [&] { Mostrar(limpiar); }); };
    const auto habilitado = [this](int i) { return botones_.value(i) && botones_.value(i)->isEnabled(); };

    run.step(QStringLiteral("Filas"), [&] {
        // Without lines only adding, cancelling, saving and closing make sense; the others would
        // touch a row that does not exist.
        saltar = (!RsPrimary || RsPrimary->RecordCount() < 1) && Index != 4 && Index != 6 && Index != 7 && Index != 8;
    });
    if (!saltar && !run.aborted()) switch (Index) {
        case 0:
            (void)(run.step(QStringLiteral("Mover"), [&] { RsPrimary->MoveFirst(); }) && mostrar(false) && refrescar());
            break;
        case 1:
        case 3: {
            run.step(QStringLiteral("Mover"), [&] {
                if (Index == 3) {
                    RsPrimary->MoveLast();
                    return;
                }
                if (!RsPrimary->isBOF()) RsPrimary->MovePrevious();
                if (RsPrimary->isBOF()) RsPrimary->MoveFirst();
            });
            bool nulo = false;
            run.step(QStringLiteral("Nulo"), [&] { nulo = primera().isNull(); });
            // A row whose code is null has nothing to look up, so neither the refresh nor the
            // display runs for it.
            if (!nulo && refrescar()) (void)mostrar(false);
            break;
        }
        case 2:
            (void)(run.step(QStringLiteral("Mover"), [&] {
                if (!RsPrimary->isEOF()) RsPrimary->MoveNext();
                if (RsPrimary->isEOF()) RsPrimary->MoveLast();
            }) && mostrar(false) && refrescar());
            break;
        case 4:
            // The handler can be reached by index without a click, so the button's state is tested
            // here to keep the section's permissions in force.
            if (!habilitado(4)) break;
            (void)(run.step(QStringLiteral("Nuevo"), [&] {
                if (SecCfg) SecCfg->CancelarTodo();
                if (QLineEdit* c = CajaCodigo()) c->clear();
                Agregando = true;
                Editando = false;
                if (SecCfg) SecCfg->NuevoRegistro();
                ModoLinea(QStringLiteral("Edicion"));
                if (QLineEdit* c = CajaCodigo()) c->setFocus();
                if (QPushButton* g = botones_.value(7)) g->setDefault(variante.guardarPorDefecto);
                if (QLabel* l = EtiquetaProducto()) l->clear();
            }) && mostrar(true));
            break;
        case 5: {
            bool sinFila = false;
            run.step(QStringLiteral("Fila"), [&] { sinFila = RsPrimary->isBOF() || RsPrimary->isEOF(); });
            if (sinFila || run.aborted()) {
                fin = true;
                break;
            }
            if (!habilitado(5)) break;
            // The lock applies only to dialogs that ask for it. Depending on the dialog, it
            // follows either the source's effect on costs or the document types CO and FC.
            const bool conCandado = variante.candados && (variante.candadoEditarPorCostos
                                                              ? FUENTE && FUENTE->AfectaCostos()
                                                              : TipDoc.toUpper() == u"CO" || TipDoc.toUpper() == u"FC");
            bool bloqueado = false;
            // Run as a step that cannot be ignored: skipping an error here would open for editing
            // a line whose lock was never read.
            if (conCandado && !run.step(QStringLiteral("Candado"), [&] {
                    bloqueado = CandadoCosto(QStringLiteral("Este Item ya Afectó Costo. No se puede modificar en este momento"),
                                             variante.tabla, variante.llave);
                }, guarda))
                break;
            if (bloqueado) {
                fin = true;
                break;
            }
            run.step(QStringLiteral("Editar"), [&] {
                CodigoArt = CajaCodigo() ? CajaCodigo()->text() : QString();
                Editando = true;
                Agregando = false;
                if (SecCfg) SecCfg->CancelarTodo();
                ModoLinea(QStringLiteral("Edicion"));
                if (SecCfg) {
                    // The call gets a copy, so variante.tabla keeps its value whatever is done
                    // with the argument.
                    QString tabla = variante.tabla;
                    SecCfg->EditarRegistro(tabla, RsPrimary);
                }
                if (QLineEdit* c = CajaCodigo()) c->setFocus();
            });
            break;
        }
        // The stored line is shown again over what was typed, then the buttons go back to
        // navigation. The flags drop last, so they stay set if the display fails.
        case 6:
            (void)(mostrar(false) && run.step(QStringLiteral("Modo"), [&] {
                ModoLinea(QStringLiteral("Navegacion"));
                Agregando = Editando = false;
            }));
            break;
        case 7: {
            // Taken before the save, since the flag is cleared and RsPrimary replaced before the
            // new position is worked out.
            const bool nuevo = Agregando;
            long long posicion = -1;
            if (inicial && inicial->State() == ado::adStateOpen && !inicial->isBOF() && !inicial->isEOF())
                posicion = inicial->AbsolutePosition();
            // An edited line is known by its key now; a new one's key comes from the save.
            LineaGuardada.clear();
            if (!nuevo && posicion >= 1 && TsrAdoBL::ExisteCampoRS(inicial, variante.llave))
                LineaGuardada = (*inicial)[variante.llave].Value().toText();
            // A failed save ends here without touching the mode or the flags, so the user can
            // correct the line and try again.
            if (!GuardarItem()) {
                fin = true;
                break;
            }
            (void)(run.step(QStringLiteral("Enlazar"), [&] { EnlazarLineas(LineaGuardada); }) &&
                run.step(QStringLiteral("Modo"), [&] { ModoLinea(QStringLiteral("Navegacion")); }) &&
                run.step(QStringLiteral("Refrescar"), [&] { RefrescarLinea(CajaCodigo() ? CajaCodigo()->text() : QString()); }) &&
                run.step(QStringLiteral("Posicion"), [&] {
                    // A copy of their own of the lines the window now holds, in the order it shows
                    // them (it holds what reading them again would give).
                    if (variante.copiaAlGuardar && RsPrimary) RsPrimary = RsPrimary->copy(true);
                    if (!RsPrimary || RsPrimary->RecordCount() < 1) return;
                    // A new line is expected at the end of the list, while an edited one returns
                    // to its old position if that still exists.
                    if (nuevo) {
                        RsPrimary->MoveFirst();
                        RsPrimary->MoveLast();
                    } else if (posicion >= 1 && posicion <= RsPrimary->RecordCount()) {
                        RsPrimary->setAbsolutePosition(posicion);
                    }
                }) &&
                mostrar(false) && run.step(QStringLiteral("Fin"), [&] {
                    Agregando = Editando = false;
                    if (QLineEdit* c = CajaCodigo()) c->setFocus();
                }));
            break;
        }
        case 8:
            run.step(QStringLiteral("Cerrar"), [&] {
                hide();
                QDialog::done(Rejected);
            });
            break;
        case 9: {
            if (!habilitado(9)) break;
            bool sinFila = false;
            run.step(QStringLiteral("Fila"), [&] { sinFila = RsPrimary->isBOF() || RsPrimary->isEOF(); });
            if (sinFila) break;
            bool bloqueado = false;
            // Deleting is locked only for types CO and FC, whatever rule editing uses. A dialog
            // may delete from another table than it edits; when it names none, the editing table
            // and key serve.
            if (variante.candados && (TipDoc.toUpper() == u"CO" || TipDoc.toUpper() == u"FC") &&
                !run.step(QStringLiteral("Candado"), [&] {
                    bloqueado = CandadoCosto(QStringLiteral("Este Item ya Afectó Costo. No se puede Eliminar en este momento"),
                                             variante.tablaEliminar.isEmpty() ? variante.tabla : variante.tablaEliminar,
                                             variante.llaveEliminar.isEmpty() ? variante.llave : variante.llaveEliminar);
                }, guarda))
                break;
            if (bloqueado) {
                fin = true;
                break;
            }
            bool eliminado = false;
            run.step(QStringLiteral("Eliminar"), [&] { eliminado = EliminarYMostrar(); });
            // A refused or failed delete leaves the position unchanged, so the status line is not
            // rewritten.
            if (!eliminado) fin = true;
            break;
        }
        default:
            break;
        }
    if (fin || run.aborted() || Index == 8) return;
    PosRS();
}

}  // namespace telvar::documents::items
