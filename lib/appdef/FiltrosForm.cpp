// The per-user filter step of a form: its filter tokens become a WHERE condition and typed
// parameters, asking the user to pick a voucher type, document type or account where a token
// says so.
#include <QStringList>
#include <optional>

#include "VbError.h"
#include "cAplicacion.h"
#include "mApp.h"

namespace telvar::appdef {

namespace {

// What one token yields. texto goes into the WHERE, while the parameter fields count only when
// conParametro is set. Left as constructed, for an unknown token, it adds neither a condition nor
// a parameter.
struct Condicion {
    QString texto;
    bool conParametro = false;
    QString nombre, tipo, origen;
    Variant valor;
    bool eligio = false;  // a picker chose the value
    QString campo;
};

}  // namespace

// Builds the condition in F token by token and hands it to the form only at the end, so a
// cancelled picker leaves the form's earlier CampoWhere, ValorWhere and FiltroWhere in place.
// Cancelar is written only on a cancel; the caller has to pass it in as false.
void cAplicacion::PrevForm(const cFormularioPtr& oFrm, bool& Cancelar) {
    cFormulario& f = *oFrm;
    if (f.FiltroForm.isEmpty()) {
        f.CampoWhere.clear();
        f.ValorWhere.clear();
        f.FiltroWhere.clear();
        return;
    }
    if (!f.prmts) f.prmts = std::make_shared<TsrParametros>();
    // With no parameters yet, the tokens come from FiltroForm and create them. Otherwise the
    // existing parameters are walked, and each one is evaluated again from the token kept in its
    // TAG.
    const bool primera = f.prmts->Count() < 1;

    const SesionApp& s = Sesion();
    const bool anterior32 = s.VersionPrg < QStringLiteral("3.2");
    const QString cuentas = anterior32 ? QStringLiteral("04_cuentas") : QStringLiteral("06cuentas");
    const QString cabezaCuentas = QStringLiteral("SELECT Codigo as Cuenta, Descripcion FROM ") + cuentas;
    const QString d = TsrRutinas::FechaAMD(s.FechaProg);
    QString descripcion;
    std::optional<TsrRutinas> picker;
    QString campoWhere, valorWhere;

    // Reads the current row of the session's forms list, so that row must be the form being
    // opened. Only the picker tokens that use a list call this; the others work without FormsRS.
    auto filtroUF = [&]() -> QString {
        const auto& rs = s.FormsRS;
        if (!rs) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        const Variant v = (*rs)[QStringLiteral("FiltroUF")].Value();
        return v.isNull() ? QString() : v.toText();
    };
    // A picker token: nullopt when the user declined or the list was empty.
    auto elegir = [&](const QString& sql, const QString& anchos) -> std::optional<QString> {
        // Created at the first picker token and reused by later ones; a filter without pickers
        // never builds it.
        if (!picker) picker.emplace();
        QString v;
        if (!picker->Escoger(anchos, QString(), 0, v, sql, &descripcion)) return std::nullopt;
        return v;
    };

    // Evaluates one token; false when the user cancelled a picker.
    auto evaluar = [&](const QString& token, Condicion& c) -> bool {
        auto escoger = [&](const QString& sql, const QString& anchos, const QString& campo, const QString& origen) {
            const auto v = elegir(sql, anchos);
            if (!v) return false;
            c.texto = campo + QStringLiteral(" = ") + Comillas(*v);
            c.conParametro = true;
            c.nombre = campo;
            c.tipo = QStringLiteral("TEXTO");
            c.origen = origen;
            c.valor = Variant(*v);
            c.eligio = true;
            c.campo = campo;
            return true;
        };
        // The condition text takes the literal, the parameter the typed value: for branch 2,
        // "Sucursal = 2" and the number 2. Dates and months pass a literal quoted by Comillas
        // instead.
        auto fijo = [&](const QString& campo, const QString& literal, const QString& tipo, const Variant& valor,
                        bool conParametro = true) {
            c.texto = campo + QStringLiteral(" = ") + literal;
            c.conParametro = conParametro;
            c.nombre = campo;
            c.tipo = tipo;
            c.valor = valor;
            return true;
        };
        const QString comprobantes =
            QStringLiteral("SELECT * FROM comprobantes WHERE IdComprobante IN(") + QStringLiteral("%1") + u')';
        if (token == u"ESCOGERCOMPROBANTE")
            return escoger(comprobantes.arg(filtroUF()), QStringLiteral("800; 4000"), QStringLiteral("TipoComprobante"),
                           QStringLiteral("comprobantes"));
        if (token == u"ESCOGERTD" || token == u"TIPODOCUMENTO")
            return escoger(comprobantes.arg(filtroUF()), QStringLiteral("800; 4000"), QStringLiteral("TipoDocumento"),
                           QStringLiteral("comprobantes"));
        if (token == u"ESCOGERCARTERA")
            return escoger(cabezaCuentas + QStringLiteral(" WHERE Codigo IN(") + filtroUF() + u')',
                           QStringLiteral("1200; 4000"), QStringLiteral("Cuenta"), QString());
        if (token == u"ESCOGERCTACXC" || token == u"ESCOGERCTACXP") {
            // The digit is the one the account codes must begin with. With an empty FiltroUF the
            // ManejaSaldosIniciales accounts are offered; otherwise the list itself narrows the
            // choice, which also avoids an empty IN().
            const QString digito = token == u"ESCOGERCTACXC" ? QStringLiteral("1") : QStringLiteral("2");
            const QString lista = filtroUF();
            const QString sql =
                lista.isEmpty()
                    ? cabezaCuentas + QStringLiteral(" WHERE ManejaSaldosIniciales AND Codigo LIKE '") + digito +
                          QStringLiteral("%' ")
                    : cabezaCuentas + QStringLiteral(" WHERE Codigo LIKE '") + digito +
                          QStringLiteral("%' AND Codigo IN(") + lista + u')';
            return escoger(sql, QStringLiteral("1200; 4000"), QStringLiteral("Cuenta"), QString());
        }
        if (token == u"ESCOGERCUENTA")
            return escoger(cabezaCuentas, QStringLiteral("1200; 4000"), QStringLiteral("Cuenta"), QString());
        if (token == u"AFECTAR" || token == u"PUESTO") {
            // Before 3.2 the column is Afectar and the condition stands in the WHERE alone,
            // without a parameter.
            if (anterior32)
                return fijo(QStringLiteral("Afectar"), Comillas(QString::number(s.Puesto)), QString(), Variant(), false);
            return fijo(QStringLiteral("Puesto"), Comillas(QString::number(s.Puesto)), QStringLiteral("TEXTO"),
                        Variant(s.Puesto));
        }
        if (token == u"FECHA")
            return fijo(QStringLiteral("Fecha"), Comillas(d), QStringLiteral("Fecha"), Variant::fromDate(s.FechaProg));
        if (token == u"FECHASESION")
            return fijo(QStringLiteral("FechaSesion"), Comillas(d), QStringLiteral("Fecha"),
                        Variant::fromDate(s.FechaProg));
        // CODMES means Mes from 3.2 on. This test has to come before the plain CODMES one, which
        // then receives only older versions.
        if (token == u"MESACT" || token == u"MES" || (token == u"CODMES" && !anterior32))
            return fijo(QStringLiteral("Mes"), Comillas(s.MesAbierto), QStringLiteral("Texto"), Variant(s.MesAbierto));
        if (token == u"CODMES")
            return fijo(QStringLiteral("CodMes"), Comillas(s.MesAbierto), QStringLiteral("Texto"), Variant(s.MesAbierto));
        if (token == u"SUCURSAL")
            return fijo(QStringLiteral("Sucursal"), QString::number(s.Sucursal), QStringLiteral("Texto"),
                        Variant(s.Sucursal));
        return true;  // unknown tokens add nothing
    };

    QString F;
    auto unir = [&](const QString& C) {
        // Three characters or fewer count as no condition, so the empty text of an unknown token
        // adds no stray AND. The first real condition replaces F, and later ones are joined to it.
        if (F.size() > 3) {
            if (C.size() > 3) F += QStringLiteral(" AND ") + C;
        } else {
            F = C;
        }
    };

    if (primera) {
        const QStringList piezas = f.FiltroForm.split(u'|');
        if (piezas.size() > 256) throw VbError(6, QStringLiteral("Overflow"));
        for (const QString& pieza : piezas) {
            const QString token = pieza.trimmed().toUpper();
            Condicion c;
            if (!evaluar(token, c)) {
                Cancelar = true;
                return;
            }
            // With several pickers in one filter, the last choice is the one kept for CampoWhere
            // and ValorWhere.
            if (c.eligio) {
                campoWhere = c.campo;
                valorWhere = c.valor.toText();
            }
            // The token is stored as the parameter's TAG, which is what a later call evaluates
            // again.
            if (c.conParametro)
                f.prmts->Add(c.nombre, c.tipo, QString(), Variant(), c.origen, c.valor, true, Variant(token), QString());
            unir(c.texto);
        }
    } else {
        // Items are numbered from 1, so the last index is Count itself.
        for (int i = 1; i <= f.prmts->Count(); ++i) {
            TsrParametro& p = f.prmts->Item(i);
            const QString token = p.TAG().toText().trimmed().toUpper();
            Condicion c;
            if (!evaluar(token, c)) {
                Cancelar = true;
                return;
            }
            if (c.eligio) {
                campoWhere = c.campo;
                valorWhere = c.valor.toText();
            }
            // A parameter whose TAG matches no token keeps its value and adds nothing to the
            // WHERE.
            if (c.conParametro) p.setValor(c.valor);
            unir(c.texto);
        }
    }
    if (F.size() > 3) {
        F = QStringLiteral(" WHERE ") + F;
        // A condition can exist without parameters, as with Afectar; the empty collection is then
        // dropped, and the next call starts again from FiltroForm.
        if (f.prmts->Count() == 0) f.prmts.reset();
    } else {
        F.clear();
    }
    f.CampoWhere = campoWhere;
    f.ValorWhere = valorWhere;
    f.FiltroWhere = F;
}

}  // namespace telvar::appdef
