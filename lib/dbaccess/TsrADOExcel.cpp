// Excel export of recordsets through the workbook layer: one worksheet per named recordset,
// the field names in capitals as the header row.
#include "Ask.h"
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
telvar::Variant ValorCelda(const telvar::Variant& v) {
    if (v.isString()) return telvar::Variant(QStringLiteral("'") + v.stringValue());
    if (v.type() == telvar::VarType::ByteArray) return telvar::Variant(QString::fromLatin1(v.bytesValue().toHex()));
    return v;
}

}  // namespace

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
                item->rs->MoveFirst();
                auto copia = item->rs->copy(true);
                if (TsrGeneral::ModoDepuracion()) telvar::Ask::msgBox(QStringLiteral("Metodo rápido"));
                auto campos = copia->Fields();
                const int nc = campos.Count();
                int fila = 2;
                for (; !copia->isEOF(); copia->MoveNext(), ++fila)
                    for (int c = 0; c < nc; ++c) {
                        const telvar::Variant v = campos.Item(c).Value();
                        if (!v.isNull()) hoja.cells(fila, c + 1).setValue(ValorCelda(v));
                    }
                for (int c = 0; c < nc; ++c) hoja.cells(1, c + 1).setValue(telvar::Variant(campos.Item(c).Name().toUpper()));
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
