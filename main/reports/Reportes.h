#pragma once
// The print dialog: which variant of a report, on which printer, and how to put it out
// (preview, printer, PDF through the virtual printer, Excel). DlgImpresora is the dialog's
// logic; its window ("Opciones de Impresora") is asked through the question seam as the
// installed window "DlgImpresora", so scripts answer it with a button (0 preview, 1 print,
// 2 PDF, 3 Excel, 4 cancel, 5 "Predeterminar") and a text "variant title|printer|S/N" whose
// parts, when given, choose the variant, the printer and "Enumerar items" first.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "Recordset.h"

namespace telvar::reports {

class DlgImpresora {
public:
    struct Variante {
        int Index = 0;
        QString ID, NombreBase, Titulo, Folder;
    };

    DlgImpresora();

    QString NombreBase;
    long Destino = 1;
    QString NombreRpt;
    QString FolderRpt = QStringLiteral("Reportes");
    QString RutaRpt;
    std::uint8_t TipoInforme = 0;
    bool ExportarXLS = false;
    bool vEnumerarItems = false;
    QString NomImpresora;
    const QString NombreIV = QStringLiteral("PDFCreator");
    int IdxIV = -1;

    // What the window shows.
    QStringList ListPrinters;
    int printerSel = -1;
    QStringList CmbFormato;
    int formatoSel = -1;
    bool ChkEnumItems = false;
    bool ImprimirVisible = true;
    bool PdfHabilitado = false;
    QString txtStatus;
    bool Oculta = false;

    const QList<Variante>& RsVariantes() const { return variantes_; }

    // Opening: the variants, the printers and the remembered choices.
    void Abrir();
    void CargarTitulos();
    // A click on the variant list, also when the window selects an entry itself.
    void CmbFormato_Click(int indice);
    void ChkEnumItems_Click(bool marcado);
    void cmdPredeterminar_Click();
    // 0 preview, 1 print, 2 PDF, 3 Excel.
    void cmdAceptar_Click(int Index);
    void CmdCancelar_Click();
    // The selected variant's definition file, or empty.
    QString RutaSeleccionada() const;

private:
    QString seccionEnum(const QString& titulo) const;
    bool poniendo_ = false;
    QList<Variante> variantes_;
};

namespace Reportes {

// Shows the print dialog for a report base name; true when an output was chosen (the arguments
// then hold the choice and the chosen printer is the current one), false when cancelled.
bool SeleccionarReporte(long& Destino, const QString& NombreBase, QString& NombreRpt, std::uint8_t& TipoInforme,
                        QString& FolderRpt, const QString& Llamador, bool& ExportarXLS, bool& EnumerarItems);

// The dialog of the current call, for the installed window.
DlgImpresora* DialogoActual();

}  // namespace Reportes

}  // namespace telvar::reports
