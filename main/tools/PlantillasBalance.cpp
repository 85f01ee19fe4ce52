/*
 * Lists the balance workbooks of one folder, creates or opens one of them, and fills a dated copy
 * with accounting data. A button index picks the path: 1 goes straight to creating a template,
 * while 0 and 2 first let the user choose from the list, then export or open. The export copies
 * the chosen template and fills the copy in steps run by one StepRunner, so the template itself is
 * not written to. Template writer and export share a fixed layout: sheet names, heading rows and
 * the inventory marker have to change in both together.
 */
#include "PlantillasBalance.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Ask.h"
#include "BD_ADO.h"
#include "ExcelHelpers.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbError.h"
#include "Workbook.h"

namespace telvar::tools {

namespace {

const QString kTitulo = QStringLiteral("Plantilla de Balance");
const QString kDesactualizada = QString::fromUtf8("Parece que está usando una plantilla de Balance desactualizada");

QString TipoPlantilla(const QString& extension) {
    const QString e = extension.toUpper();
    if (e == QStringLiteral("XLS")) return QStringLiteral("Excel 97-2003");
    if (e == QStringLiteral("XLSX")) return QStringLiteral("Excel 2007-2013");
    return QStringLiteral("Excel ?");
}

struct Plantilla {
    QString descripcion, tipo, extension, ruta;
};

QList<Plantilla> ListarPlantillas(const QString& carpeta) {
    QList<Plantilla> lista;
    for (const QFileInfo& f : QDir(carpeta).entryInfoList({QStringLiteral("*.xl*")}, QDir::Files, QDir::Name))
        lista << Plantilla{f.completeBaseName(), TipoPlantilla(f.suffix()), f.suffix(), QDir(carpeta).filePath(f.fileName())};
    return lista;
}

// A column past the end of the recordset reads as an empty Variant, so a shorter query leaves a
// blank cell or a zero amount instead of failing.
Variant Columna(ado::Recordset& rs, int i) { return i < rs.Fields().Count() ? rs[i].Value() : Variant(); }

}  // namespace

QString PlantillasBalance::CarpetaPlantillas() {
    const QString carpeta = ProgramFolder::filePath(QStringLiteral("Plantillas/Balances"));
    if (!QDir().mkpath(carpeta)) {
        Ask::msgBox(QStringLiteral("No existe la ruta: ") + carpeta);
        return QString();
    }
    return carpeta;
}

// Saves only after the three sheets are filled. A VbError on the way becomes false, on which
// CrearPlantilla asks for a name again.
bool PlantillasBalance::EscribirPlantilla(const QString& ruta) {
    try {
        xl::Application app;
        app.setSheetsInNewWorkbook(3);
        xl::Workbook libro = app.workbooks().add();
        xl::Worksheet saldos = libro.worksheets().item(1), cuadre = libro.worksheets().item(2), tasas = libro.worksheets().item(3);
        saldos.setName(QStringLiteral("SaldosCuentas"));
        cuadre.setName(QStringLiteral("CUADRE"));
        tasas.setName(QStringLiteral("TASAS"));
        saldos.cells(1, 1).setValue(Variant(QStringLiteral("SALDOS DE CUENTAS")));
        const char* titulos[] = {"Codigo", "Cuenta", "Debito", "Credito", "Clase", "Subcuenta", "Cuenta", "Grupo"};
        for (int c = 0; c < 8; ++c) saldos.cells(2, c + 1).setValue(Variant(QString::fromLatin1(titulos[c])));
        // The balance by class from the account rows; the inventory block below its marker.
        cuadre.cells(1, 1).setValue(Variant(QStringLiteral("CUADRE DEL BALANCE")));
        cuadre.cells(3, 1).setValue(Variant(QStringLiteral("Clase")));
        cuadre.cells(3, 2).setValue(Variant(QStringLiteral("Debitos")));
        cuadre.cells(3, 3).setValue(Variant(QStringLiteral("Creditos")));
        // Classes 1 to 9 take rows 4 to 12: class 4 lands in row 7 and its debit cell becomes
        // =SUMIF(SaldosCuentas!E:E,4,SaldosCuentas!C:C). The totals in row 13 sum exactly B4:B12
        // and C4:C12, so a change of this range must reach them too.
        for (int clase = 1; clase <= 9; ++clase) {
            const int fila = 3 + clase;
            cuadre.cells(fila, 1).setValue(Variant(QString::number(clase)));
            for (const char* col : {"C", "D"})
                cuadre.cells(fila, col[0] == 'C' ? 2 : 3)
                    .setFormula(QStringLiteral("=SUMIF(SaldosCuentas!E:E,%1,SaldosCuentas!%2:%2)").arg(clase).arg(QLatin1String(col)));
        }
        cuadre.cells(13, 1).setValue(Variant(QStringLiteral("Totales")));
        cuadre.cells(13, 2).setFormula(QStringLiteral("=SUM(B4:B12)"));
        cuadre.cells(13, 3).setFormula(QStringLiteral("=SUM(C4:C12)"));
        cuadre.cells(14, 1).setValue(Variant(QStringLiteral("Diferencia")));
        cuadre.cells(14, 2).setFormula(QStringLiteral("=B13-C13"));
        cuadre.cells(19, 2).setValue(Variant(QStringLiteral("Origen")));
        cuadre.cells(19, 3).setValue(Variant(QStringLiteral("Nombre")));
        cuadre.cells(19, 4).setValue(Variant(QStringLiteral("Productos")));
        cuadre.cells(19, 7).setValue(Variant(QStringLiteral("Costo total")));
        cuadre.cells(19, 8).setValue(Variant(QStringLiteral("Tasa")));
        cuadre.cells(19, 9).setValue(Variant(QStringLiteral("Costo en moneda del origen")));
        // ExportarBalance looks for this text in column A, rows 16 to 51, and places the inventory
        // relative to it. The marker may move within those rows, but its wording has to stay,
        // apart from letter case.
        cuadre.cells(20, 1).setValue(Variant(QStringLiteral("<<INVENTARIO>>")));
        const char* columnasTasas[] = {"Codigo", "NombreCuenta", "Naturaleza", "TasaCambio"};
        for (int c = 0; c < 4; ++c) tasas.cells(1, c + 1).setValue(Variant(QString::fromLatin1(columnasTasas[c])));
        libro.saveAs(ruta);
        libro.close(false);
        return true;
    } catch (const VbError&) {
        return false;
    }
}

// The index selects the action: 0 exports a balance, 1 creates a template, 2 opens one for
// editing. Other values do nothing beyond making sure that the folder exists.
void PlantillasBalance::cmdBalance_Click(int indice) {
    const QString carpeta = CarpetaPlantillas();
    if (carpeta.isEmpty()) return;
    const QList<Plantilla> plantillas = ListarPlantillas(carpeta);
    if (indice == 1) {
        CrearPlantilla(int(plantillas.size()));
        return;
    }
    if (indice != 0 && indice != 2) return;
    // With nothing to choose from, the offer to create a template replaces the list. The export is
    // not resumed afterwards; the button has to be pressed again.
    if (plantillas.isEmpty()) {
        if (Ask::msgBox(QStringLiteral("No hay plantillas de Balance") + kCrLf + QString::fromUtf8("¿Desea crear una ahora?"), vbYesNo,
                        kTitulo) == vbYes)
            CrearPlantilla(0);
        return;
    }
    QString campos = QStringLiteral("Descripcion TEXTO; Tipo TEXTO; Extension TEXTO; Folder TEXTO");
    ado::RecordsetPtr lista = GeneralBD::CrearRsLibre(campos, QString());
    if (!lista) return;
    for (const Plantilla& p : plantillas) {
        lista->AddNew();
        (*lista)[QStringLiteral("Descripcion")].setValue(Variant(p.descripcion));
        (*lista)[QStringLiteral("Tipo")].setValue(Variant(p.tipo));
        (*lista)[QStringLiteral("Extension")].setValue(Variant(p.extension));
        (*lista)[QStringLiteral("Folder")].setValue(Variant(p.ruta));
        lista->Update();
    }
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    ado::RecordsetPtr fila;
    if (!GeneralBD::BuscarEnLista(QStringLiteral("4000; 2000"), QString(), 1, valor, QString(), descripcion, registro, filas,
                                  QStringLiteral("BOUND"), QString(), QString(), &fila, lista, kTitulo) ||
        !fila || fila->RecordCount() <= 0)
        return;
    fila->MoveFirst();
    const QString ruta = (*fila)[QStringLiteral("Folder")].Value().toText();
    if (indice == 2) {
        host_.AbrirArchivo(ruta);
        return;
    }
    if (!QFileInfo::exists(ruta)) {
        Ask::msgBox(QStringLiteral("No existe Plantilla de Balance"));
        return;
    }
    ExportarBalance((*fila)[QStringLiteral("Descripcion")].Value().toText(), (*fila)[QStringLiteral("Tipo")].Value().toText(),
                    (*fila)[QStringLiteral("Extension")].Value().toText(), ruta);
}

// Asks until a template is written or the name is left empty. The name is checked first and then
// that no such file exists, so an existing template is not overwritten.
void PlantillasBalance::CrearPlantilla(int cuantas) {
    const QString carpeta = CarpetaPlantillas();
    if (carpeta.isEmpty()) return;
    QString pregunta = QStringLiteral("Digite un nombre para esta Plantilla");
    // The count is padded to two digits: no templates suggest Balance, 3 suggest Balance03, and 12
    // suggest Balance12, the last two characters of 0012.
    const QString sugerido =
        cuantas == 0 ? QStringLiteral("Balance") : QStringLiteral("Balance") + (QStringLiteral("00") + QString::number(cuantas)).right(2);
    for (;;) {
        const QString nombre = Ask::inputBox(pregunta, kTitulo, sugerido).trimmed();
        if (nombre.isEmpty()) return;
        // A name is a file of the folder, never a path.
        if (nombre.contains(u'/') || nombre.contains(u'\\') || nombre.contains(QStringLiteral("..")) || nombre.contains(u'*') ||
            nombre.contains(u'?')) {
            pregunta = QStringLiteral("El nombre no puede llevar rutas ni comodines.") + kCrLf + QStringLiteral(" Digite otro nombre:");
            continue;
        }
        const QString ruta = QDir(carpeta).filePath(nombre + u'.' + kExtension);
        if (QFileInfo::exists(ruta)) {
            pregunta = QStringLiteral("Ya existe una plantilla con el nombre: ") + nombre + kCrLf + QStringLiteral(" Digite otro nombre:");
            continue;
        }
        if (!EscribirPlantilla(ruta)) continue;
        host_.AbrirArchivo(ruta);
        return;
    }
}

// Adds the TasaCambio column to subcuentas and gives the foreign-currency accounts a first rate.
// The export's rates step calls it when the column does not exist; a user below level 5 only gets
// a notice and the table stays as it is.
void PlantillasBalance::AutoAjustarTasas() {
    dbaccess::TsrADO& ed = *host_.EntornoDatos();
    if (Sesion().nivelUsuario < 5) {
        GeneralPRG::AvisoEstado(
            QStringLiteral("El sistema necesita AutoAjustarse, intente hacer este proceso con una cuenta del Grupo Administradores"));
        return;
    }
    // Existing rows take the default of 1 as the column is added, so local-currency accounts need
    // no further update.
    if (!ed.ExecuteSQL(QStringLiteral("ALTER TABLE subcuentas ADD COLUMN TasaCambio decimal(16,4) DEFAULT '1'"))) {
        GeneralPRG::AvisoEstado(QString::fromUtf8("Ocurrió un error mientras el Sitema intentaba AutoAjustarse"));
        return;
    }
    // Only visible accounts with a currency above 1 take the rate of origin IMP. The column
    // already exists at this point, so a failure here only changes the closing text, which then
    // asks to set the rates rather than adjust them.
    const bool ok = ed.ExecuteSQL(QStringLiteral("UPDATE subcuentas s JOIN puc p ON p.SubCta = s.IdSubCuenta") + kCrLf +
                                  QStringLiteral("SET s.TasaCambio = (SELECT CambioVI FROM origenes WHERE IdOrigen = 'IMP')") + kCrLf +
                                  QStringLiteral("WHERE s.Moneda > 1 AND p.Visible"));
    GeneralPRG::AvisoEstado(
        QStringLiteral("El ssitema se ha autoajustando correctamente") + kCrLf +
        (ok ? QString::fromUtf8("Por favor ingrese al Módulo CONTABILIDAD/CONFIGURACION/Tasas de Cambio... y haga los asjustes pertinentes ")
            : QString::fromUtf8("Por favor ingrese al Módulo CONTABILIDAD/CONFIGURACION/Tasas de Cambio... y establezca las <<Tasas>> correctas ")));
}

// The steps run in a fixed order: copy the file, open it, write accounts, inventory and rates,
// save, then show it. A step that leaves the runner aborted ends the export before the save.
void PlantillasBalance::ExportarBalance(const QString& descripcion, const QString& tipo, const QString& extension,
                                        const QString& plantilla) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // The session date counts days from 30 December 1899, so 45292 gives 2024-01-01 and the
    // suggested name ends in _2024_01_01. The conversion to a whole number drops any time of day.
    const QDate fecha = QDate(1899, 12, 30).addDays(qint64(Sesion().fechaProg));
    QString destino = Ask::saveFile(QStringLiteral("Exportar Balance a MS Excel"),
                                          tipo + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.") + extension, 1,
                                          ProgramFolder::path(), descripcion + fecha.toString(QStringLiteral("_yyyy_MM_dd")));
    if (destino.isEmpty()) return;
    // A name typed without extension takes the template's: the workbook layer reads by it.
    if (QFileInfo(destino).suffix().isEmpty()) destino += u'.' + extension;

    StepRunner pasos(Sesion().modoDepuracion);
    pasos.setMessagePrefix(QString::fromUtf8("Ocurrió el error # :"));
    pasos.setTitle(QStringLiteral("Error inesperado"));
    auto error = [](const QString& texto) { throw VbError(1004, texto); };
    if (!pasos.step(QStringLiteral("copia"), [&] {
            // This test must stay ahead of the removal below, which would otherwise delete the
            // template itself. The removal is needed because QFile::copy does not overwrite.
            if (QFileInfo(destino) == QFileInfo(plantilla)) error(QStringLiteral("La copia no puede reemplazar la plantilla"));
            if (QFileInfo::exists(destino) && !QFile::remove(destino)) error(QStringLiteral("No se pudo reemplazar ") + destino);
            if (!QFile::copy(plantilla, destino)) error(QStringLiteral("No se pudo copiar la plantilla en ") + destino);
        }))
        return;
    xl::Application app;
    xl::Workbook libro;
    xl::Worksheet hoja;
    if (!pasos.step(QStringLiteral("libro"), [&] {
            libro = app.workbooks().open(destino);
            hoja = libro.worksheets().item(QStringLiteral("SaldosCuentas"));
        }))
        return;
    // The form's own rows stay where they are: the export reads a clone.
    pasos.step(QStringLiteral("cuentas"), [&] {
        ado::RecordsetPtr datos = host_.ConjuntoDatos();
        ado::RecordsetPtr rs = datos ? datos->Clone() : nullptr;
        if (!rs || rs->RecordCount() <= 0) return;
        // The form's rows may or may not carry these two columns; when they do, the lookups per
        // account further down are spared.
        const bool conNaturaleza = rs->Fields().contains(QStringLiteral("NaturalezaCta"));
        const bool conMoneda = rs->Fields().contains(QStringLiteral("Moneda"));
        int n = 0;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            ++n;
            const QString codigo = Columna(*rs, 0).toText();
            const QString naturaleza =
                conNaturaleza ? (*rs)[QStringLiteral("NaturalezaCta")].Value().toText().toUpper()
                              : ed->ObtenerDato(QStringLiteral("puc"), QStringLiteral("Codigo"), codigo, QStringLiteral("NaturalezaCta"),
                                                QStringLiteral("'"), QStringLiteral("DEBITO"));
            int moneda = 1;
            if (conMoneda) {
                const Variant m = (*rs)[QStringLiteral("Moneda")].Value();
                moneda = m.isNull() || m.isEmpty() ? 1 : int(m.cLng());
            } else {
                // The currency is kept per subaccount, hence the first six characters: 11050501 is
                // looked up as 110505.
                moneda = ed->ObtenerDato(QStringLiteral("subcuentas"), QStringLiteral("IdSubCuenta"), codigo.left(6), QStringLiteral("Moneda"),
                                         QStringLiteral("'"), QStringLiteral("1"))
                             .toInt();
            }
            Currency monto;
            // The amount has three sources, tried in this order: a foreign-currency account takes
            // the result of SaldoCuenta, 143505 takes the inventory cost, and the rest take column
            // 6 of the row when the nature is DEBITO or column 7 otherwise. A null or empty amount
            // counts as zero.
            if (moneda > 1) {
                QString nat;
                monto = scripts::BD_ADO::SaldoCuenta(codigo, nat);
            } else if (codigo == QStringLiteral("143505")) {
                monto = scripts::BD_ADO::CostoInventario();
            } else {
                const Variant v = Columna(*rs, naturaleza == QStringLiteral("DEBITO") ? 6 : 7);
                monto = v.isNull() || v.isEmpty() ? Currency() : v.cCur();
            }
            const bool debito = naturaleza == QStringLiteral("DEBITO");
            // n is 1 for the first account, which therefore lands in row 3, below the title and
            // the headings.
            const int fila = n + 2;
            hoja.cells(fila, 1).setValue(Variant(QStringLiteral("'") + codigo));
            hoja.cells(fila, 2).setValue(Columna(*rs, 1));
            // The amount goes to one side and an explicit zero to the other, so both columns hold
            // numbers for the sums on the summary sheet. A nature other than DEBITO counts as
            // credit.
            hoja.cells(fila, 3).setValue(Variant(debito ? monto.toDouble() : 0.0));
            hoja.cells(fila, 4).setValue(Variant(debito ? 0.0 : monto.toDouble()));
            // These are prefixes of the code: 11050501 gives class 1, subaccount 110505, account
            // 1105 and group 11. The leading apostrophe is the spreadsheet's mark for text.
            hoja.cells(fila, 5).setValue(Variant(QStringLiteral("'") + codigo.left(1)));
            hoja.cells(fila, 6).setValue(Variant(QStringLiteral("'") + codigo.left(6)));
            hoja.cells(fila, 7).setValue(Variant(QStringLiteral("'") + codigo.left(4)));
            hoja.cells(fila, 8).setValue(Variant(QStringLiteral("'") + codigo.left(2)));
        }
    });
    if (pasos.aborted()) return;
    xl::Worksheet resumen;
    if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("CUADRE"), resumen) &&
        !xl::m_Excel::ExisteHoja(libro, QStringLiteral("BALANCE"), resumen)) {
        // The account rows are dropped unsaved and the bare copy is opened, so the user sees the
        // workbook that lacks the summary sheet.
        Ask::msgBox(kDesactualizada);
        libro.close(false);
        host_.AbrirArchivo(destino);
        return;
    }
    pasos.step(QStringLiteral("inventario"), [&] {
        dataforms::TsrVistas& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed);
        dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("01InventarioRes"), QStringLiteral("VISTA"));
        if (!v || !vistas.ABRIR(v) || !v->Rs1 || v->Rs1->RecordCount() <= 0) return;
        int marcador = 0;
        // The search stops at the first match; without a marker the step leaves the sheet as it
        // is.
        for (int f = 16; f <= 51 && !marcador; ++f)
            if (resumen.cells(f, 1).value().toText().toUpper() == QStringLiteral("<<INVENTARIO>>")) marcador = f;
        if (!marcador) return;
        ado::Recordset& rs = *v->Rs1;
        float tasa = 0;
        bool tomada = false;
        int n = 0;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
            ++n;
            // The row right below the marker stays free: with the marker in row 20, the first
            // record goes to row 22.
            const int fila = marcador + n + 1;
            // Each pair is a sheet column, counted from 1, and a recordset column, counted from 0.
            // Recordset column 3 is not exported.
            const int columnas[][2] = {{2, 0}, {3, 1}, {4, 2}, {7, 4}, {8, 5}, {9, 6}};
            for (const auto& c : columnas) resumen.cells(fila, c[0]).setValue(Columna(rs, c[1]));
            // The first IMPORTADO row sets the rate and later ones do not replace it. Without such
            // a row, 0 is written in the marker's row.
            if (!tomada && rs[QStringLiteral("NomOrigen")].Value().toText().toUpper() == QStringLiteral("IMPORTADO")) {
                tasa = float(rs[QStringLiteral("CambioVI")].Value().cDbl());
                tomada = true;
            }
        }
        resumen.cells(marcador, 3).setValue(Variant(double(tasa)));
    });
    if (pasos.aborted()) return;
    xl::Worksheet tasas;
    if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("TASAS"), tasas)) {
        GeneralPRG::AvisoEstado(kDesactualizada);
    } else {
        pasos.step(QStringLiteral("tasas"), [&] {
            // The query below names this column, so it has to be added first when the database
            // lacks it.
            if (!ed->ExisteCampo(QStringLiteral("subcuentas"), QStringLiteral("TasaCambio"))) AutoAjustarTasas();
            ado::RecordsetPtr rs = ed->OpenRS(
                QStringLiteral("SELECT s.IdSubCuenta AS Codigo, s.SubCuenta AS NombreCuenta, s.Naturaleza, s.TasaCambio") + kCrLf +
                QStringLiteral("FROM puc p JOIN subcuentas s ON p.SubCta = s.IdSubCuenta") + kCrLf +
                QStringLiteral("WHERE s.Moneda > 1 AND p.Visible GROUP BY s.IdSubCuenta"));
            if (!rs) {
                Ask::msgBox(QStringLiteral("Ocurrio un error exportando Tasas de Cambio para cuentas en Moneda Extranjera"));
                return;
            }
            int n = 0;
            if (rs->RecordCount() > 0)
                for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                    ++n;
                    for (int k = 0; k < rs->Fields().Count(); ++k) tasas.cells(n + 1, k + 1).setValue((*rs)[k].Value());
                }
            // Headings come from the query's field names and are written even when no account
            // qualifies, over those of the template.
            for (int k = 0; k < rs->Fields().Count(); ++k) tasas.cells(1, k + 1).setValue(Variant(rs->Fields()[k].Name()));
            rs->Close();
        });
        if (pasos.aborted()) return;
    }
    if (!pasos.step(QStringLiteral("guardar"), [&] {
            // The copy is saved and closed before AbrirArchivo, so what opens is the finished
            // file.
            libro.save();
            libro.close(false);
        }))
        return;
    host_.AbrirArchivo(destino);
}

}  // namespace telvar::tools
