/*
 * Decides what Enter does on a field, supplies field values for SQL variables and fills the
 * dependent fields of an account form. The Enter decision depends on its arguments alone; the
 * other two work through the callbacks of CamposVentana. In RellenoPuc the two event methods
 * choose what to fill, Buscar reads one column per call and Escribir puts it in its field. Writing
 * a different text raises the window's events, so one fill can set off another.
 */
#include "EventosCampos.h"

#include "Ask.h"
#include "BD_ADO.h"
#include "TsrADO.h"

namespace telvar::forms {

// The tests go by precedence: a named action other than "TABSIG" comes before the lookup, and the
// lookup before the field's position. With no action, no lookup and 5 as the last visible field,
// field 2 tabs; field 5 enters the grid of a master-detail window that has one, and otherwise
// saves if a record is being edited.
TeclaEnter DecidirEnter(TipoVentana ventana, const QString& accionENTER, bool tieneBusqueda, int indice,
                        int ultimoCampoVisible, bool editando, bool tieneSub) {
    const QString a = accionENTER.toUpper();
    const AccionTecla guardarSiEdita = editando ? AccionTecla::Guardar : AccionTecla::Ninguna;
    if (!a.isEmpty() && a != QStringLiteral("TABSIG")) {
        if (a == QStringLiteral("GUARDAR")) return {true, AccionTecla::Guardar};
        if (indice < ultimoCampoVisible) return {false, AccionTecla::Ninguna};
        return {true, guardarSiEdita};
    }
    if (tieneBusqueda) return {true, AccionTecla::Describir};
    if (indice < ultimoCampoVisible) return {false, AccionTecla::Tabular};
    if (ventana == TipoVentana::MaestroDetalles && tieneSub) return {false, AccionTecla::EntrarRejilla};
    return {true, guardarSiEdita};
}

std::optional<QString> ValorVariable(TipoVentana ventana, const CamposVentana& campos, const QString& variable) {
    // Field names are raised to upper case below, so outside the master-detail window the variable
    // must already arrive in upper case to match.
    const QString v = ventana == TipoVentana::MaestroDetalles ? variable.toUpper() : variable;
    const int n = campos.cuenta ? campos.cuenta() : 0;
    for (int i = 0; i < n; ++i) {
        if (campos.nombreCampo(i).toUpper() != v) continue;
        const QString texto = campos.texto(i);
        if (ventana == TipoVentana::MaestroDetalles && texto.isEmpty() && v == QStringLiteral("TIPOCOMPROBANTE"))
            return std::nullopt;
        return texto;
    }
    // Reached when no field has the name, so a field called CLIENTE takes precedence over this
    // fixed value.
    if (v == QStringLiteral("CLIENTE")) return QStringLiteral("CV");
    Ask::msgBox(QStringLiteral("No se ha definido la variable: ") + variable);
    return std::nullopt;
}

// A lookup that finds nothing (or fails) leaves the field empty.
QString RellenoPuc::Buscar(const QString& tabla, const QString& llave, const QString& valor, const QString& columna) {
    try {
        ado::ConnectionPtr cn = ed_.CN();
        const QString r = scripts::BD_ADO::BuscarValor(tabla, llave, valor, columna, QStringLiteral("'"),
                                                       Variant(QString()), &cn);
        return r == QStringLiteral("Error") ? QString() : r;
    } catch (const std::exception&) {
        return QString();
    }
}

void RellenoPuc::Escribir(int indice, const QString& texto) {
    if (indice < campos_.cuenta()) campos_.setTexto(indice, texto);
}

void RellenoPuc::Cola(const QString& cambiado, bool auxiliares) {
    // The first six characters find the sub-account, the whole text finds the account: "11050501"
    // reads subcuentas by "110505" and puc by "11050501".
    const QString sub = cambiado.left(6);
    // The rate is looked up from the currency now in field 7, so that field must be filled before
    // this runs.
    Escribir(8, Buscar(QStringLiteral("monedas"), QStringLiteral("IdMoneda"), campos_.texto(7), QStringLiteral("Cambio")));
    if (auxiliares)
        Escribir(9, Buscar(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), sub,
                           QStringLiteral("ManejaAuxiliares")));
    Escribir(10, Buscar(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), sub, QStringLiteral("ManejaTerceros")));
    Escribir(11, Buscar(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), sub,
                        QStringLiteral("ManejaSaldosIniciales")));
    Escribir(12, Buscar(QStringLiteral("puc"), QStringLiteral("Codigo"), cambiado, QStringLiteral("Visible")));
}

void RellenoPuc::FueModificado(int indice, bool esNuevo) {
    // The form lacks the fields the fill writes: nothing to do.
    if (campos_.cuenta() < 13) return;
    if (indice == 6) {
        const QString s = campos_.texto(6);
        if (s.size() >= 6) Cola(s, false);
        return;
    }
    if (indice != 0) return;
    const QString c = campos_.texto(0);
    if (c.size() > 5) Escribir(1, Buscar(QStringLiteral("puc"), QStringLiteral("Codigo"), c, QStringLiteral("Descripcion")));
    // Fields 3 to 6 take the prefixes of 1, 2, 4 and 6 characters, and a level the code does not
    // reach is cleared: "1105" gives "1", "11", "1105" and an empty text.
    Escribir(3, c.left(1));
    Escribir(4, c.size() > 1 ? c.left(2) : QString());
    Escribir(5, c.size() > 3 ? c.left(4) : QString());
    Escribir(6, c.size() > 5 ? c.left(6) : QString());
    if (c.size() < 6) return;
    const QString sub = c.left(6);
    Escribir(2, esNuevo ? Buscar(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), sub, QStringLiteral("Naturaleza"))
                        : Buscar(QStringLiteral("puc"), QStringLiteral("Codigo"), sub, QStringLiteral("NaturalezaCta")));
    Escribir(7, Buscar(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), sub, QStringLiteral("Moneda")));
    // Kept last: it needs the currency just written, and the write to field 6 may already have run
    // Cola with six characters, so this call leaves field 12 looked up by the full code.
    Cola(c, false);
}

void RellenoPuc::SalioSubcuenta() {
    if (campos_.cuenta() < 13) return;
    const QString s = campos_.texto(6);
    if (s.size() > 5) Cola(s, true);
}

}  // namespace telvar::forms
