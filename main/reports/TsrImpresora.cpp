/*
 * Turns report values and formulas into printable text or numbers, and finds or creates the
 * definition file of a report. A column's value goes through DarFormato. A subtotal formula first
 * has its markers and tokens replaced by plain values in FormulaRV, with ValorColumna writing the
 * field values, and CalcFormula then evaluates the result. FormulasCalculables takes the same path
 * with every running total at zero, so that a formula that cannot be computed stops the run before
 * it prints. DefinicionExiste expects a path such as RutaDefinicion builds and ends the run on an
 * empty one.
 */
#include "TsrImpresora.h"

#include <QDir>

#include "Ask.h"
#include "Currency.h"
#include "EvaluadorFormula.h"
#include "Fields.h"
#include "FicherosINI.h"
#include "FileSystem.h"
#include "GeneralPRG.h"
#include "Secciones.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrSistemaArchivos.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"
#include "mTelvarReport.h"

namespace telvar::reports {

namespace {

// A number as an expression takes it: "." for decimals, no grouping, no exponent.
QString TextoNumero(double v) {
    // Ten decimals are written and the trailing zeros then cut: 1234.5 becomes "1234.5000000000"
    // and ends as "1234.5", while 100 loses its zeros and then its point.
    QString t = QString::number(v, 'f', 10);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    // A tiny negative such as -0.00000000001 is rounded to "-0.0000000000" and cut to "-0", which
    // goes on as a plain zero.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

// ValorColumna asks this only to write a NULL: a type left out of the list turns NULL into empty
// text instead of 0.
bool TipoNumerico(int tipo) {
    switch (tipo) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 18: case 131: case 139: return true;
    default: return false;
    }
}

// Types whose value TextoNumero rewrites. The other numeric types go through sqlLiteral with the
// text cStr gives.
bool TipoDecimal(int tipo) { return tipo == 4 || tipo == 5 || tipo == 6 || tipo == 14 || tipo == 131; }

QString FotoDe(const QString& valor, const QString& formato) {
    // What follows "IMG" is a name suffix and, after a point, the extension, JPG when absent.
    // Value 205 with "IMG-1" gives "205-1.JPG" in the photo folder, and with plain "IMG" it gives
    // "205.JPG".
    const QStringList partes = formato.mid(3).split(u'.');
    const QString sufijo = partes.value(0);
    const QString ext = partes.size() > 1 ? partes[1] : QStringLiteral("JPG");
    return Sesion().rutaFotos + QLatin1Char('/') + valor + sufijo + QLatin1Char('.') + ext;
}

}  // namespace

QString TsrImpresora::DarFormato(Variant& DatoRpt, QString& StrFormato, short& TamFuente) {
    if (DatoRpt.isNull()) DatoRpt = Variant(QString());
    // f refers to the caller's own text, so a caller can test the upper-cased word afterwards, as
    // ImprimirRegistro does for "IMG". A caller that must keep its format has to pass a copy.
    StrFormato = StrFormato.toUpper();
    const QString& f = StrFormato;
    try {
        if (f.isEmpty()) return DatoRpt.cStr();
        // The named formats are words: a pattern that opens with a digit place is none of them.
        if (f.front() == u'#' || f.front() == u'0') return VbFormat::format(DatoRpt, f, VbDate::Sunday, VbDate::FirstJan1);
        if (f == QLatin1String("LCASE")) return DatoRpt.cStr().toLower();
        if (f == QLatin1String("UCASE")) return DatoRpt.cStr().toUpper();
        if (f == QLatin1String("TCASE")) return VbStrings::properCase(DatoRpt.cStr());
        if (f == QLatin1String("TITULO")) {
            TamFuente = 16;
            return DatoRpt.cStr();
        }
        if (f == QLatin1String("NULO") || f == QLatin1String("NULL")) return {};
        if (f == QLatin1String("C39")) return QLatin1Char('*') + DatoRpt.cStr() + QLatin1Char('*');
        if (f == QLatin1String("C128")) {
            Aviso = QStringLiteral("No se ha definido el Formato << C128 >>");
            return DatoRpt.cStr();
        }
        if (f == QLatin1String("LETRAS")) {
            // Blank or non-numeric values print nothing, so cCur is asked only for what can be a
            // number.
            if (!VbConvert::isNumeric(DatoRpt) || DatoRpt.isEmpty() ||
                (DatoRpt.cStr().trimmed().isEmpty()))
                return {};
            return GeneralPRG::PesosEnLetras(DatoRpt.cCur());
        }
        // Only a path comes back. ImprimirRegistro checks that the file exists and prints the
        // value itself when it does not.
        if (f == QLatin1String("IMG") || f == QLatin1String("IMG-1") || f == QLatin1String("IMG-1.JPG"))
            return FotoDe(DatoRpt.cStr(), f);
        return VbFormat::format(DatoRpt, f, VbDate::Sunday, VbDate::FirstJan1);
    } catch (const std::exception&) {
        if (Sesion().modoDepuracion) throw;
        return DatoRpt.cStr();
    }
}

QString TsrImpresora::ValorColumna(const Variant& v, int tipo) const {
    if (v.isNull()) return TipoNumerico(tipo) ? QStringLiteral("0") : QStringLiteral("''");
    if (TipoDecimal(tipo)) return TextoNumero(v.cDbl());
    return ado::sqlLiteral(v.cStr(), ado::SqlQuote::Escaped);
}

QString TsrImpresora::FormulaRV(QString& FormulaBrt, const ValoresSeccion& seccion, int& Errores) const {
    // Text that does not begin with "=" expands to nothing, which CalcFormula then takes as 0
    // without giving a reason.
    if (!FormulaBrt.trimmed().startsWith(u'=')) return {};
    // Markers must match the field name exactly, case included, and are replaced before the
    // upper-casing below. Without a current row they stay as written.
    if (RsDatos && !RsDatos->isEOF() && !RsDatos->isBOF()) {
        auto campos = RsDatos->Fields();
        for (int i = 0; i < campos.Count(); ++i)
            FormulaBrt.replace(QLatin1Char('{') + campos[i].Name() + QLatin1Char('}'),
                               ValorColumna(campos[i].Value(), campos[i].Type()));
    }
    const auto fueraDeRango = [] { return VbError(9, QStringLiteral("Subscript out of range")); };
    QString r;
    for (const QString& pieza : FormulaBrt.split(u' ')) {
        const QString t = pieza.trimmed().toUpper();
        const QString clase = t.left(2);
        QString valor = t;
        if (clase == QLatin1String("ST") || clase == QLatin1String("SC") || clase == QLatin1String("SI") ||
            clase == QLatin1String("CM")) {
            bool ok = false;
            int n = t.mid(2).toInt(&ok);
            // A bad number goes on as 0: ST, SC and SI then raise error 9, as they count from 1,
            // while CM counts fields from 0 and reads the first.
            if (!ok) {
                Errores = -1;
                n = 0;
            }
            if (clase == QLatin1String("CM")) {
                // An unset or finished rsRep gives 0 rather than failing the band.
                if (!rsRep || rsRep->isEOF() || rsRep->isBOF()) {
                    valor = QStringLiteral("0");
                } else {
                    auto campos = rsRep->Fields();
                    if (n < 0 || n >= campos.Count()) throw fueraDeRango();
                    valor = ValorColumna(campos[n].Value(), campos[n].Type());
                }
            } else {
                // ST and SC both read the column totals. Only SI reads the subtotal lines.
                const QList<double>& lista = clase == QLatin1String("SI") ? seccion.lineas : seccion.columnas;
                if (n < 1 || n > lista.size()) throw fueraDeRango();
                valor = TextoNumero(lista[n - 1]);
            }
        }
        r += QLatin1Char(' ') + valor;
    }
    return r;
}

double TsrImpresora::CalcFormula(QString& Formula, QString* porque) {
    try {
        Formula = Formula.trimmed();
        if (!Formula.startsWith(u'=')) return 0;
        double v = 0;
        QString error;
        bool nulo = false;
        if (!dbaccess::EvaluadorFormula::Evaluar(Formula.mid(1), v, {}, &error, &nulo)) {
            // porque is written only on a failure, so callers pass it empty and take any text in
            // it as a refusal.
            if (porque && !nulo) *porque = error;
            return 0;
        }
        // The result is kept to Currency's four decimals: 10 / 3 gives 3.3333.
        return Currency::fromDouble(v).toDouble();
    } catch (const std::exception& e) {
        if (porque) *porque = QString::fromUtf8(e.what());
        return 0;
    }
}

bool TsrImpresora::FormulasCalculables() {
    if (!Reporte_ || !RsDatos || RsDatos->isEOF() || RsDatos->isBOF()) return true;
    const bool vieja = Reporte_->Version.compare(QStringLiteral("3.5")) < 0;
    QString mensaje;
    for (int s = 1; s <= Reporte_->Secciones()->Count() && mensaje.isEmpty(); ++s) {
        auto sec = Seccion(s);
        if (!sec) continue;
        const auto& cols = *sec->Campos();
        const auto& st = *sec->SubTotales();
        for (int i = 1; i <= cols.Count() && mensaje.isEmpty(); ++i) {
            const QString formula = cols.Item(i)->Formula;
            if (!formula.trimmed().startsWith(u'=')) continue;
            try {
                (void)mTelvarReport::EvaluarFormula(formula, RsDatos);
            } catch (const VbError& e) {
                // Error 94 is Visual Basic's "Invalid use of Null": an empty field in this record
                // does not make the formula itself unusable.
                if (e.number() != 94) mensaje = e.description();  // already names the formula
            }
        }
        // Subtotal lines are computed with every running value at 0: what matters is whether
        // the expression can be computed at all.
        ValoresSeccion ceros;
        ceros.columnas.fill(0, cols.Count());
        ceros.lineas.fill(0, st.Count());
        for (int i = 1; i <= st.Count() && mensaje.isEmpty(); ++i) {
            auto linea = st.Item(i);
            // A line whose IndexC names a column prints that column's running total, so it has no
            // formula to try.
            if (linea->IndexC >= 0 && linea->IndexC <= cols.Count()) continue;
            const QString formula = vieja ? linea->SubTot : linea->Formula;
            if (!formula.trimmed().startsWith(u'=')) continue;
            // FormulaRV replaces markers in the text it is given, so it works on a copy and the
            // message quotes the formula as written.
            QString f = formula, porque;
            int errores = 0;
            try {
                QString e = FormulaRV(f, ceros, errores);
                (void)CalcFormula(e, &porque);
            } catch (const VbError&) {
                // A token naming no column or line is the band's error, told when it prints.
            }
            if (!porque.isEmpty()) mensaje = mTelvarReport::FormulaRechazada(formula, porque);
        }
    }
    if (mensaje.isEmpty()) return true;
    Ask::msgBox(mensaje, vbExclamation);
    return false;
}

QString TsrImpresora::RutaDefinicion(const QString& folder, const QString& archivo) {
    const auto inseguro = [](const QString& s) {
        return s.contains(u'/') || s.contains(u'\\') || s.contains(QLatin1String("..")) || s.contains(QChar(0));
    };
    // An empty folder is accepted and means the program folder itself, but a blank key is refused.
    if (archivo.trimmed().isEmpty() || inseguro(folder) || inseguro(archivo)) return {};
    QString ruta = TsrSistemaArchivos::RutaApp();
    if (!folder.isEmpty()) ruta += QLatin1Char('/') + folder;
    // The dialog names the report folder "REPORTES"; on disk it is the folder of any case.
    return FileSystem::resolveCase(ruta + QLatin1Char('/') + archivo + QStringLiteral(".ini"));
}

bool TsrImpresora::DefinicionExiste(const QString& rutaIni, const QString& archivo, const ado::RecordsetPtr& RS1,
                                    const ado::RecordsetPtr& RS2) {
    if (rutaIni.isEmpty()) return false;
    if (TsrSistemaArchivos::ExisteArchivo(rutaIni, QStringLiteral("FILE"))) return true;
    Ask::msgBox(QStringLiteral("No se encontro el Archivo de Reporte: ") + QLatin1Char('\r') + QStringLiteral("<< ") +
                    rutaIni + QStringLiteral(" >>"),
                vbInformation | vbOKOnly, QStringLiteral("Falta Archivo.INI"));
    // Outside debug mode a key that cannot be written is skipped and the rest are still tried.
    const auto escribir = [&](const QString& seccion, const QString& clave, const Variant& valor) {
        try {
            FicherosINI::EscribirINI(rutaIni, seccion, clave, valor);
        } catch (const std::exception&) {
            if (Sesion().modoDepuracion) throw;
        }
    };
    const QString g = QStringLiteral("General");
    escribir(g, QStringLiteral("Titulo"), Variant(archivo));
    escribir(g, QStringLiteral("Papel"), Variant(1));
    escribir(g, QStringLiteral("Orientacion"), Variant(QStringLiteral("Vertical")));
    escribir(g, QStringLiteral("Numeracion"), Variant(Variant(true).cStr()));
    escribir(g, QStringLiteral("Izq"), Variant(10));
    escribir(g, QStringLiteral("Der"), Variant(10));
    escribir(g, QStringLiteral("Sup"), Variant(30));
    escribir(g, QStringLiteral("Inf"), Variant(30));
    // RS1 describes Seccion1 and RS2 Seccion2. Keys count from 1 but the stored position from 0: a
    // first field named Codigo is written as Campo1 with "0; Codigo; 1;  30".
    const ado::RecordsetPtr rss[] = {RS1, RS2};
    for (int s = 0; s < 2; ++s) {
        if (!rss[s]) continue;
        auto campos = rss[s]->Fields();
        for (int i = 0; i < campos.Count(); ++i)
            escribir(QStringLiteral("Seccion%1").arg(s + 1), QStringLiteral("Campo%1").arg(i + 1),
                     Variant(QString::number(i) + QStringLiteral("; ") + campos[i].Name() + QStringLiteral("; 1;  30")));
    }
    // These writes do not go through escribir, so a failure here reaches the caller in either
    // mode.
    for (int s = 0; s < 2; ++s) {
        if (!rss[s]) continue;
        auto campos = rss[s]->Fields();
        for (int i = 0; i < campos.Count(); ++i)
            FicherosINI::EscribirINI(rutaIni, QStringLiteral("OrigenDatos%1").arg(s + 1),
                                     QStringLiteral("Fields(%1)").arg(i),
                                     Variant(campos[i].Name() + QStringLiteral("; ") + QString::number(campos[i].Type())));
    }
    // The answer is false even with the skeleton written: this run ends, and a later one finds the
    // file.
    return false;
}

void TsrImpresora::RefrescarCampos(const QString& rutaIni, const ado::RecordsetPtr& datos) {
    if (rutaIni.isEmpty() || !datos) return;
    auto campos = datos->Fields();
    for (int i = 0; i < campos.Count(); ++i)
        FicherosINI::EscribirINI(rutaIni, QStringLiteral("OrigenDatos"), QStringLiteral("Fields(%1)").arg(i),
                                 Variant(campos[i].Name() + QStringLiteral("; ") + QString::number(campos[i].Type())));
}

}  // namespace telvar::reports
