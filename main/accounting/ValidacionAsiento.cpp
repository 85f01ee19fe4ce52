/*
 * Decides whether a detail line may be saved and fills in some of its cells on the way.
 * AntesDeGuardar runs the journal stage, the base stage and the field stage in that order and
 * stops at the first refusal. The order matters: the journal stage sets the account nature, side,
 * amounts and settlement key that the later stages read. The field stage walks the definition's
 * fields and, where a journal line starts an open item, hands over to AbrirCartera for its dates
 * and term.
 */
#include "ValidacionAsiento.h"

#include <algorithm>
#include <cmath>

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "SentenciasDefinicion.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::accounting {

namespace {

// A money cell: empty or not a number counts as 0.
Currency Dinero(const QString& texto) {
    const QString t = texto.trimmed();
    // The numeric test comes before the conversion, so cCur is not reached with text that is no
    // number.
    if (t.isEmpty() || !VbConvert::isNumeric(Variant(t))) return Currency();
    return Variant(t).cCur();
}

QString Texto(Currency c) { return Variant(c).cStr(); }

}  // namespace

// The comparison ignores case, so `Debito` finds a field defined as `DEBITO`. The pointer leads
// into ctx_.Campos and holds as long as that list is not changed; a missing field gives nullptr.
const CampoDetalle* ValidacionAsiento::BuscarCampo(const QString& nombre) const {
    for (const auto& c : ctx_.Campos)
        if (c.Nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

Variant ValidacionAsiento::Campo(const QString& nombre) const {
    const CampoDetalle* c = BuscarCampo(nombre);
    if (!c) return Variant(QString());
    const QString t = fila_.celda(c->Index + 1);
    // An empty cell takes the neutral value of its type, so callers can convert it directly. A
    // field that is not defined gives an empty text instead.
    if (t.isEmpty()) {
        const QString tipo = c->Tipo.toUpper();
        if (tipo == u"LOGICO") return Variant(false);
        if (tipo == u"NUMERO") return Variant(0);
    }
    return Variant(t);
}

void ValidacionAsiento::PonerCampo(const QString& nombre, const QString& texto) {
    // A field that the form does not define is skipped silently, so callers can write to optional
    // columns without testing for them.
    if (const CampoDetalle* c = BuscarCampo(nombre)) fila_.ponerCelda(c->Index + 1, texto);
}

void ValidacionAsiento::MarcarPrincipal(bool si) {
    // Only journal lines carry the principal mark.
    if (diario_) PonerCampo(QStringLiteral("ESPRINCIPAL"), si ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool ValidacionAsiento::AntesDeGuardar() {
    // The definition's lookups of one line's check share one time limit.
    const ado::Connection::ReadOnlyRun corrida(ctx_.ed ? ctx_.ed->CN().get() : nullptr,
                                               QStringLiteral("la definición del formulario ") + ctx_.CodForm);
    diario_ = ctx_.Tabla.toUpper() == u"DIARIO";
    // This is the grid's nature, used for tables other than the journal; EtapaDiario replaces it
    // with that of the account read from the row.
    naturaleza_ = fila_.NaturalezaCta.toUpper();
    if (diario_ && !EtapaDiario()) return false;
    if (!EtapaBase()) return false;
    return EtapaCampos();
}

bool ValidacionAsiento::EtapaDiario() {
    const QString cuenta = fila_.celda(1);
    GeneralPRG::DatosCta d;
    GeneralPRG::DatosCuenta(cuenta, d, ctx_.ed);
    if (!d.existe) {
        Ask::msgBox(cuenta + QStringLiteral(": No es una Cuenta Final"), vbOKOnly);
        return false;
    }
    // The account's base settings overwrite those in the row, so EtapaBase, which reads them from
    // there, works with this account.
    fila_.ManejaBase = d.manejaBase;
    fila_.PorcentajeBase = d.porcentaje;
    fila_.BaseMin = d.baseMinima;
    saldosIniciales_ = d.saldosIniciales;
    naturaleza_ = d.naturaleza.toUpper();
    fila_.NaturalezaCta = naturaleza_;
    const CampoDetalle* cDebito = BuscarCampo(QStringLiteral("Debito"));
    const CampoDetalle* cCredito = BuscarCampo(QStringLiteral("CREDITO"));
    // One loop reads both amounts, and comparing `c` with cDebito picks the member to fill. An
    // undefined field is passed over and leaves its member untouched.
    for (const CampoDetalle* c : {cDebito, cCredito}) {
        if (!c) continue;
        const int columna = c->Index + 1;
        const QString texto = fila_.celda(columna);
        // Read as the row's save reads it: an amount typed that does not read is told, never
        // taken as 0.
        Currency v;
        if (!texto.trimmed().isEmpty()) {
            // `tecleada` is an optional callback, so it is tested before it is called. A missing
            // result from ValorTipo and a failed parse both end in the same refusal.
            const auto n = GeneralPRG::ValorTipo(QStringLiteral("NUMERO"), texto, fila_.tecleada && fila_.tecleada(columna));
            const auto d = n ? Decimal::parse(*n) : std::nullopt;
            if (!d) {
                Ask::msgBox(GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), texto, c->Nombre), vbInformation);
                return false;
            }
            v = Currency::fromDecimal(*d);
        }
        if (v == Currency()) fila_.ponerCelda(columna, QStringLiteral("0"));
        (c == cDebito ? debito_ : credito_) = v;
    }
    // A settlement key counts for accounts with saldosIniciales; for others the cell is emptied.
    // EtapaCampos later takes a filled clave_ to mean that the line settles an existing item.
    if (BuscarCampo(QStringLiteral("CRUZARCON"))) {
        if (saldosIniciales_) {
            clave_ = Campo(QStringLiteral("CRUZARCON")).toText();
        } else {
            PonerCampo(QStringLiteral("CRUZARCON"), QString());
            clave_.clear();
        }
    }
    const Currency cero;
    if (debito_ > cero && credito_ > cero) {
        Ask::msgBox(QStringLiteral("No debe Ingresar Valores en Debito y Credito al mismo tiempo"));
        return false;
    }
    // With neither amount above 0, lado_ keeps its value, which is empty on a new object.
    // EtapaBase then skips its difference check.
    if (debito_ > cero) {
        lado_ = QStringLiteral("DEBITO");
        if (cCredito) fila_.ponerCelda(cCredito->Index + 1, QStringLiteral("0"));
    } else if (credito_ > cero) {
        lado_ = QStringLiteral("CREDITO");
        if (cDebito) fila_.ponerCelda(cDebito->Index + 1, QStringLiteral("0"));
    } else {
        // A warning only: the row is still saved.
        Ask::msgBox(QStringLiteral("Debito y Credito, No deben tener Valor 0"), vbOKOnly);
    }
    return true;
}

bool ValidacionAsiento::EtapaBase() {
    if (!fila_.ManejaBase) {
        PonerCampo(QStringLiteral("Base"), QStringLiteral("0"));
        return true;
    }
    // The amount is taken from the side of the account's nature, whereas the difference check
    // further down uses lado_, the side the line really moves.
    const Currency monto = naturaleza_ == u"DEBITO" ? Dinero(Campo(QStringLiteral("Debito")).toText())
                                                    : Dinero(Campo(QStringLiteral("Credito")).toText());
    const Currency porcentaje = Currency::fromDouble(fila_.PorcentajeBase);
    // The rate is a factor, not a whole percentage: an amount of 190,000 at 0.19 gives a base of
    // 1,000,000.
    const Currency calculada = monto / porcentaje;
    const Currency actual = Dinero(Campo(QStringLiteral("Base")).toText());
    const Currency sugerida = actual == Currency() ? calculada : Currency();
    TsrParametros p;
    p.Add(QStringLiteral("BaseCalculada"), QStringLiteral("NUMERO"), QStringLiteral("Currency"), Variant(), QString(),
          Variant(calculada), true);
    p.Add(QStringLiteral("BaseDigitada"), QStringLiteral("NUMERO"), QStringLiteral("Currency"), Variant(), QString(),
          Variant(sugerida.round(0)), false);
    // Cancelling refuses the save before the Base cell is touched.
    if (!DialogoParametros(p)) return false;
    const Currency digitada = Dinero(p.Item(QStringLiteral("BaseDigitada")).Valor().toText());
    const Currency uno = Currency::fromInt(1);
    bool descuadrada = false;
    if (lado_ == u"DEBITO" || lado_ == u"CREDITO") {
        Currency diferencia = Dinero(Campo(lado_ == u"DEBITO" ? QStringLiteral("Debito") : QStringLiteral("Credito")).toText()) -
                              digitada * porcentaje;
        if (diferencia < Currency()) diferencia = -diferencia;
        // A gap below 1 is accepted as rounding. For 190,000 at 0.19, a typed base of 999,998
        // gives 189,999.62, off by 0.38, and passes; 999,990 gives 189,998.10, off by 1.90, and
        // raises the question.
        descuadrada = diferencia >= uno;
    }
    // Starting from vbYes lets a line with no difference through without a question.
    int respuesta = vbYes;
    if (descuadrada)
        respuesta = Ask::msgBox(QStringLiteral("La Base esta descuadrada. \r\nBaseCalculada: ") +
                                    VbFormat::format(Variant(calculada), QStringLiteral("Currency")) +
                                    QStringLiteral("\r\nBaseDigitada: ") +
                                    VbFormat::format(Variant(digitada), QStringLiteral("Currency")) +
                                    QStringLiteral("\r\n¿Desea Omitir esta diferencia?"),
                                vbYesNo, QStringLiteral("Revisando Base"));
    // The typed base is stored before the answer is returned, so after a No the cell still shows
    // it for correction.
    PonerCampo(QStringLiteral("Base"), Texto(digitada));
    return respuesta == vbYes;
}

bool ValidacionAsiento::EtapaCampos() {
    // Field order matters: ESPRINCIPAL is decided from clave_, so a key found or picked for
    // CRUZARCON counts in this pass if that field comes earlier in the list.
    for (const CampoDetalle& c : ctx_.Campos) {
        const int columna = c.Index + 1;
        const QString nombre = c.Nombre.toUpper();
        const bool escoger = c.FormaGenerar.toUpper() == u"ESCOGER";
        if (escoger && diario_ && nombre == u"CRUZARCON" && saldosIniciales_ && ctx_.ed && !fila_.celda(columna).trimmed().isEmpty()) {
            // The document number of one open item names that item.
            const QString sql = Busqueda(c);
            // SqlColDep counts columns from 1 and the call receives it counted from 0: 3 becomes
            // 2, while 0 and 1 both become 0. A refused statement yields an empty list.
            const QStringList llaves =
                sql.isNull() ? QStringList()
                             : GeneralBD::PartidasDeDocumento(*ctx_.ed, sql, std::max(c.SqlColDep, 1) - 1,
                                                              fila_.celda(columna).trimmed());
            // With no match or several, the cell and clave_ stay as they were, since the number
            // does not single out one item.
            if (llaves.size() == 1) {
                fila_.ponerCelda(columna, llaves.front());
                clave_ = llaves.front();
            }
        }
        if (escoger && fila_.celda(columna).isEmpty() && c.Forzarlista) {
            bool lista = true;
            if (diario_ && nombre == u"CRUZARCON") {
                // Three cases for an empty CRUZARCON: an account without saldosIniciales has
                // nothing to pick; a line on the account's own side starts an item, so it is
                // marked and no list opens; a line on the opposite side settles an item and gets
                // the list.
                if (!saldosIniciales_) {
                    lista = false;
                } else if (lado_ == naturaleza_) {
                    Ask::msgBox(QStringLiteral("Este Asiento esta iniciando un proceso de Cartera"), vbInformation,
                                QStringLiteral("Inicio de Cartere"));
                    MarcarPrincipal(true);
                    lista = false;
                } else {
                    const QString marca = Campo(QStringLiteral("ESPRINCIPAL")).toText();
                    // The mark contradicts a line on the opposite side. The user is told and the
                    // focus callback runs if set, yet the list still opens.
                    if (!marca.isEmpty() && Variant(marca).cBool()) {
                        Ask::msgBox(QStringLiteral("Este Asiento está marcado como Principal.\r\nPero esta cuenta es de "
                                                   "Naturaleza << ") +
                                    naturaleza_ + QStringLiteral(" Pero tiene una Partida << ") + lado_ + QStringLiteral(" >>"));
                        if (fila_.enfocar) fila_.enfocar();
                    }
                }
            }
            if (lista) {
                Variant elegido;
                QString descripcion, registro;
                long long filas = 0;
                const QString sql = Busqueda(c);
                // Null is how Busqueda reports a refusal, and it refuses the whole line.
                if (sql.isNull()) return false;
                if (!GeneralBD::BuscarEnLista(c.AnchoCols, QString(), c.SqlColDep, elegido, sql, descripcion, registro, filas,
                                              QStringLiteral("BOUND")))
                    return false;
                // An empty choice is not an error here; for CRUZARCON it leaves clave_ empty, and
                // the ESPRINCIPAL step then judges the line.
                if (!elegido.toText().isEmpty()) {
                    fila_.ponerCelda(columna, elegido.toText());
                    // The item picked is the one this line settles.
                    if (diario_ && nombre == u"CRUZARCON") clave_ = elegido.toText();
                }
            }
        }
        if (nombre != u"ESPRINCIPAL" || !diario_) continue;
        // For an account of DEBITO nature with saldosIniciales: a line with a key is not
        // principal, a credit of 500 without a key is refused, and a debit of 500 without a key
        // goes on to AbrirCartera.
        if (!saldosIniciales_ || !clave_.isEmpty()) {
            MarcarPrincipal(false);
        } else if (lado_ != naturaleza_) {
            // A line that settles an item must name it, unless it moves nothing.
            if (debito_ + credito_ != Currency()) {
                Ask::msgBox(QStringLiteral("Este cuenta Maneja Cartera y no se ha especificado un asiento valido para Cruzar"));
                MarcarPrincipal(false);
                return false;
            }
        } else if (!AbrirCartera()) {
            return false;
        }
    }
    return true;
}

// Built-in definitions get their statement back directly. Company definitions need a connection,
// and Admitir receives both the defined statement and the one with the row's values. Callers test
// the result with isNull.
QString ValidacionAsiento::Busqueda(const CampoDetalle& c) const {
    const QString sql = fila_.convertirSQL ? fila_.convertirSQL(c.SqlEL) : c.SqlEL;
    if (!ctx_.DefinicionDeLaEmpresa) return sql;
    if (!ctx_.ed) return QString();
    return dataforms::SentenciasDefinicion::Admitir(*ctx_.ed, QStringLiteral("definición del formulario ") + ctx_.CodForm,
                                                    c.SqlEL, sql);
}

bool ValidacionAsiento::AbrirCartera() {
    // Without a Plazo field the term has nowhere to be stored; the user is told, but the line is
    // still marked principal and accepted.
    if (!BuscarCampo(QStringLiteral("Plazo"))) {
        Ask::msgBox(QStringLiteral("Falta el campo << Plazo >> en la Configuración del SubFormulario << ") + ctx_.CodForm +
                    QStringLiteral(" >>"));
        MarcarPrincipal(true);
        return true;
    }
    const Variant vPlazo = Campo(QStringLiteral("Plazo"));
    // Decimals are cut, so 30.9 becomes 30, and a term that is not a number counts as 0, which
    // makes the due date a requested value below.
    long plazo = VbConvert::isNumeric(vPlazo) ? long(std::trunc(vPlazo.cDbl())) : 0;
    // Returns false without touching `f` when there is no usable date, so the caller's earlier
    // value survives. A Date value is taken as it is; other values are parsed from their text.
    const auto fechaDe = [](const Variant& v, double& f) {
        if (v.isNull() || v.isEmpty() || v.toText().trimmed().isEmpty()) return false;
        if (v.type() == VarType::Date) {
            f = v.cDbl();
            return true;
        }
        const auto d = VbConvert::parseDate(v.toText());
        if (!d) return false;
        f = *d;
        return true;
    };
    double fecha = 0;
    bool pedirFecha = false;
    // An IN voucher dates each line by its own Fecha and falls back on the master's; other
    // vouchers use the master's date and fall back on the session's.
    if (ctx_.TipoComprobante.toUpper() == u"IN") {
        if (!fechaDe(Campo(QStringLiteral("Fecha")), fecha)) {
            fechaDe(ctx_.FechaMaestro, fecha);
            pedirFecha = true;
        }
    } else if (!fechaDe(ctx_.FechaMaestro, fecha)) {
        Ask::msgBox(QStringLiteral("No ha especificado una fecha en el encabezado de este documento"));
        fecha = FechaSesion();
        pedirFecha = true;
    }
    // A positive term fixes the due date by itself. Otherwise the due date goes into the
    // parameters, and the term is worked out from it.
    const bool pedirVence = plazo <= 0;
    TsrParametros p;
    if (pedirFecha)
        p.Add(QStringLiteral("Fecha Docum"), QStringLiteral("FECHA"), QStringLiteral("Medium Date"), Variant(), QString(),
              Variant::fromDate(fecha), false);
    if (pedirVence)
        p.Add(QStringLiteral("Fecha Venc"), QStringLiteral("FECHA"), QStringLiteral("Medium Date"), Variant(), QString(),
              Variant::fromDate(fecha + double(plazo)), false);
    if (ctx_.TipoComprobante.toUpper() != u"IN") {
        QString accion, mensaje = QStringLiteral("Iniciando Cartera..."), usuarioAut;
        // The authorisation receives `p`, so the dates are read from it afterwards. A refusal
        // clears the mark and stops the save.
        if (!GeneralPRG::Autorizar(QStringLiteral("06_100"), QStringLiteral("Este Asiento esta iniciando un proceso de Cartera"), 5,
                                   QString(), accion, mensaje, QStringLiteral("BD"), usuarioAut, &p)) {
            MarcarPrincipal(false);
            return false;
        }
    }
    if (pedirFecha) {
        // Rounding down drops the time of day: 45366.75 becomes 45366.
        fecha = std::floor(p.Item(QStringLiteral("Fecha Docum")).Valor().cDate());
        PonerCampo(QStringLiteral("Fecha"), VbFormat::format(Variant::fromDate(fecha), QStringLiteral("Short Date")));
    }
    double vence = fecha + double(plazo);
    if (pedirVence) {
        vence = std::floor(p.Item(QStringLiteral("Fecha Venc")).Valor().cDate());
        // The term is the distance in days: a document at 45366 due at 45396 gives 30.
        plazo = long(vence - fecha);
    }
    // Equal dates give a term of 0, which is accepted; a due date before the document refuses the
    // line.
    if (plazo < 0) {
        Ask::msgBox(QStringLiteral("La fecha de vencimiento Digitada << ") +
                    VbFormat::format(Variant::fromDate(vence), QStringLiteral("Medium Date")) +
                    QStringLiteral(" es Inferior a la fecha del Documento << ") +
                    VbFormat::format(ctx_.FechaMaestro, QStringLiteral("Medium Date")) + QStringLiteral(" >>"));
        MarcarPrincipal(false);
        return false;
    }
    PonerCampo(QStringLiteral("Plazo"), QString::number(plazo));
    MarcarPrincipal(true);
    return true;
}

}  // namespace telvar::accounting
