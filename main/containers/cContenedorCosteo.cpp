// Costing of a container's expenses over its EM lines, regeneration of those lines and the
// value per cubic unit of its outgoing guides.
#include "cContenedor.h"
#include "FinLinea.h"

#include "Ask.h"
#include "GeneralPRGPermisos.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCadenas.h"
#include "VbFormat.h"

namespace telvar::containers {

namespace {


// Fmt serves the texts shown to the user only. Numbers that go into statements use toString,
// NumeroSQL or PorcentajeSQL instead, because a formatted value can carry regional separators or a
// currency sign.
QString Fmt(double v, const char* patron) { return VbFormat::format(Variant(v), QString::fromLatin1(patron)); }
QString Fmt(Currency v, const char* patron) { return VbFormat::format(Variant(v), QString::fromLatin1(patron)); }

// "##0.####" leaves the decimal point behind a whole number; the box shows the number alone.
QString Liquidacion(Currency v) {
    // A value of 35 comes out as "35." and is shown as "35", while 0.0125 has digits behind the
    // point and stays whole. Both marks are tested because the decimal separator follows the
    // regional settings.
    QString t = Fmt(v, "##0.####");
    if (t.endsWith(u'.') || t.endsWith(u',')) t.chop(1);
    return t;
}

// QString::number writes "." whatever the locale, so 0.25 goes into the statement as 0.25 and
// never as "0,25", which SQL would read as two values. Fifteen significant digits keep the
// percentage practically unrounded.
QString PorcentajeSQL(double p) { return QString::number(p, 'g', 15); }

// True only when the user answers Yes; any other answer cancels the caller. The first sentence
// comes from the caller, so both the volume way and the percentage way can warn that the expense
// per article will be 0.
bool Advertencia(const QString& primera) {
    return Ask::msgBox(primera + kCrLf + QStringLiteral("Si continua el gasto para cada Articulo sera de 0 (Cero pesos)") +
                           kCrLf + QStringLiteral("¿Esá seguro(a) que desea Continuar?"),
                       vbYesNo, QStringLiteral("ADVERTENCIA...")) == vbYes;
}

const QString kAdvertenciaCM3 = QStringLiteral("El valor del CM3 no debe ser 0 (Cero pesos) ");
const QString kAdvertenciaPorc = QStringLiteral("El valor del [Porcentaje de Gastos] no debe ser 0 (0%) ");

// Landed cost per unit of a cubic line; a line without units per pack carries 0, not NULL.
QString CostoCubico(const QString& undEmp, const QString& expresion) {
    // undEmp is the name of the column, not its value, and expresion is pasted in as it stands.
    // The guard is needed because MySQL yields NULL for a division by zero, and NULL would then be
    // stored as the cost.
    return QStringLiteral("IF(IFNULL(") + undEmp + QStringLiteral(", 0) = 0, 0, ") + expresion + QStringLiteral(")");
}

}  // namespace

// Only the yes or no is used; the action, message and authorising user that the call hands back
// are dropped. A caller that needs to tell the user why it stopped must set its own text.
bool cContenedor::Permitido(const QString& codigo) {
    QString accion, mensaje, usuarioAut;
    return GeneralPRG::Autorizar(codigo, QString(), 5, QString(), accion, mensaje, QStringLiteral("BD"), usuarioAut);
}

// The open EM lines that carry no units per pack: their landed cost is 0, and the user is told.
static void AvisarSinEmpaque(dbaccess::TsrADO& ed, const QString& conte, bool soloAbiertas) {
    // soloAbiertas has to match the lines the caller has just written: Costear passes true because
    // its update skips lines with AfectoCosto set, GenerarEntrada passes false because its update
    // takes every line of the EM documents. NULL and 0 both count as having no pack.
    const QString sql = QStringLiteral("SELECT GROUP_CONCAT(DISTINCT i.CodProducto SEPARATOR ', ') Productos "
                                       "FROM documentosentrada em JOIN itemsentradas i ON em.IdDocEnt = i.DocRelacionado "
                                       "WHERE TipoDocumento = 'EM' AND em.Contenedor = ") +
                        ado::sqlLiteral(conte) + QStringLiteral(" AND IFNULL(i.UndEmp, 0) = 0") +
                        (soloAbiertas ? QStringLiteral(" AND NOT i.AfectoCosto") : QString());
    auto rs = ed.OpenRS(sql);
    if (!rs || rs->isEOF()) return;
    const Variant p = rs->Fields()[0].Value();
    // GROUP_CONCAT without GROUP BY returns one row even when no line matches, so "nothing to
    // tell" shows as a NULL value here and not as an empty recordset.
    if (p.isNull() || p.toText().isEmpty()) return;
    Ask::msgBox(QStringLiteral("Los siguientes artículos no tienen Unidad de Empaque, su gasto quedó en 0 (Cero): ") + kCrLf +
                p.toText());
}

// Container costs booked on the account older installations used: the costing spreads only
// those on the account its closing moves, so the user is told by name before anything is spread.
bool cContenedor::GastosFueraDeCuenta() {
    // Each debit is converted with its own rate and rounded to four decimals before the sum.
    // Annulled vouchers are left out, and the LEFT JOIN keeps an account that has no row in puc,
    // which is then listed by its number alone.
    auto rs = ED->OpenRS(QStringLiteral("SELECT d.Cuenta, IFNULL(MAX(p.Descripcion), '') Nombre, SUM(ROUND(d.Debito * d.Cambio, 4)) "
                                        "Valor FROM transacciones t JOIN diario d ON t.IdTransaccion = d.CodTransaccion "
                                        "LEFT JOIN puc p ON p.Codigo = d.Cuenta WHERE t.TipoComprobante = 'GC' AND d.Debito > 0 "
                                        "AND t.ANULADO = 0 AND d.Cuenta IN ('620550') AND d.Conte = ") +
                         ado::sqlLiteral(idConte_) + QStringLiteral(" GROUP BY d.Cuenta ORDER BY d.Cuenta"));
    // With no such costs, or when the query does not open, the costing goes on without a question.
    if (!rs || rs->isEOF()) return true;
    QString cuentas;
    for (; !rs->isEOF(); rs->MoveNext()) {
        const QString nombre = rs->Fields()[QStringLiteral("Nombre")].Value().toText().trimmed();
        cuentas += rs->Fields()[QStringLiteral("Cuenta")].Value().toText() + (nombre.isEmpty() ? QString() : u' ' + nombre) +
                   QStringLiteral(": ") + Fmt(rs->Fields()[QStringLiteral("Valor")].Value().cCur(), "Currency") + kCrLf;
    }
    // Yes means costing without these amounts, which stay where they are booked. Any other answer
    // returns false, and Costear then ends with code 0009.
    return Ask::msgBox(QStringLiteral("Este contenedor tiene gastos causados en cuentas que el costeo no reparte:") + kCrLf + cuentas +
                           QStringLiteral("El costeo reparte los gastos de la cuenta ") + kCuentaCostosContenedor +
                           QStringLiteral(", que son los que el cierre traslada a compras. Trasládelos a esa cuenta antes de "
                                          "costear.") +
                           kCrLf + kCrLf + QStringLiteral("¿Desea costear sin ellos?"),
                       vbYesNo, QStringLiteral("Gastos del contenedor")) == vbYes;
}

bool cContenedor::ActualizarProductos() {
    // Copies the pack and the three measures of the EM lines back to their products. MAX settles a
    // product entered with different packs: lines with 12 and 24 leave 24. A product whose
    // measures are not all above 0 keeps what it had. Costear calls this inside its transaction
    // and rolls back on false.
    TsrCadenas t;
    t.CadenaLarga(QStringLiteral("UPDATE productos p JOIN "), false);
    t.CadenaLarga(QStringLiteral("( "));
    t.CadenaLarga(QStringLiteral("    SELECT i.CodProducto, MAX(i.UndEmp) UndEmp, M1, M2, M3 "));
    t.CadenaLarga(QStringLiteral("    FROM documentosentrada em JOIN itemsentradas i ON em.IdDocEnt = i.DocRelacionado "));
    t.CadenaLarga(QStringLiteral("    WHERE TipoDocumento = 'EM' AND em.Contenedor = '") + ado::sqlEscape(idConte_) +
                  QStringLiteral("' GROUP BY CodProducto "));
    t.CadenaLarga(QStringLiteral(")m ON p.IdProd = m.CodProducto "));
    t.CadenaLarga(QStringLiteral("SET p.UndEmpaque = m.UndEmp, p.Med1 = m.M1, p.Med2 = m.M2, p.Med3 = m.M3 "));
    t.CadenaLarga(QStringLiteral("WHERE m.M1 > 0 AND m.M2 > 0 AND m.M3 > 0; "));
    return ED->ExecuteSQL(t.Texto());
}

// Asks all its questions first, building the spread statement on the way, and then writes lines,
// products and flag in one transaction. An empty ErrorNumber does not prove that the container was
// costed: a missing ED or a refused 07_300 permission also returns with both texts empty. A caller
// that must know has to look at AfectoCostos().
void cContenedor::Costear(QString& ErrorNumber, QString& ErrorDesc) {
    ErrorNumber.clear();
    ErrorDesc.clear();
    if (!ED) return;
    // Sets both output texts at once; as it returns void, an exit can be written as "return
    // fin(...)".
    auto fin = [&](const char* codigo, const QString& texto) {
        ErrorNumber = QString::fromLatin1(codigo);
        ErrorDesc = texto;
    };
    const QString conte = ado::sqlEscape(idConte_);

    // This question stands before the reversal below, so a refusal leaves the container and its
    // flag as they were.
    if (!GastosFueraDeCuenta()) return fin("0009", QStringLiteral("La operacion ha sido Cancelada porque hay gastos del contenedor "
                                                                  "en cuentas que el costeo no reparte"));
    // Costing again needs the right 07_350 besides the ordinary one. The flag is cleared ahead of
    // the transaction further down, so a later cancel or ROLLBACK does not bring it back: the
    // container then counts as not costed until a costing succeeds. The member is changed only
    // after the table, to keep the two in step.
    if (afectoCostos_) {
        if (!Permitido(QStringLiteral("07_350"))) return fin("0001", QStringLiteral("Este contenedor ya afecto costos"));
        if (!ED->ExecuteSQL(QStringLiteral("UPDATE contenedores SET AfectoCosto = 0 WHERE SALIDA = '") + conte +
                            QStringLiteral("'")))
            return fin("0011", QStringLiteral("Ocurrio un error mientras intentaba Revertir Costeo"));
        afectoCostos_ = false;
    }
    if (!Permitido(QStringLiteral("07_300"))) return;

    // The comparison is exact: any type other than "SIN CUBICAJE", an empty one included, is
    // costed by volume. GenerarEntrada makes the same test, and the two must agree or the lines
    // would be regenerated by a different rule from the one they were costed with.
    const bool cubico = tipo_ != QStringLiteral("SIN CUBICAJE");
    TsrCadenas reparto;
    reparto.CadenaLarga(QStringLiteral("UPDATE itemsentradas i JOIN documentosentrada em ON em.IdDocEnt = i.DocRelacionado "),
                        false);
    if (cubico) {
        if (vrCmCub_ > Currency()) {
            const QString texto = QStringLiteral("Este contenedor tiene gastos causados por: ") + Fmt(gastoTotal_, "Currency") +
                                  kCrLf + QStringLiteral("Y contiene ") + Fmt(totalCMs_, "Standard") +
                                  QStringLiteral(" Cms Cub.") + kCrLf + QStringLiteral("Se liquidará  a:  ") +
                                  Liquidacion(vrCmCub_) + kCrLf + kCrLf + QStringLiteral("¿Desea continuar?");
            if (Ask::msgBox(texto, vbYesNo, QStringLiteral("Cubicaje...")) != vbYes)
                return fin("0003", QStringLiteral("La operacion ha sido Cancelada por que el valor de CM Cubico << ") +
                                       Fmt(vrCmCub_, "Standard") + QStringLiteral(" >> parece no ser correcto"));
        } else if (!Advertencia(kAdvertenciaCM3)) {
            return fin("0002", QStringLiteral("La operacion ha sido Cancelada porque el valor de CM Cubico no debe ser (Cero)"));
        }
        // The pack's volume times the value per cubic unit, divided by the units in the pack. With
        // measures 50, 40 and 30, a value of 0.02 and 12 units: 60000 * 0.02 = 1200, and 1200 / 12
        // = 100 for each unit.
        reparto.CadenaLarga(QStringLiteral("SET CostoFL = ") +
                            CostoCubico(QStringLiteral("i.UndEmp"),
                                        QStringLiteral("(M1*M2*M3*") + vrCmCub_.toString() + QStringLiteral("/i.UndEmp)")));
    } else {
        if (porcentajeGastos_ > 0) {
            const QString porcentaje = Fmt(porcentajeGastos_, "Percent");
            const QString texto = QStringLiteral("Este contenedor tiene gastos causados por: ") + Fmt(gastoTotal_, "Currency") +
                                  kCrLf + QStringLiteral("Y el Costo total del contenedor es ") + Fmt(totalML_, "Currency") +
                                  kCrLf + QStringLiteral("Equivalentes a ") + Fmt(totalUS_, "Standard") + QStringLiteral("UM") +
                                  kCrLf + QStringLiteral("El porcentaje de gastos es :  ") + porcentaje + kCrLf + kCrLf +
                                  QStringLiteral("¿Desea continuar?");
            if (Ask::msgBox(texto, vbYesNo, QStringLiteral("Gastos...")) != vbYes)
                return fin("0006", QStringLiteral("La operacion ha sido Cancelada por que el porcentaje de gastos << ") +
                                       porcentaje + QStringLiteral(" >> parece no ser correcto"));
        } else if (!Advertencia(kAdvertenciaPorc)) {
            return fin("0005",
                       QStringLiteral("La operacion ha sido Cancelada porque el [Porcentaje de Gastos] no debe ser (Cero)"));
        }
        // porcentajeGastos_ is a fraction, which the "Percent" pattern shows times one hundred:
        // 0.15 reads as 15%. A line with CostoUS 10 in an EM with rate 4000 gets 10 * 4000 * 0.15
        // = 6000.
        reparto.CadenaLarga(QStringLiteral("SET CostoFL = (CostoUS * em.TasaCambio * ") + PorcentajeSQL(porcentajeGastos_) +
                            QStringLiteral(")"));
    }
    // Lines that have already affected cost keep their CostoFL; only the open ones are spread.
    reparto.CadenaLarga(QStringLiteral("WHERE TipoDocumento = 'EM' AND em.Contenedor = '") + conte +
                        QStringLiteral("' AND NOT AfectoCosto"));

    // The products' pack column is repaired before the transaction: DDL would end it.
    if (cubico) {
        // The ALTER runs only if selecting the column fails and ExisteCampo also denies it, so a
        // query that failed for another reason does not lead to adding a column that exists. The
        // percentage way never writes to the products and skips this.
        auto probe = ED->OpenRS(QStringLiteral("SELECT IdProd, UndEmpaque FROM productos LIMIT 1"));
        if (!probe && !ED->ExisteCampo(QStringLiteral("productos"), QStringLiteral("UndEmpaque")) &&
            !ED->ExecuteSQL(QStringLiteral("ALTER TABLE productos ADD COLUMN `UndEmpaque` int(10) default '0' AFTER PaisOrigen;")))
            return fin("0004", QStringLiteral("No se pudo crear el campo << UndEmpaque >> en la tabla << Productos >> ") + kCrLf +
                                   QStringLiteral("Consulte a Soporte Técnico"));
    }

    // The spread, the products and the container's flag stand or fall together.
    if (!ED->BEGIN()) return fin("0008", QStringLiteral("No fué posible iniciar la transacción del costeo"));
    if (!ED->ExecuteSQL(reparto.Texto())) {
        ED->ROLLBACK();
        Ask::msgBox(QStringLiteral("Ocurrió un error, no se actualizó el gasto"));
        return fin("0007", QStringLiteral("Ocurrió un error, no se actualizó el gasto"));
    }
    // Only the volume way depends on packs and measures, so only then are the products brought up
    // to date. A failure here also undoes the spread made just above.
    if (cubico && !ActualizarProductos()) {
        Ask::msgBox(QStringLiteral("No fué posible Actualizar información de cubicaje"));
        ED->ROLLBACK();
        return fin("0006", QStringLiteral("No fué posible Actualizar información de cubicaje"));
    }
    // A container costed by percentage stores 0 as its value per cubic unit.
    const Currency vr = cubico ? vrCmCub_ : Currency();
    // COMMIT is reached only when the flag was written, so one failure branch serves both.
    if (!ED->ExecuteSQL(QStringLiteral("UPDATE contenedores SET  AfectoCosto = -1, VrCmCub = ") + vr.toString() +
                        QStringLiteral(" WHERE Salida = '") + conte + QStringLiteral("'")) ||
        !ED->COMMIT()) {
        // A failed COMMIT may already have ended the transaction, so its state is asked before
        // rolling back.
        if (ED->TransaccionIniciada()) ED->ROLLBACK();
        return fin("0010", QStringLiteral("No fué posible actualizar datos en la tabla [contenedores]"));
    }
    // Set only once the data is committed, because GenerarEntrada relies on this member to know
    // that a costing took place. The notice about missing packs also waits until here, so that no
    // dialog holds the transaction open.
    afectoCostos_ = true;
    if (cubico) AvisarSinEmpaque(*ED, idConte_, true);
}

// Rebuilds quantity and unit value of all EM lines from boxes, pack, foreign cost and rate,
// costing the container first if needed. REVERTIR only adds a permission check; the work is the
// same. ErrorNumber also stays empty when the user declines the costing, when that costing fails,
// or when the rate update fails, so an empty code does not prove that the lines were rebuilt.
void cContenedor::GenerarEntrada(QString& ErrorNumber, QString& ErrorDesc, bool REVERTIR) {
    ErrorNumber.clear();
    ErrorDesc.clear();
    if (!ED) return;
    auto fin = [&](const char* codigo, const QString& texto) {
        ErrorNumber = QString::fromLatin1(codigo);
        ErrorDesc = texto;
    };
    if (REVERTIR && !Permitido(QStringLiteral("TMP_REV"))) return fin("000?", QStringLiteral("?"));

    if (!afectoCostos_) {
        if (Ask::msgBox(QStringLiteral("Este contenedor aún no se ha costeado. ¿Desea costearlo ahora?"), vbYesNo,
                        QStringLiteral("EDVERTENCIA...")) != vbYes)
            return;
        // The codes of the inner costing stay local: the user gets a message, and the caller's
        // texts remain empty.
        QString num, desc;
        Costear(num, desc);
        if (!num.trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("Ocurrio un error << conteando >> "));
            return;
        }
        // A costing refused by its permission ends here: no landed cost without that right.
        if (!afectoCostos_) return;
    }
    const QString conte = ado::sqlEscape(idConte_);

    TsrCadenas afectados;
    afectados.CadenaLarga(QStringLiteral("SELECT GROUP_CONCAT(TipoDocumento, ' # ', NumeroDoc, ' Fecha: ', "
                                         "LEFT(CAST(MONTHNAME(Fecha) AS CHAR), 3), '/', DAY(Fecha), '/', YEAR(Fecha) "
                                         "SEPARATOR '\\r') Documentos "),
                          false);
    afectados.CadenaLarga(QStringLiteral("FROM"));
    afectados.CadenaLarga(QStringLiteral("( "));
    afectados.CadenaLarga(QStringLiteral("    SELECT IdDocEnt, d.TipoDocumento, d.NumeroDoc, d.Fecha, COUNT(IdEntrada)ItemsQNAC FROM "
                                         "documentosentrada d JOIN itemsentradas i On IdDOcEnt = DocRelacionado "));
    // One affected line is enough to list its document and stop the run. The check covers
    // documents of any type in the container, and it has to come first because the line update
    // below has no AfectoCosto filter and would overwrite closed lines.
    afectados.CadenaLarga(QStringLiteral("    WHERE d.Contenedor = '") + conte +
                          QStringLiteral("' AND i.AfectoCosto GROUP BY IdDocEnt "));
    afectados.CadenaLarga(QStringLiteral(")z GROUP BY TipoDocumento; "));
    auto rs = ED->OpenRS(afectados.Texto());
    // An unreadable answer is treated as a stop, since affected lines could otherwise be rewritten
    // unnoticed.
    if (!rs) return fin("0022", QStringLiteral("Ocurrió un error consultando los documentos que ya Afectaron Costo"));
    if (!rs->isEOF()) {
        Ask::msgBox(QStringLiteral("Los siguientes documentos ya Afectaron Costo: ") + kCrLf +
                    rs->Fields()[QStringLiteral("Documentos")].Value().toText() + kCrLf + kCrLf +
                    QStringLiteral("Es necesario << Revertir Costeo >> en estos documentos para realizar este procedimiento"));
        return fin("0030", QStringLiteral("Hay documentos que ya Afectaron Costo"));
    }

    TsrCadenas tasa;
    // Each EM takes CodTercero and rate from the document it originates from; an EM without one is
    // not matched by the join and keeps its own. This must run before the rates are read for the
    // line updates. It lies outside their transaction, so a later ROLLBACK does not undo it.
    tasa.CadenaLarga(QStringLiteral("UPDATE documentosentrada em JOIN documentosentrada im ON im.IdDocEnt = em.DocumentoOrigen "),
                     false);
    tasa.CadenaLarga(QStringLiteral("SET em.CodTercero = im.CodTercero, em.TasaCambio = im.TasaCambio "));
    tasa.CadenaLarga(QStringLiteral("WHERE em.TipoDocumento = 'EM' AND em.Contenedor = '") + conte + QStringLiteral("'; "));
    if (!ED->ExecuteSQL(tasa.Texto())) {
        Ask::msgBox(QStringLiteral("Ocurrió un error actualizando << Tasa de Cambio >> para todas las << EM >> del contenedor << ") +
                    idConte_ + QStringLiteral(" >>"));
        return;
    }

    const bool cubico = tipo_ != QStringLiteral("SIN CUBICAJE");
    // The last assignment of the SET list, chosen once for all EM documents. The piece before it
    // ends in a comma, so each branch must supply one assignment, without a comma of its own.
    QString cuarta;
    if (cubico) {
        if (vrCmCub_ > Currency()) {
            // The same rule as in Costear with the division done first: 60000 / 12 * 0.02 = 100.
            cuarta = QStringLiteral("    i.CostoFL = ") +
                     CostoCubico(QStringLiteral("i.UndEmp"),
                                 QStringLiteral("(i.M1*i.M2*i.M3)/i.UndEmp * ") + vrCmCub_.toString()) +
                     QStringLiteral(" ");
        } else {
            if (!Advertencia(kAdvertenciaCM3))
                return fin("0002", QStringLiteral("La operacion ha sido Cancelada porque el valor de CM Cubico no debe ser (Cero)"));
            cuarta = QStringLiteral("    i.CostoFL = 0 ");
        }
    } else {
        if (!(porcentajeGastos_ > 0) && !Advertencia(kAdvertenciaPorc))
            return fin("0005",
                       QStringLiteral("La operacion ha sido Cancelada porque el [Porcentaje de Gastos] no debe ser (Cero)"));
        // CostoFL is not touched here, so the percentage spread made by Costear stays. The check
        // above has already stopped the run if a line had affected cost, so this does not reopen
        // closed lines.
        cuarta = QStringLiteral("    i.AfectoCosto = 0 ");
    }
    // The lines' triggers recompute their header's totals, so the header cannot be joined into
    // the line update: each EM gets its own statement with its rate, all in one transaction.
    const QString error25 = QStringLiteral("Ocurrió un error actualizando datos (Cant, ValorUnit)");
    // Read after the rate update, so each row carries the rate taken from its origin document.
    auto ems = ED->OpenRS(QStringLiteral("SELECT IdDocEnt, TasaCambio FROM documentosentrada WHERE TipoDocumento = 'EM' AND "
                                         "Contenedor = '") +
                          conte + QStringLiteral("'"));
    if (!ems || !ED->BEGIN()) return fin("0025", error25);
    for (; !ems->isEOF(); ems->MoveNext()) {
        TsrCadenas lineas;
        lineas.CadenaLarga(QStringLiteral("UPDATE itemsentradas i "), false);
        // A line without boxes, NULL or 0, counts as one box: 3 boxes of 12 give 36 units, no
        // boxes of 12 give 12.
        lineas.CadenaLarga(QStringLiteral("SET i.Cant = (IF(ISNULL(CantCajas)OR i.CantCajas = 0, 1, CantCajas)*UndEmp), "));
        // Rate times foreign cost: 4000 * 2.5 = 10000. NumeroSQL turns a NULL rate into 0, so the
        // unit value becomes 0 and the statement stays valid.
        lineas.CadenaLarga(QStringLiteral("    i.ValorUnit = (") + NumeroSQL(ems->Fields()[QStringLiteral("TasaCambio")].Value()) +
                           QStringLiteral(" * i.CostoUS), "));
        lineas.CadenaLarga(cuarta);
        lineas.CadenaLarga(QStringLiteral("WHERE i.DocRelacionado = ") +
                           ado::sqlLiteral(ems->Fields()[QStringLiteral("IdDocEnt")].Value().toText()) + QStringLiteral("; "));
        // One failing EM undoes those already updated in this loop, so the container's entries
        // never end up half regenerated.
        if (!ED->ExecuteSQL(lineas.Texto())) {
            ED->ROLLBACK();
            return fin("0025", error25);
        }
    }
    if (!ED->COMMIT()) {
        if (ED->TransaccionIniciada()) ED->ROLLBACK();
        return fin("0025", error25);
    }
    // With a value of 0 every line has just been given cost 0, after the user accepted it, so
    // naming the lines without a pack would add nothing.
    if (cubico && vrCmCub_ > Currency()) AvisarSinEmpaque(*ED, idConte_, false);
}

// A positive tariff is written as it is to the lines of every "SB" document; otherwise each
// document is priced through the statement template, with the list number of its client. The
// documents are kept in the member rsDocumentos_, so calling this replaces whatever recordset it
// held.
void cContenedor::ActualizarCub(float TarifaCm) {
    if (!ED) return;
    rsDocumentos_ = DocumentosC(QStringLiteral("SB"));
    if (!rsDocumentos_ || rsDocumentos_->isEOF()) return;
    for (rsDocumentos_->MoveFirst(); !rsDocumentos_->isEOF(); rsDocumentos_->MoveNext()) {
        const QString idSB = rsDocumentos_->Fields()[QStringLiteral("IdDocSal")].Value().toText();
        if (TarifaCm > 0) {
            // A float holds about seven significant digits. Printing more after widening to double
            // would turn 0.1 into 0.100000001.
            ED->ExecuteSQL(QStringLiteral("UPDATE itemssalidas SET VrCM = ") + QString::number(double(TarifaCm), 'g', 7) +
                           QStringLiteral(" WHERE itemssalidas.DocRelacionado = ") + ado::sqlLiteral(idSB));
            continue;
        }
        const QString tercero = rsDocumentos_->Fields()[QStringLiteral("CodTercero")].Value().toText();
        const QString tipo = ED->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"), tercero,
                                             QStringLiteral("TipoCliente"), QStringLiteral("'"), QStringLiteral("1"))
                                 .trimmed();
        bool ok = false;
        // Only whole numbers from 0 to 255 pass; an empty text, "A", "-1" or "300" skips the
        // document.
        const uint n = tipo.toUInt(&ok);
        // A lookup that gave no list number (a failed read) leaves that guide as it was.
        if (!ok || n > 255) continue;
        // Every document starts from a fresh copy, so the template keeps its placeholders for the
        // next one. The key is escaped but not quoted here, so the quotes must stand in the
        // template itself.
        QString sql = sqlActualizarVrCM_;
        sql.replace(QStringLiteral("[Lista]"), QString::number(n));
        sql.replace(QStringLiteral("[IdSB]"), ado::sqlEscape(idSB));
        // Answer 0 ends the whole run, any other goes on with the next document. No transaction is
        // opened here, so documents already updated keep their new values.
        if (!ED->ExecuteSQL(sql) &&
            Ask::buttons(QStringLiteral("Error inesperado"), QStringLiteral("Ocurrio un error mienstras Actualizaba gastos"),
                         QStringLiteral("Cancelar; Ignorar"), 0, 0, 2500) == 0)
            return;
    }
}

}  // namespace telvar::containers
