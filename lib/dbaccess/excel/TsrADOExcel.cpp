// Excel export of recordsets through the workbook layer: one worksheet per named recordset,
// the field names in capitals as the header row.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <QFile>
#include <QScopeGuard>

#include "AdoEnums.h"
#include "LibroExcel.h"
#include "Ask.h"
#include "RecordStore.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrGeneral.h"
#include "TsrRSs.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VbError.h"
#include "Workbook.h"

namespace telvar::dbaccess {

namespace {

// A text cell must stay text whatever it looks like (a number, a formula, a leading apostrophe).
// A number beyond what a cell's number holds exactly goes as its digits: a whole one beyond 2^53,
// one with a fraction of more than 15 significant digits.
telvar::Variant ValorCelda(const telvar::Variant& v) {
    if (v.isString()) return telvar::Variant(QStringLiteral("'") + v.stringValue());
    if (v.type() == telvar::VarType::ByteArray) return telvar::Variant(QString::fromLatin1(v.bytesValue().toHex()));
    constexpr double kExacto = 9007199254740992.0;  // 2^53
    if (v.type() == telvar::VarType::LongLong) {
        const std::int64_t n = v.longLongValue();
        if (n > std::int64_t(kExacto) || n < -std::int64_t(kExacto)) return telvar::Variant(QStringLiteral("'") + QString::number(n));
    } else if (v.type() == telvar::VarType::Decimal) {
        const QString t = v.toText();
        const bool fraccion = t.contains(u'.') || t.contains(u',');
        if (!fraccion && std::abs(v.cDbl()) > kExacto) return telvar::Variant(QStringLiteral("'") + t);
        if (fraccion) {
            const QString d = v.decimalValue().normalized().toString();
            int digitos = 0;
            bool delante = true;  // the zeros before the first other digit do not count
            for (const QChar c : d) {
                if (!c.isDigit() || (delante && c == u'0')) continue;
                delante = false;
                ++digitos;
            }
            if (digitos > 15) return telvar::Variant(QStringLiteral("'") + d);
        }
    }
    return v;
}

// A float as its shortest text reads: 0.1, not the double nearest the float.
telvar::Variant Sencillo(const telvar::Variant& v) {
    char b[32];
    const float f = float(v.cDbl());
    if (!std::isfinite(f)) return v;
    const auto fin = std::to_chars(b, b + sizeof b, f).ptr;
    double d = 0;
    std::from_chars(b, fin, d);
    return telvar::Variant(d);
}

// Dates and times a workbook holds to the thousandth of a second: the rest is cut, never
// rounded into the next second, day or year; a date before 1900 or past 9999 goes as the
// server's text.
constexpr std::int64_t kMilisegundo = 1000;
std::int64_t AlMilisegundo(std::int64_t micros) {
    const std::int64_t r = micros % kMilisegundo;
    return micros - (r < 0 ? r + kMilisegundo : r);
}

// A time column holds durations (beyond a day, or negative): days as a number under a
// duration format, never a date.
constexpr const char* kFormatoDuracion = "[h]:mm:ss";
constexpr const char* kFormatoDuracionFino = "[h]:mm:ss.000";
constexpr const char* kFormatoFechaFina = "m/d/yyyy h:mm:ss.000";
constexpr const char* kFormatoFechaHora = "m/d/yyyy h:mm:ss";

enum class Clase { Otra, Sencillo, Fecha, Hora };

Clase ClaseDe(int tipo) {
    switch (tipo) {
    case ado::adSingle: return Clase::Sencillo;
    case ado::adDBTime: return Clase::Hora;
    case ado::adDate: case ado::adDBDate: case ado::adDBTimeStamp: return Clase::Fecha;
    default: return Clase::Otra;
    }
}

void EscribirCelda(telvar::xl::Range celda, const telvar::Variant& v, Clase clase, int tipo) {
    switch (clase) {
    case Clase::Otra: celda.setValue(ValorCelda(v)); return;
    case Clase::Sencillo: celda.setValue(Sencillo(v)); return;
    case Clase::Hora: {
        // Toward zero: a negative duration is cut as a positive one.
        std::int64_t m = ado::microsFromSerial(v.cDate(), false);
        m -= m % kMilisegundo;
        celda.setValue(telvar::Variant(double(m) / 86400e6));
        celda.setNumberFormat(QLatin1String(m % 1000000 ? kFormatoDuracionFino : kFormatoDuracion));
        return;
    }
    case Clase::Fecha: {
        // Near the year 9999 a serial holds no micro-seconds: the server's last instant may read
        // as the next day, which no date column holds.
        constexpr std::int64_t kUltimo = 2958466LL * 86400000000LL - 1;  // 9999-12-31 23:59:59.999999
        const std::int64_t micros = std::min(ado::microsFromSerial(v.cDate(), false), kUltimo);
        const std::int64_t m = AlMilisegundo(micros);
        // 1900-01-01 is the first day a workbook's dates hold.
        constexpr std::int64_t kPrimero = 2 * 86400000000LL;
        const double serial = ado::serialFromMicros(m);
        if (m < kPrimero || !VbDate::isValid(serial)) {
            celda.setValue(telvar::Variant(QStringLiteral("'") + ado::microsToIso(micros, tipo).replace(u'T', u' ')));
            return;
        }
        celda.setValue(telvar::Variant::fromDate(serial));
        // A time of day shows its seconds, as the value holds them.
        if (m % 1000000) celda.setNumberFormat(QLatin1String(kFormatoFechaFina));
        else if (m % 86400000000LL) celda.setNumberFormat(QLatin1String(kFormatoFechaHora));
        return;
    }
    }
}

// The rows of `rs` (an independent copy, from its first row) below the field names in capitals.
void LlenarHoja(telvar::xl::Worksheet& hoja, ado::Recordset& rs) {
    rs.MoveFirst();
    auto copia = rs.copy(true);
    auto campos = copia->Fields();
    const int nc = campos.Count();
    int fila = 2;
    std::vector<Clase> clases(static_cast<std::size_t>(nc));
    std::vector<int> tipos(static_cast<std::size_t>(nc));
    for (int c = 0; c < nc; ++c) {
        tipos[std::size_t(c)] = campos.Item(c).Type();
        clases[std::size_t(c)] = ClaseDe(tipos[std::size_t(c)]);
    }
    for (; !copia->isEOF(); copia->MoveNext(), ++fila)
        for (int c = 0; c < nc; ++c) {
            const telvar::Variant v = campos.Item(c).Value();
            if (v.isNull()) continue;
            EscribirCelda(hoja.cells(fila, c + 1), v, clases[std::size_t(c)], tipos[std::size_t(c)]);
        }
    for (int c = 0; c < nc; ++c) hoja.cells(1, c + 1).setValue(telvar::Variant(campos.Item(c).Name().toUpper()));
}

}  // namespace

QString GuardarLibroExcel(ado::Recordset* rs, const QString& nombreHoja, const QString& archivo) {
    telvar::xl::Application excel;
    telvar::xl::Workbook libro = excel.workbooks().add();
    const auto cerrar = qScopeGuard([&] {
        try {
            libro.close(false);
        } catch (...) {
        }
    });
    telvar::xl::Worksheet hoja = libro.worksheets().item(1);
    hoja.setName(nombreHoja);
    if (rs && rs->RecordCount() > 0) LlenarHoja(hoja, *rs);
    else if (rs)
        for (int c = 0; c < rs->Fields().Count(); ++c)
            hoja.cells(1, c + 1).setValue(telvar::Variant(rs->Fields().Item(c).Name().toUpper()));
    try {
        hoja.cells().entireColumn().autoFit();
    } catch (...) {
    }
    const QString escrito = telvar::xl::savedFileName(archivo);
    if (QFile::exists(escrito)) QFile::remove(escrito);
    libro.saveAs(escrito);
    return escrito;
}

void TsrADO::ExportarExcel(ado::RecordsetPtr* rst, bool AbrirExcel, const QString& NombreTabla, TsrRSs* RsGrp) {
    TsrRSs propio;
    TsrRSs* grupo = RsGrp;
    if (!grupo) {
        if (!rst || !*rst) return;
        propio.Add(*rst, NombreTabla.isEmpty() ? QStringLiteral("Datos") : NombreTabla);
        grupo = &propio;
    }
    telvar::StepRunner run(TsrGeneral::ModoDepuracion());
    run.setMessagePrefix(QStringLiteral("Ocurriò el Error "));
    telvar::xl::Application excel;
    telvar::xl::Workbook libro;
    if (!run.step(QStringLiteral("libro"), [&] { libro = excel.workbooks().add(); })) return;
    telvar::xl::Worksheet anterior;
    int n = 0;
    for (const auto& item : *grupo) {
        ++n;
        telvar::xl::Worksheet hoja;
        if (!run.step(QStringLiteral("hoja"), [&] {
                auto hojas = libro.worksheets();
                hoja = hojas.count() >= n ? hojas.item(n) : hojas.add({}, anterior);
                hoja.setName(item->Key);
            }))
            return;
        anterior = hoja;
        if (rst) *rst = item->rs;
        if (!item->rs) continue;
        if (item->rs->RecordCount() <= 0) {
            telvar::Ask::msgBox(QStringLiteral("No Hay Registros para la hoja [") + item->Key + QStringLiteral("]"));
            continue;
        }
        if (!run.step(QStringLiteral("datos"), [&] {
                if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(QStringLiteral("Metodo rápido"));
                LlenarHoja(hoja, *item->rs);
            }))
            return;
        try {
            hoja.cells().entireColumn().autoFit();
        } catch (...) {
        }
    }
    if (AbrirExcel) {
        run.step(QStringLiteral("mostrar"), [&] { excel.setVisible(true); });
        return;
    }
    QString archivo;
    run.step(QStringLiteral("guardar"), [&] {
        for (;;) {
            const QString carpeta = telvar::TsrSistemaArchivos::RutaApp();
            archivo = telvar::Ask::saveFile(QStringLiteral("Generando archivos de Copia de Seguridad"),
                                           QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls"), 1,
                                           carpeta, carpeta + QStringLiteral("/Datos.xlsx"));
            if (archivo.isEmpty()) throw telvar::VbError(32755, QStringLiteral("Cancel was selected."));
            // The old format is read only: the user learns before the save what name the book takes.
            if (const QString escrito = telvar::xl::savedFileName(archivo); escrito != archivo) {
                if (telvar::Ask::msgBox(QStringLiteral("El formato .xls (Excel 97-2003) solo se puede leer: el libro se "
                                                       "guardará en formato .xlsx como '") +
                                            escrito + QStringLiteral("'."),
                                        telvar::vbOKCancel | telvar::vbInformation, QStringLiteral("Formato del libro")) != telvar::vbOK)
                    continue;
                archivo = escrito;
            }
            if (!telvar::TsrSistemaArchivos::ExisteArchivo(archivo, QStringLiteral("FILE"))) break;
            telvar::Ask::msgBox(QStringLiteral("Ya existe otro archivo con el mismo nombre, por favor elija otro nombre."),
                                telvar::vbInformation, QStringLiteral("Ya existe el archivo"));
        }
        libro.saveAs(archivo);
    });
    try {
        libro.close(false);
    } catch (...) {
    }
}

}  // namespace telvar::dbaccess
