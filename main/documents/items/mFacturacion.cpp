/*
 * Splits a document's total over several payment forms and stores the split. It reads the sales
 * forms joined with the amounts already stored for the document, turns them into the money
 * parameters of one dialog, and shows that dialog until the sum agrees with the total. Then it
 * writes one row per form that got an amount, inside a transaction. The list of forms read at the
 * start drives both the summing and the writing, and the form's name is what links it to its
 * parameter.
 */
#include "mFacturacion.h"

#include "AdoError.h"
#include "Ask.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TransactionGuard.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "VbFormat.h"

#include <vector>

namespace telvar::documents::mFacturacion {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

struct Forma {
    QString nombre;
    Variant id;
};

QString Moneda(Currency v) { return VbFormat::format(Variant(v), QStringLiteral("Currency")); }

// The amount typed for a form, as money; what the parameter could not read as a number is 0.
Currency Monto(const TsrParametro& p) {
    const Variant& v = p.Valor();
    if (v.isEmpty() || v.isNull()) return Currency();
    if (v.isString()) return Currency::parse(v.stringValue().trimmed()).value_or(Currency());
    try {
        return v.cCur();
    } catch (const VbError&) {
        return Currency();
    }
}

}  // namespace

bool RegistrarMediosPago(const QString& IdDoc, Currency Total, const QString& FormaPago) {
    // The comparison ignores case, and any other form returns before the session's connection is
    // asked for.
    if (FormaPago.toUpper() != QStringLiteral("MULTIPLE")) return true;

    dbaccess::TsrADO& ed = SesionED();
    // The LEFT JOIN keeps forms that have no row for this document yet; they arrive with 0.
    // "MULTIPLE" is left out because it is the marker that asks for the split.
    const QString sql =
        QStringLiteral("SELECT f.*, IF(d.Id IS NULL, '', d.Id)ID, IF(d.Valor IS NULL, 0, d.Valor) Valor ") + kCRLF +
        QStringLiteral("FROM formaspago f LEFT JOIN (SELECT * FROM documentossal_fp WHERE IdDoc = ") +
        ado::sqlLiteral(IdDoc) + QStringLiteral(") d ON f.IdFormaPago = d.FormaPago") + kCRLF +
        QStringLiteral("WHERE f.FormaPago != 'MULTIPLE' AND PermitirEn LIKE '%ventas%';");
    auto rs = ed.OpenRS(sql);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error abriendo Formas de Pago"));
        return false;
    }

    std::vector<Forma> formas;
    TsrParametros parametros;
    for (; !rs->isEOF(); rs->MoveNext()) {
        Forma f{(*rs)["FormaPago"].Value().toText(), (*rs)["IdFormaPago"].Value()};
        Variant guardado = (*rs)["Valor"].Value();
        if (guardado.isNull() || guardado.isEmpty()) guardado = Variant(Currency());
        parametros.Add(f.nombre, QStringLiteral("Numero"), QStringLiteral("Currency"), Variant(guardado.cCur()));
        formas.push_back(f);
    }
    rs->Close();

    for (;;) {
        // Cancelling leaves before anything is written, so a split stored earlier stays as it was.
        if (!DialogoParametros(parametros)) return false;
        Currency suma;
        for (const Forma& f : formas) suma += Monto(parametros.Item(f.nombre));
        // The difference is taken without its sign, so a surplus counts like a shortage: for a
        // total of 100 a sum of 99.9 or 100.1 passes, while 99.8 is told as 0.2 missing.
        const Currency diferencia = Total > suma ? Total - suma : suma - Total;
        if (diferencia <= *Currency::parse(QStringLiteral("0.1"))) break;
        Ask::msgBox(QStringLiteral("El valor de este documento es: ") + Moneda(Total) + kCRLF +
                    QStringLiteral("La Sumatoria de los Medios de pago es: ") + Moneda(suma) + kCRLF + kCRLF +
                    (Total > suma ? QStringLiteral("Faltan: ") : QStringLiteral("Sobran: ")) + Moneda(diferencia));
    }

    // The split is written whole or not at all.
    const Forma* actual = nullptr;
    try {
        auto cn = ed.CN();
        ado::TransactionGuard tx(cn);
        for (const Forma& f : formas) {
            // Remembers the form being written so that the catch can name it. It is cleared before
            // the commit, since a failure there belongs to no single form.
            actual = &f;
            const Currency monto = Monto(parametros.Item(f.nombre));
            // The same document and form give the same ID on every save, so setting a form to 0
            // later finds and deletes the row an earlier save wrote.
            const QString id = IdDoc + QStringLiteral("-") + f.id.toText();
            if (monto.isZero())
                cn->executePrepared(QStringLiteral("DELETE FROM documentossal_fp WHERE ID = ?"), {ado::ParamValue::of(Variant(id))});
            else
                cn->executePrepared(QStringLiteral("REPLACE INTO documentossal_fp (ID, IdDoc, FormaPago, Valor) VALUES (?, ?, ?, ?)"),
                                    {ado::ParamValue::of(Variant(id)), ado::ParamValue::of(Variant(IdDoc)),
                                     ado::ParamValue::of(f.id), ado::ParamValue::of(Variant(monto))});
        }
        actual = nullptr;
        tx.commit();
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba guardar el medio de pago ") + kCRLF +
                    QStringLiteral("<< ") + (actual ? actual->nombre : QString()) + QStringLiteral(" >>") + kCRLF + kCRLF +
                    e.description());
        return false;
    }
    return true;
}

}  // namespace telvar::documents::mFacturacion
