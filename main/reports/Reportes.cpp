/*
 * Finds the variants of a report, lets the user choose one together with a printer and an output,
 * and returns the choice. SeleccionarReporte creates a DlgImpresora, fills it with Abrir and asks
 * until Oculta is set; a filled NomImpresora then means accepted, an empty one cancelled. Variants
 * come from the definition files and from the reports table, and variantes_ and CmbFormato must
 * keep the same order because formatoSel indexes both. Printer, format and item numbering are kept
 * in the user settings. While it asks, the dialog can be reached through DialogoActual by a window
 * that works on it directly.
 */
#include "Reportes.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <algorithm>

#include "Ask.h"
#include "FicherosINI.h"
#include "FileSystem.h"
#include "GeneralPRGDatos.h"
#include "Impresoras.h"
#include "QuestionSeam.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"
#include "UnansweredQuestion.h"
#include "UserSettings.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VersionApp.h"

namespace telvar::reports {

namespace {

QString App() { return shell::NombreAppVersion(); }
QString Programa() { return TsrSistemaArchivos::RutaApp(); }
// The settings hold this text and Logico reads it back, so the two must agree on the form of a
// bool.
QString Texto(bool b) { return Variant(b).cStr(); }
// A missing setting and a text that cannot be read as a bool both count as false, so a damaged
// setting does not stop the dialog.
bool Logico(const QString& t) {
    if (t.isEmpty()) return false;
    try {
        return Variant(t).cBool();
    } catch (const std::exception&) {
        return false;
    }
}
// Ignores case and returns the first match, or -1 when there is none.
int Buscar(const QStringList& l, const QString& t) {
    for (int i = 0; i < l.size(); ++i)
        if (l[i].compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Null while no dialog is running. SeleccionarReporte sets it for the time it asks and then
// restores the former value.
DlgImpresora*& actual() {
    static DlgImpresora* d = nullptr;
    return d;
}

}  // namespace

DlgImpresora::DlgImpresora() = default;

// Item numbering is remembered per variant: base "Ventas" and title "Forma2" give the section
// "Ventas-Forma2". Variants of one base with equal titles share the setting.
QString DlgImpresora::seccionEnum(const QString& titulo) const { return NombreBase + QLatin1Char('-') + titulo; }

// ID "Ventas2" in REPORTES gives REPORTES/Ventas2.ini under the program folder. The result is
// empty when formatoSel names no variant, as with the row "No Existe Informe", when variantes_ is
// empty.
QString DlgImpresora::RutaSeleccionada() const {
    if (formatoSel < 0 || formatoSel >= variantes_.size()) return {};
    const auto& v = variantes_[formatoSel];
    return Programa() + QLatin1Char('/') + v.Folder + QLatin1Char('/') + v.ID + QStringLiteral(".ini");
}

// Rebuilds the variants in three steps: files, table, sorted list. A failed folder step ends the
// method, while a failed table step only costs the variants the table would have added.
void DlgImpresora::CargarTitulos() {
    StepRunner run(Sesion().modoDepuracion);
    run.setButtons(StepRunner::Buttons::AbortRetryIgnore);
    run.setTitle(QString());
    CmbFormato.clear();
    variantes_.clear();
    if (!run.step(QStringLiteral("carpeta"), [&] {
            const QString carpeta = FileSystem::resolveCase(Programa() + QStringLiteral("/Reportes"));
            const QStringList archivos = QDir(carpeta).entryList({NombreBase + QStringLiteral("*.ini")}, QDir::Files);
            for (const QString& archivo : archivos) {
                // A key never leaves its folder.
                QString clave = archivo;
                if (clave.endsWith(QStringLiteral(".ini"))) clave.chop(4);
                QString sufijo = clave;
                // What remains of the name after the base must be empty or a number from 0 to 255.
                // For base "Ventas", "Ventas.ini" gives 0 and "Ventas2.ini" gives 2, while
                // "VentasMes.ini" and "Ventas300.ini" are passed over.
                sufijo.remove(NombreBase, Qt::CaseInsensitive);
                int n = 0;
                if (!sufijo.isEmpty()) {
                    bool ok = false;
                    n = sufijo.toInt(&ok);
                    if (!ok || n < 0 || n > 255) continue;
                }
                QString titulo = FicherosINI::LeerINI(carpeta + QLatin1Char('/') + archivo, QStringLiteral("General"),
                                                      QStringLiteral("TituloMenu"), Variant(QString()))
                                     .trimmed();
                // Without a TituloMenu the title comes from the number: "Estandar" for 0, "Forma2"
                // for 2.
                if (titulo.isEmpty()) titulo = n == 0 ? QStringLiteral("Estandar") : QStringLiteral("Forma") + QString::number(n);
                // The folder also tells the origin: REPORTES for a file found here, TMP for a
                // table row, whose definition cmdAceptar_Click gets through LeerDefinicion.
                variantes_.append({n, clave, NombreBase, titulo, QStringLiteral("REPORTES")});
            }
        }))
        return;
    // Idx is the ID without the base, both in lower case: ID "Ventas3" with base "Ventas" gives
    // "3".
    run.step(QStringLiteral("tabla"), [&] {
        ado::RecordsetPtr rs;
        if (Sesion().fmED)
            rs = Sesion().fmED->OpenRS(QStringLiteral("SELECT r.*, REPLACE(LCASE(ID), LCASE(NombreBase), '')Idx FROM ") +
                                           Sesion().tablaReportes + QStringLiteral(" r WHERE NombreBase = ") +
                                           dbaccess::TsrADO::Literal(NombreBase) + QStringLiteral(" ORDER BY ID;"),
                                       ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!rs) {
            Ask::msgBox(QStringLiteral("No se han podido obtener los Reportes de la base de datos, se tomaran solo los de "
                                       "la carpeta << Reportes >>"),
                        vbOKOnly);
            return;
        }
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            const QString id = (*rs)[QStringLiteral("ID")].Value().cStr();
            bool ya = false;
            // A file wins over a table row with the same ID; here the comparison respects case.
            for (const auto& v : variantes_) ya = ya || v.ID == id;
            const Variant idx = (*rs)[QStringLiteral("Idx")].Value();
            if (ya || idx.isNull()) continue;
            int n = 0;
            // An Idx that is empty or no number keeps the row with number 0, whereas the folder
            // step drops such a name.
            if (!idx.cStr().isEmpty() && VbConvert::isNumeric(idx)) n = int(idx.cLng());
            variantes_.append({n, id, (*rs)[QStringLiteral("NombreBase")].Value().cStr(),
                               (*rs)[QStringLiteral("Titulo")].Value().cStr(), QStringLiteral("TMP")});
        }
    });
    run.step(QStringLiteral("lista"), [&] {
        if (variantes_.isEmpty()) {
            // This row has no variant behind it, so code that needs a real one must test
            // variantes_ and not CmbFormato.
            CmbFormato.append(QStringLiteral("No Existe Informe"));
        } else {
            // IDs sort as text, so "Ventas10" comes before "Ventas2". The sort must precede the
            // copying of the titles, or a row would name one variant and select another.
            std::stable_sort(variantes_.begin(), variantes_.end(), [](const Variante& a, const Variante& b) { return a.ID < b.ID; });
            for (const auto& v : variantes_) CmbFormato.append(v.Titulo);
        }
        CmbFormato_Click(0);
    });
}

void DlgImpresora::CmbFormato_Click(int indice) {
    // Stored before the range check, so whoever reads formatoSel has to check it again.
    formatoSel = indice;
    if (variantes_.isEmpty()) {
        RutaRpt = Programa() + QStringLiteral("/Reportes/") + NombreBase + QStringLiteral(".ini");
        txtStatus = QStringLiteral("No se encontro el Archivo de reporte: \r\n") + RutaRpt;
        return;
    }
    if (indice < 0 || indice >= variantes_.size()) return;
    const auto& v = variantes_[indice];
    vEnumerarItems = Logico(UserSettings::getSetting(App(), seccionEnum(v.Titulo), QStringLiteral("EnumerarItems")));
    // While poniendo_ is set, ChkEnumItems_Click takes the mark but saves nothing: loading a
    // setting must not write it back.
    poniendo_ = true;
    ChkEnumItems = vEnumerarItems;
    poniendo_ = false;
    RutaRpt = RutaSeleccionada();
    txtStatus = QStringLiteral("Archivo de reporte: \r\n") + RutaRpt;
}

void DlgImpresora::ChkEnumItems_Click(bool marcado) {
    ChkEnumItems = marcado;
    if (poniendo_) return;
    vEnumerarItems = marcado;
    // CmbFormato holds the variants' titles, so CmbFormato_Click later reads the same section that
    // is written here.
    if (formatoSel >= 0 && formatoSel < CmbFormato.size())
        UserSettings::saveSetting(App(), seccionEnum(CmbFormato[formatoSel]), QStringLiteral("EnumerarItems"),
                                  Texto(vEnumerarItems));
}

void DlgImpresora::Abrir() {
    int errores = 0;
    bool parar = false;
    // Outside debug mode a failing step is dropped and the next one still runs, so the dialog
    // opens with whatever could be loaded. In debug mode the error goes to the caller. An
    // UnansweredQuestion is passed on in both modes.
    const auto paso = [&](const std::function<void()>& f) {
        if (parar) return;
        if (Sesion().modoDepuracion) {
            f();
            return;
        }
        try {
            f();
        } catch (const UnansweredQuestion&) {
            throw;
        } catch (const VbError& e) {
            if (++errores >= 10) {
                parar = true;
                if (e.number() == 484) Ask::msgBox(QStringLiteral("No hay impresoras instaladas en el sistema"), vbOKOnly);
            }
        } catch (const std::exception&) {
            if (++errores >= 10) parar = true;
        }
    };
    // The formats come first, because the last step looks up the remembered one in CmbFormato.
    paso([&] { CargarTitulos(); });
    paso([&] { ImprimirVisible = Destino == 1; });
    QString predeterminada;
    paso([&] {
        NomImpresora.clear();
        ListPrinters.clear();
        printerSel = -1;
        // Kept for the last step, which falls back on it when the remembered printer is not
        // listed.
        predeterminada = Impresoras::Actual();
    });
    paso([&] {
        IdxIV = -1;
        PdfHabilitado = false;
    });
    paso([&] {
        const QStringList l = Impresoras::Lista();
        for (int i = 0; i < l.size(); ++i) {
            ListPrinters.append(l[i]);
            if (l[i].compare(NombreIV, Qt::CaseInsensitive) == 0) {
                // The virtual printer's row, which cmdAceptar_Click uses for PDF output; -1 means
                // there is none.
                IdxIV = i;
                txtStatus = QStringLiteral("La impresora Virtual esta lista...");
                PdfHabilitado = true;
            }
        }
    });
    paso([&] {
        if (IdxIV == -1)
            txtStatus = QStringLiteral("No se ha Intalado una Impresora Virtual - La Vista Preliminar no esta diponible...");
    });
    paso([&] {
        if (ListPrinters.isEmpty()) {
            Ask::msgBox(QStringLiteral("No hay impresoras instaladas"), vbInformation, QStringLiteral("Error de impresión"));
            return;
        }
        // Remembered per base name. A printer that is gone gives -1 and is replaced by the current
        // one below; if that is not listed either, printerSel stays -1 and cmdAceptar_Click asks
        // for a choice.
        const QString recordada = UserSettings::getSetting(App(), NombreBase, QStringLiteral("NombreImpresora"));
        if (!recordada.isEmpty()) printerSel = Buscar(ListPrinters, recordada);
        const QString formato = UserSettings::getSetting(App(), NombreBase, QStringLiteral("NombreFormato"));
        vEnumerarItems = Logico(UserSettings::getSetting(App(), seccionEnum(formato), QStringLiteral("EnumerarItems")));
        poniendo_ = true;
        ChkEnumItems = vEnumerarItems;
        poniendo_ = false;
        if (!formato.isEmpty()) {
            // If the remembered format no longer exists, the selection made by CargarTitulos
            // stays.
            const int i = Buscar(CmbFormato, formato);
            if (i >= 0) CmbFormato_Click(i);
        }
        if (printerSel < 0) printerSel = Buscar(ListPrinters, predeterminada);
    });
}

// Writes the keys that Abrir reads. Printer and format are saved independently, so one can be
// stored without the other, and Oculta is not touched, so the dialog goes on.
void DlgImpresora::cmdPredeterminar_Click() {
    if (!ListPrinters.isEmpty() && printerSel >= 0 && printerSel < ListPrinters.size()) {
        UserSettings::saveSetting(App(), NombreBase, QStringLiteral("NombreImpresora"), ListPrinters[printerSel]);
        Impresoras::setActual(ListPrinters[printerSel]);
    }
    if (!CmbFormato.isEmpty() && formatoSel >= 0 && formatoSel < CmbFormato.size() && !CmbFormato[formatoSel].isEmpty()) {
        UserSettings::saveSetting(App(), NombreBase, QStringLiteral("NombreFormato"), CmbFormato[formatoSel]);
        UserSettings::saveSetting(App(), seccionEnum(CmbFormato[formatoSel]), QStringLiteral("EnumerarItems"),
                                  Texto(vEnumerarItems));
    }
}

// Oculta is set last, so each earlier way out leaves the dialog open for another try.
void DlgImpresora::cmdAceptar_Click(int Index) {
    if (variantes_.isEmpty()) {
        RutaRpt = Programa() + QStringLiteral("/Reportes/") + NombreBase + QStringLiteral(".ini");
        txtStatus = QStringLiteral("No se encontro el Archivo de reporte: \r\n") + RutaRpt;
        return;
    }
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        if (formatoSel < 0 || formatoSel >= variantes_.size()) return;
        const auto& v = variantes_[formatoSel];
        FolderRpt = v.Folder;
        RutaRpt = RutaSeleccionada();
        if (v.Folder == QLatin1String("TMP"))
            RutaRpt = GeneralPRG::LeerDefinicion(v.ID, QStringLiteral("RPT"), FolderRpt, QStringLiteral("ini"));
        // Stays 1 when there is no path; a definition without TipoInforme gives 1 as well.
        TipoInforme = 1;
        if (!RutaRpt.isEmpty())
            TipoInforme = static_cast<std::uint8_t>(
                Variant(FicherosINI::LeerINI(FileSystem::resolveCase(RutaRpt), QStringLiteral("General"), QStringLiteral("TipoInforme"), Variant(1))).cInt());
        if (ListPrinters.isEmpty()) {
            Ask::msgBox(QStringLiteral("No hay impresoras instaladas en el sistema\rdebe configurar una Impresora para "
                                       "realizar\resta tarea"),
                        vbInformation, QStringLiteral("Aviso Importante"));
            return;
        }
        if (printerSel < 0 || printerSel >= ListPrinters.size()) {
            Ask::msgBox(QStringLiteral("Debe seleccionar una impresora de la lista y establecerla como\rpredeterminada "
                                       "para la aplicación"),
                        vbInformation, QStringLiteral("Aviso Importante"));
            return;
        }
        QString impresora = ListPrinters[printerSel];
        // Index 2 prints on the virtual printer, whichever row is selected. Index 3 marks the
        // Excel export and leaves Destino as it was.
        switch (Index) {
        case 0: Destino = 0; break;
        case 1: Destino = 1; break;
        case 2:
            if (IdxIV < 0) return;
            impresora = ListPrinters[IdxIV];
            Destino = 1;
            break;
        case 3: ExportarXLS = true; break;
        default: return;
        }
        NomImpresora = impresora;
        // Makes the choice the current printer for the report run that follows.
        Impresoras::setActual(impresora);
        NombreRpt = v.ID;
        FolderRpt = v.Folder;
        Oculta = true;
    });
}

// The empty name is the sign of a cancel: SeleccionarReporte then returns false and leaves the
// caller's variables as they were.
void DlgImpresora::CmdCancelar_Click() {
    NomImpresora.clear();
    Oculta = true;
}

namespace Reportes {

DlgImpresora* DialogoActual() { return actual(); }

bool SeleccionarReporte(long& Destino, const QString& NombreBase, QString& NombreRpt, std::uint8_t& TipoInforme,
                        QString& FolderRpt, const QString&, bool& ExportarXLS, bool& EnumerarItems) {
    DlgImpresora d;
    bool elegido = false;
    const auto cuerpo = [&] {
        d.NombreBase = NombreBase;
        d.Destino = Destino;
        d.Abrir();
        DlgImpresora* anterior = actual();
        actual() = &d;
        // Puts the former dialog back on each way out, exceptions included, so the pointer does
        // not outlive d and a nested selection returns to the outer dialog.
        struct Restaurar {
            DlgImpresora* a;
            ~Restaurar() { actual() = a; }
        } restaurar{anterior};
        // A refused accept and Predeterminar leave Oculta false, so the question is asked again
        // with the new state.
        while (!d.Oculta) {
            Question q;
            q.kind = Question::Kind::Buttons;
            q.window = QStringLiteral("DlgImpresora");
            q.title = QStringLiteral("Opciones de Impresora");
            q.text = d.txtStatus;
            // The answer's code is a position in this list: 0 to 3 go unchanged to
            // cmdAceptar_Click, 4 cancels and 5 saves the defaults.
            q.labels = {QStringLiteral("Vista Preliminar"), QStringLiteral("Imprimir"), QStringLiteral("PDF"),
                        QStringLiteral("Excel"), QStringLiteral("Cancelar"), QStringLiteral("Predeterminar")};
            q.buttonsText = q.labels.join(QStringLiteral("; "));
            q.defaultIndex = d.ImprimirVisible ? 1 : 0;
            q.cancelIndex = 4;
            for (const QString& t : d.CmbFormato) q.rows.append({t});
            q.defaultText = d.printerSel >= 0 ? d.ListPrinters.value(d.printerSel) : QString();
            const Answer a = Ask::ask(q);
            if (d.Oculta) break;  // the window did it all
            if (a.cancelled) {
                d.CmdCancelar_Click();
                break;
            }
            // The text reads format|printer|mark, for example "Forma2|PDFCreator|S". An empty or
            // absent part keeps the current choice. An unknown format is ignored, but an unknown
            // printer sets printerSel to -1, and accepting is then refused.
            const QStringList partes = a.text.split(u'|');
            if (!partes.value(0).isEmpty()) {
                const int i = Buscar(d.CmbFormato, partes[0]);
                if (i >= 0) d.CmbFormato_Click(i);
            }
            if (partes.size() > 1 && !partes[1].isEmpty()) d.printerSel = Buscar(d.ListPrinters, partes[1]);
            // Must follow the format, because CmbFormato_Click loads that format's saved mark and
            // would overwrite this one.
            if (partes.size() > 2 && !partes[2].isEmpty()) d.ChkEnumItems_Click(partes[2].startsWith(u'S', Qt::CaseInsensitive));
            switch (a.code) {
            case 0: case 1: case 2: case 3: d.cmdAceptar_Click(a.code); break;
            case 5: d.cmdPredeterminar_Click(); break;
            default: d.CmdCancelar_Click(); break;
            }
        }
        if (d.NomImpresora.isEmpty()) return;
        ExportarXLS = d.ExportarXLS;
        Destino = d.Destino;
        TipoInforme = d.TipoInforme;
        NombreRpt = d.NombreRpt;
        FolderRpt = d.FolderRpt;
        EnumerarItems = d.vEnumerarItems;
        elegido = true;
    };
    // In debug mode errors reach the caller; otherwise a failure counts as nothing chosen, except
    // for an UnansweredQuestion, which is passed on.
    if (Sesion().modoDepuracion) {
        cuerpo();
        return elegido;
    }
    try {
        cuerpo();
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    return elegido;
}

}  // namespace Reportes

}  // namespace telvar::reports
