// Excel export of recordsets through the workbook layer: one worksheet per named recordset,
// the field names in capitals as the header row.
#include <cmath>
#include <vector>

#include "AdoEnums.h"
#include "Ask.h"
#include "RecordStore.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrGeneral.h"
#include "TsrRSs.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"
#include "Workbook.h"

namespace telvar::dbaccess {

namespace {

// A text cell must stay text whatever it looks like (a number, a formula, a leading apostrophe).
// A whole number beyond what a cell's number holds exactly goes as its digits.
telvar::Variant ValorCelda(const telvar::Variant& v) {
    if (v.isString()) return telvar::Variant(QStringLiteral("'") + v.stringValue());
    if (v.type() == telvar::VarType::ByteArray) return telvar::Variant(QString::fromLatin1(v.bytesValue().toHex()));
    // Above this a double skips whole numbers: 9007199254740993 would be stored as
    // 9007199254740992.
    constexpr double kExacto = 9007199254740992.0;  // 2^53
    if (v.type() == telvar::VarType::LongLong) {
        const std::int64_t n = v.longLongValue();
        // The test is made on integers, so the limit itself still goes as a number, while
        // 9007199254740993 goes as its digits behind an apostrophe.
        if (n > std::int64_t(kExacto) || n < -std::int64_t(kExacto)) return telvar::Variant(QStringLiteral("'") + QString::number(n));
    } else if (v.type() == telvar::VarType::Decimal) {
        const QString t = v.toText();
        // The double only measures the size; the digits come from the text. A decimal with a point
        // or comma in its text stays a number, whatever its size.
        if (std::abs(v.cDbl()) > kExacto && !t.contains(u'.') && !t.contains(u',')) return telvar::Variant(QStringLiteral("'") + t);
    }
    return v;
}

// A time column holds durations (beyond a day, or negative): days as a number under a
// duration format, never a date.
constexpr const char* kFormatoDuracion = "[h]:mm:ss";
telvar::Variant Duracion(const telvar::Variant& v) {
    // Microseconds over those of a day: 36 hours are 129600e6 / 86400e6 = 1.5, which the duration
    // format shows as 36:00:00.
    return telvar::Variant(double(ado::microsFromSerial(v.cDate())) / 86400e6);
}

}  // namespace

// RsGrp wins over `rst` as the source; with a group, `rst` only serves as output. A failed step
// while the sheets are being built ends the export there, before anything is shown or saved.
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
                // The sheets a new workbook already has are used first, counted from 1; further
                // ones are added after the previous sheet, which keeps the group's order.
                hoja = hojas.count() >= n ? hojas.item(n) : hojas.add({}, anterior);
                hoja.setName(item->Key);
            }))
            return;
        anterior = hoja;
        // The caller's pointer follows the loop, so after a full run it holds the last item's
        // recordset, even a null one.
        if (rst) *rst = item->rs;
        // The sheet was created and named above, so an item without a recordset or rows still
        // leaves an empty sheet.
        if (!item->rs) continue;
        if (item->rs->RecordCount() <= 0) {
            telvar::Ask::msgBox(QStringLiteral("No Hay Registros para la hoja [") + item->Key + QStringLiteral("]"));
            continue;
        }
        if (!run.step(QStringLiteral("datos"), [&] {
                // This moves the caller's own recordset to its first row; the loop below advances
                // only the copy.
                item->rs->MoveFirst();
                auto copia = item->rs->copy(true);
                if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(QStringLiteral("Metodo rápido"));
                auto campos = copia->Fields();
                const int nc = campos.Count();
                // Row 1 is left for the field names, written after the data.
                int fila = 2;
                std::vector<bool> horas(std::size_t(nc), false);
                for (int c = 0; c < nc; ++c) horas[std::size_t(c)] = campos.Item(c).Type() == ado::adDBTime;
                for (; !copia->isEOF(); copia->MoveNext(), ++fila)
                    for (int c = 0; c < nc; ++c) {
                        const telvar::Variant v = campos.Item(c).Value();
                        // A null leaves its cell blank, in time columns too.
                        if (v.isNull()) continue;
                        if (!horas[std::size_t(c)]) {
                            hoja.cells(fila, c + 1).setValue(ValorCelda(v));
                            continue;
                        }
                        auto celda = hoja.cells(fila, c + 1);
                        celda.setValue(Duracion(v));
                        celda.setNumberFormat(QLatin1String(kFormatoDuracion));
                    }
                for (int c = 0; c < nc; ++c) hoja.cells(1, c + 1).setValue(telvar::Variant(campos.Item(c).Name().toUpper()));
            }))
            return;
        // Column widths are cosmetic: a failure here is swallowed and the export goes on.
        try {
            hoja.cells().entireColumn().autoFit();
        } catch (...) {
        }
    }
    // A shown workbook is left open and unsaved for the user; the saving and closing below are
    // skipped.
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
            // Cancelling leaves the loop as an error inside the step, so saveAs is not reached
            // with an empty name.
            if (archivo.isEmpty()) throw telvar::VbError(32755, QStringLiteral("Cancel was selected."));
            if (!telvar::TsrSistemaArchivos::ExisteArchivo(archivo, QStringLiteral("FILE"))) break;
            telvar::Ask::msgBox(QStringLiteral("Ya existe otro archivo con el mismo nombre, por favor elija otro nombre."),
                                telvar::vbInformation, QStringLiteral("Ya existe el archivo"));
        }
        libro.saveAs(archivo);
    });
    try {
        // Reached whether or not the save step succeeded; false closes without saving pending
        // changes.
        libro.close(false);
    } catch (...) {
    }
}

}  // namespace telvar::dbaccess
