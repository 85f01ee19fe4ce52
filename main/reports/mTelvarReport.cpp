/*
 * Fills tokens in report text and works out column formulas against the record the data recordset
 * stands on. Subtotals are summed over a filtered clone and kept in one TotalesGrupo shared by the
 * whole process, while "=" formulas have their tokens replaced by values and go to
 * EvaluadorFormula. The kept totals are recognised partly by the recordset's address, so
 * NuevaCorrida must come before a run: a new recordset at a reused address could otherwise be
 * answered with old sums.
 */
#include "mTelvarReport.h"

#include <QHash>

#include "CriteriaText.h"
#include "EvaluadorFormula.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "SqlText.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::reports::mTelvarReport {

namespace {

QString Marca(const QString& nombre) { return QLatin1Char('{') + nombre + QLatin1Char('}'); }

// Group totals of the run: each group is totalled once, not once per record.
struct TotalesGrupo {
    const ado::Recordset* rs = nullptr;
    QString suma, grupo;
    QHash<QString, double> porValor;
};

TotalesGrupo& Totales() {
    static TotalesGrupo t;
    return t;
}

}  // namespace

void NuevaCorrida() { Totales() = {}; }

QString FormulaRechazada(const QString& formula, const QString& porque) {
    return QStringLiteral("La fórmula << ") + formula.trimmed() + QStringLiteral(" >> de este reporte no se puede calcular (") +
           porque + QStringLiteral("). Corrija la fórmula en la definición del reporte.");
}

bool EsNombrePlano(const QString& nombre) {
    if (nombre.isEmpty() || nombre[0].isDigit()) return false;
    for (QChar c : nombre)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    return true;
}

QString ReemplazarVariables(const QString& texto, const ado::RecordsetPtr& rs, int pagina) {
    QString t = texto;
    if (rs && rs->RecordCount() > 0 && t.contains(u'{')) {
        // Replaced before the fields, so the page number wins over a column that happens to be
        // called Pag.
        t.replace(QStringLiteral("{Pag}"), QString::number(pagina), Qt::CaseInsensitive);
        // A page foot rarely names a column: the row's values are not written out for nothing.
        if (t.contains(u'{') && !rs->isEOF() && !rs->isBOF()) {
            auto campos = rs->Fields();
            for (int i = 0; i < campos.Count(); ++i) {
                const Variant v = campos[i].Value();
                if (v.isNull()) continue;
                t.replace(Marca(campos[i].Name()), v.cStr(), Qt::CaseInsensitive);
            }
        }
    }
    return t.trimmed();
}

double EvaluarFormula(const QString& formula, const ado::RecordsetPtr& rs) {
    const QString f = formula.trimmed();
    if (f.isEmpty()) return 0;
    const QStringList piezas = formula.split(u',');
    if (piezas[0].trimmed().toUpper() == QLatin1String("SUBTOTALGRP")) {
        if (piezas.size() < 3) return 0;
        const QString suma = piezas[1].trimmed();
        const QString grupo = piezas[2].trimmed();
        // The group name is joined unquoted into the clone's filter below, so it has to be a plain
        // name.
        if (!EsNombrePlano(grupo)) throw VbError(5, QStringLiteral("Invalid procedure call or argument"));
        const QString valor = (*rs)[grupo].Value().cStr();
        TotalesGrupo& t = Totales();
        // Only one combination of recordset, sum and group is kept; a different one empties the
        // table. With group values A, A, B the second record finds A's total here and just two
        // sums are run.
        if (t.rs != rs.get() || t.suma != suma || t.grupo != grupo) t = {rs.get(), suma, grupo, {}};
        if (auto it = t.porValor.constFind(valor); it != t.porValor.constEnd()) return *it;
        // Summing moves through the rows, so it is done on a clone and rs stays on the record
        // being printed.
        auto copia = rs->Clone(rs->LockType());
        copia->setFilter(grupo + QStringLiteral(" = ") + ado::criterionText(valor));
        double total = 0;
        for (copia->MoveFirst(); !copia->isEOF(); copia->MoveNext()) total += (*copia)[suma].Value().cDbl();
        t.porValor.insert(valor, total);
        return total;
    }
    QString e = formula;
    while (!e.isEmpty() && e[0].isSpace()) e.remove(0, 1);
    if (!e.startsWith(u'=')) return 0;
    if (rs && !rs->isEOF() && !rs->isBOF()) {
        auto campos = rs->Fields();
        for (int i = 0; i < campos.Count(); ++i) {
            Variant v = campos[i].Value();
            // NULL counts as 0 here, whereas page text leaves its token standing. With Cant NULL
            // and Precio 2.5, "={Cant}*{Precio}" becomes "=0*2.5".
            if (v.isNull()) v = Variant(0);
            const QString texto = VbConvert::isNumeric(v) ? GeneralPRG::NormalizarNumero(v.cStr(), QStringLiteral("."))
                                                          : ado::sqlLiteral(v.cStr(), ado::SqlQuote::Escaped);
            e.replace(Marca(campos[i].Name()), texto, Qt::CaseInsensitive);
        }
    }
    double r = 0;
    bool nulo = false;
    QString porque;
    if (dbaccess::EvaluadorFormula::Evaluar(e.mid(1), r, {}, &porque, &nulo)) return r;
    // Tested before the general refusal, so that a NULL answer keeps its own error number.
    if (nulo) throw VbError(94, QStringLiteral("Invalid use of Null"));
    // A figure that cannot be computed is never printed as 0.
    throw VbError(5, FormulaRechazada(formula, porque));
}

}  // namespace telvar::reports::mTelvarReport
