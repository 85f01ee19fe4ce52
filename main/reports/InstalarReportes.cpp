/*
 * Puts a Qt window over the print dialog's logic and hooks the dialog and the report generator
 * into the program. InstalarReportes does the set-up: it fills the report folder with the starter
 * definitions and hands functions to the generator, the question seam, the command bar and the
 * menu. A print request goes first to Reportes::SeleccionarReporte, whose question opens
 * VentanaImpresora on the running DlgImpresora; the choices come back through reference parameters
 * and go into TsrImpresora::GenRpt. The window keeps no choices of its own: it writes them into
 * the DlgImpresora and redraws itself from there.
 */
#include "InstalarReportes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include "Ask.h"
#include "BotonesStandard.h"
#include "FileSystem.h"
#include "FrmMenu.h"
#include "TsrSistemaArchivos.h"
#include "GeneralPRG.h"
#include "Principal.h"
#include "QuestionSeam.h"
#include "Reportes.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "VbError.h"
#include "cFormulario.h"
#include "cSeccion.h"

// The resources of a static library are started by hand, from outside any namespace.
static void iniciarRecursosReportes() { Q_INIT_RESOURCE(reports); }

namespace telvar::reports {

namespace {

// The window of the print dialog over the dialog's logic.
class VentanaImpresora : public QDialog {
public:
    // The window holds only a reference, so d must outlive it. The widgets are filled from d
    // before the signals are connected, so opening the window changes nothing in d.
    explicit VentanaImpresora(DlgImpresora& d, QWidget* parent = nullptr) : QDialog(parent), d_(d) {
        setObjectName(QStringLiteral("DlgImpresora"));
        setWindowTitle(QStringLiteral("Opciones de Impresora"));
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* g = new QGridLayout(this);
        auto* lblImp = new QLabel(QStringLiteral("Imprimir en:"), this);
        impresoras_ = new QListWidget(this);
        impresoras_->setObjectName(QStringLiteral("ListPrinters"));
        g->addWidget(lblImp, 0, 0);
        g->addWidget(impresoras_, 1, 0, 6, 1);
        auto boton = [&](const QString& t, const char* nombre) {
            auto* b = new QPushButton(t, this);
            b->setObjectName(QString::fromLatin1(nombre));
            return b;
        };
        vista_ = boton(QStringLiteral("Vista Preliminar"), "cmdAceptar0");
        auto* predet = boton(QStringLiteral("Predeterminar"), "cmdPredeterminar");
        imprimir_ = boton(QStringLiteral("Imprimir"), "cmdAceptar1");
        auto* cancelar = boton(QStringLiteral("Cancelar"), "CmdCancelar");
        enumerar_ = new QCheckBox(QStringLiteral("Enumerar items"), this);
        enumerar_->setObjectName(QStringLiteral("ChkEnumItems"));
        excel_ = new QToolButton(this);
        excel_->setObjectName(QStringLiteral("cmdAceptar3"));
        excel_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        excel_->setToolTip(QStringLiteral("Excel"));
        pdf_ = new QToolButton(this);
        pdf_->setObjectName(QStringLiteral("cmdAceptar2"));
        pdf_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        pdf_->setToolTip(QStringLiteral("PDF"));
        g->addWidget(vista_, 1, 1);
        g->addWidget(predet, 1, 2);
        g->addWidget(imprimir_, 2, 1);
        g->addWidget(cancelar, 2, 2);
        auto* fila = new QHBoxLayout;
        fila->addWidget(enumerar_);
        fila->addWidget(excel_);
        fila->addWidget(pdf_);
        g->addLayout(fila, 3, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Formatos:"), this), 4, 1, 1, 2);
        formatos_ = new QListWidget(this);
        formatos_->setObjectName(QStringLiteral("CmbFormato"));
        g->addWidget(formatos_, 5, 1, 2, 2);
        estado_ = new QPlainTextEdit(this);
        estado_->setObjectName(QStringLiteral("txtStatus"));
        estado_->setReadOnly(true);
        estado_->setMaximumHeight(60);
        estado_->setStyleSheet(QStringLiteral("background: #FFFFE1;"));
        // Mouse events of a scroll area arrive at its viewport, so the filter sits there and not
        // on the text box.
        estado_->viewport()->installEventFilter(this);
        g->addWidget(estado_, 7, 0, 1, 3);

        refrescar();
        // Choosing a format also changes the check box and the status text in the dialog, so the
        // whole window is redrawn. Row -1 means that no row is current and is no choice.
        connect(formatos_, &QListWidget::currentRowChanged, this, [this](int r) {
            if (cargando_ || r < 0) return;
            d_.CmbFormato_Click(r);
            refrescar();
        });
        // Nothing else in the window depends on the printer row, so no redraw follows.
        connect(impresoras_, &QListWidget::currentRowChanged, this, [this](int r) {
            if (!cargando_) d_.printerSel = r;
        });
        connect(enumerar_, &QCheckBox::toggled, this, [this](bool b) {
            if (!cargando_) d_.ChkEnumItems_Click(b);
        });
        // Saving the defaults leaves the dialog open, so this button does not go through salir.
        connect(predet, &QPushButton::clicked, this, [this] { d_.cmdPredeterminar_Click(); });
        connect(cancelar, &QPushButton::clicked, this, [this] { salir([&] { d_.CmdCancelar_Click(); }); });
        // The position in botones is the Index that cmdAceptar_Click takes: 0 preview, 1 print, 2
        // PDF, 3 Excel. Another order would make a button do another's work.
        for (int i = 0; i < 4; ++i) {
            QAbstractButton* const botones[] = {vista_, imprimir_, pdf_, excel_};
            QAbstractButton* b = botones[i];
            connect(b, &QAbstractButton::clicked, this, [this, i] { salir([&] { d_.cmdAceptar_Click(i); }); });
        }
    }

    // Clearing and refilling the lists and setting the check box emit the same signals as a user's
    // click; cargando_ makes the handlers ignore them. Without it, emptying the printer list could
    // put -1 into printerSel before the row is restored, and the check box would save a setting
    // nobody changed.
    void refrescar() {
        cargando_ = true;
        impresoras_->clear();
        impresoras_->addItems(d_.ListPrinters);
        impresoras_->setCurrentRow(d_.printerSel);
        formatos_->clear();
        formatos_->addItems(d_.CmbFormato);
        formatos_->setCurrentRow(d_.formatoSel);
        // Each list is as wide as its longest entry, scroll bar included: a cut name is no choice.
        for (QListWidget* l : {impresoras_, formatos_})
            l->setMinimumWidth(l->sizeHintForColumn(0) + 2 * l->frameWidth() + l->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
        enumerar_->setChecked(d_.ChkEnumItems);
        // ImprimirVisible holds when the caller asked for printing (Destino 1). Otherwise the
        // button is hidden and the preview becomes the default one.
        imprimir_->setVisible(d_.ImprimirVisible);
        (d_.ImprimirVisible ? imprimir_ : vista_)->setDefault(true);
        pdf_->setEnabled(d_.PdfHabilitado);
        estado_->setPlainText(QString(d_.txtStatus).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        cargando_ = false;
    }

protected:
    // A double click on the status box opens the selected definition file with the desktop's
    // program for it. Returning true ends the event here, so the text box does not also select a
    // word.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == estado_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
            const QString ruta = d_.RutaSeleccionada();
            if (!ruta.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    // Escape and closing the window come here without the Cancelar button, so the dialog has to be
    // told of the cancel as well.
    void reject() override {
        d_.CmdCancelar_Click();
        QDialog::reject();
    }

private:
    // Runs a button's action and closes the window only if the dialog says it is done. When
    // cmdAceptar_Click refuses, for example because no printer is selected, Oculta stays false and
    // the window remains, showing the new state.
    void salir(const std::function<void()>& accion) {
        StepRunner::guardEvent(QStringLiteral("DlgImpresora"), accion);
        refrescar();
        if (d_.Oculta) accept();
    }

    DlgImpresora& d_;
    bool cargando_ = false;
    QListWidget* impresoras_;
    QListWidget* formatos_;
    QCheckBox* enumerar_;
    QPushButton* vista_;
    QPushButton* imprimir_;
    QToolButton* excel_;
    QToolButton* pdf_;
    QPlainTextEdit* estado_;
};

// Null while there is no main window, or when its control is of another type.
reportctl::TsrPrinterCOM* ControlPrincipal() {
    auto* p = shell::Principal::Instancia();
    return p ? qobject_cast<reportctl::TsrPrinterCOM*>(p->TsrPrinterCOM1()) : nullptr;
}

// Takes the first menu window whose label holds a picture, ImgLogoFact for factura and ImgLogo
// otherwise. The image is null when there is none.
QImage Logo(bool factura) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<shell::FrmMenu*>(w);
        if (!m) continue;
        QLabel* l = factura ? m->ImgLogoFact : m->ImgLogo;
        if (l && !l->pixmap().isNull()) return l->pixmap().toImage();
    }
    return {};
}

}  // namespace

namespace {

// Starter documents printed their amounts in whole pesos while the documents hold cents. A
// copy installed before keeps every line the user changed; a line still as the program wrote
// it, but for the pesos format, takes the cents the starter now prints.
void MontosEnCentavos(const QString& instalado, const QString& recurso) {
    // If either file cannot be read, the installed copy stays as it is.
    QFile r(recurso), f(instalado);
    if (!r.open(QIODevice::ReadOnly) || !f.open(QIODevice::ReadOnly)) return;
    QList<QByteArray> nuevas;
    // Lines are compared trimmed, so indentation and a \r at the end make no difference.
    for (const QByteArray& l : r.readAll().split('\n')) nuevas << l.trimmed();
    QList<QByteArray> lineas = f.readAll().split('\n');
    f.close();
    bool cambio = false;
    for (QByteArray& l : lineas) {
        QByteArray c = l;
        // A line "a; #,##0; b" becomes "a; #,##0.00; b" and is accepted only if the starter has
        // that same line. After any other edit by the user the two differ and the old line stays.
        // c keeps the line's own spacing, so only the format changes.
        c.replace("; #,##0; ", "; #,##0.00; ");
        if (c != l && nuevas.contains(c.trimmed())) {
            l = c;
            cambio = true;
        }
    }
    // Reopening empties the file, so it happens only when a line has changed. Joining with the \n
    // that split took out keeps the other lines as they were.
    if (cambio && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(lineas.join('\n'));
}

}  // namespace

void InstalarReportesIniciales(const QString& carpeta) {
    // The resources must be registered before the folder below is listed, or it would be empty.
    iniciarRecursosReportes();
    QDir().mkpath(carpeta);
    const QDir recursos(QStringLiteral(":/recursos/REPORTES"));
    for (const QString& n : recursos.entryList(QDir::Files)) {
        const QString destino = carpeta + QLatin1Char('/') + n;
        // A copy found through resolveCase is not overwritten; it only goes through the change of
        // amounts.
        if (const QString hay = FileSystem::resolveCase(destino); QFile::exists(hay)) {
            MontosEnCentavos(hay, recursos.filePath(n));
            continue;
        }
        // Files copied out of Qt resources arrive read-only. The user needs write access to edit a
        // definition, and MontosEnCentavos needs it to rewrite one.
        if (QFile::copy(recursos.filePath(n), destino))
            QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

QWidget* CrearVentanaImpresora(DlgImpresora& d, QWidget* parent) { return new VentanaImpresora(d, parent); }

// Destino comes in as the caller's request and goes to GenRpt as the dialog left it: 0 for the
// preview, 1 for the printer.
void ImprimirFormulario(engine::BotonesStandard& bar, long& Destino, const ado::RecordsetPtr& RS1, const QString& TituloRpt) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setTitle(QStringLiteral("Error Inesperado DR"));
    auto datos = bar.ConjuntoDatos();
    if (!datos || datos->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay datos para Imprimir"), vbOKOnly, GeneralPRG::TituloPrograma());
        return;
    }
    QString base = TituloRpt;
    if (base.isEmpty() && bar.FrmCfg) {
        base = bar.FrmCfg->NombreRpt;
        // NombreRpt "Ventas" with numTipoEmpresa 2 gives "Ventas2". An empty NombreRpt would give
        // just "2", so the test below looks at NombreRpt and not at base.
        if (bar.FrmCfg->DistinguirTE) base += QString::number(Sesion().numTipoEmpresa);
    }
    // A form without a report of its own has nothing to print: said in one line, no dialog.
    if (TituloRpt.trimmed().isEmpty() && (!bar.FrmCfg || bar.FrmCfg->NombreRpt.trimmed().isEmpty())) {
        const QString titulo = bar.FrmCfg ? bar.FrmCfg->Titulo.trimmed() : QString();
        Ask::msgBox(titulo.isEmpty() ? QStringLiteral("Este formulario no tiene un reporte para imprimir")
                                     : QStringLiteral("El formulario << %1 >> no tiene un reporte para imprimir").arg(titulo),
                    vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    QString nombre, folder;
    std::uint8_t tipo = 0;
    bool xls = false, items = false;
    bool elegido = false;
    if (!run.step(QStringLiteral("dialogo"), [&] {
            elegido = Reportes::SeleccionarReporte(Destino, base, nombre, tipo, folder,
                                                   bar.FrmCfg ? bar.FrmCfg->CodForm : QString(), xls, items);
        }))
        return;
    // A cancelled dialog is no error: the step succeeds and elegido is false.
    if (!elegido || nombre.isEmpty()) return;
    // tipo is the TipoInforme of the chosen definition, 1 when it names none. Kinds above 2 end
    // here, before the generator is started.
    if (tipo > 2) {
        Ask::msgBox(QStringLiteral("Este tipo de Reporte ya no se encuentra disponible, \r\nAhora puede Generar Informes en "
                                   "PDF imprimiendo directamente el la Impresora PDFCreator, \r\ndesde la vista Preliminar "
                                   "mediante la Opción Exportar"),
                    vbInformation, QStringLiteral("Generador de Reportes"));
        return;
    }
    run.step(QStringLiteral("generar"), [&] {
        TsrImpresora imp;
        imp.CNN = bar.EntornoDatos();
        QString clave = nombre;
        clave.remove(QStringLiteral(".ini"));
        // The form's own report prints the form's rows, and a report named by the caller prints
        // RS1. The second recordset goes along only in the first case, and only if the section has
        // a sub; otherwise it stays null.
        ado::RecordsetPtr rs1 = TituloRpt.isEmpty() ? datos : RS1;
        ado::RecordsetPtr rs2;
        if (TituloRpt.isEmpty() && bar.FrmCfg && bar.FrmCfg->SeccionM().TieneSub) rs2 = bar.cr2();
        std::uint8_t posIni = 0;
        imp.GenRpt(clave, rs1, false, 0, posIni, rs2, Destino, QString(), folder, nullptr, xls, items);
    });
}

void InstalarReportes() {
    // CargarTitulos searches this same folder, resolved the same way, so the starters appear among
    // the formats.
    InstalarReportesIniciales(FileSystem::resolveCase(TsrSistemaArchivos::RutaApp() + QStringLiteral("/Reportes")));
    // Functions are handed over instead of the control and the images, so neither has to exist
    // yet.
    TsrImpresora::InstalarControl(&ControlPrincipal);
    TsrImpresora::InstalarLogos(&Logo);
    // The window works directly on the running dialog, so the Question is not used and the Answer
    // stays empty; SeleccionarReporte sees the outcome in Oculta. Without a running dialog the
    // question counts as cancelled.
    QuestionSeam::installWindow(QStringLiteral("DlgImpresora"), [](const Question&) {
        Answer a;
        DlgImpresora* d = Reportes::DialogoActual();
        if (!d) {
            a.cancelled = true;
            return a;
        }
        VentanaImpresora w(*d, QApplication::activeWindow());
        w.exec();
        // Oculta must be set on return, however the window was closed, or SeleccionarReporte would
        // go on to evaluate the empty Answer.
        if (!d->Oculta) d->CmdCancelar_Click();
        return a;
    });
    engine::BotonesStandard::InstalarImpresion(&ImprimirFormulario);
    shell::FrmMenu::InstalarReporteMenu([](const QString& NombreRpt, const std::shared_ptr<ado::Recordset>& rs) {
        // 1 asks for printing, so the dialog offers Imprimir as well as the preview.
        long destino = 1;
        QString nombre, folder;
        std::uint8_t tipo = 0;
        bool xls = false, items = false;
        // Pending events, repaints among them, are handled before the dialog opens and again
        // before the generator occupies the thread.
        QCoreApplication::processEvents();
        if (!Reportes::SeleccionarReporte(destino, NombreRpt, nombre, tipo, folder, QString(), xls, items)) return;
        QCoreApplication::processEvents();
        TsrImpresora imp;
        imp.CNN = Sesion().fmED;
        ado::RecordsetPtr rs1 = rs;
        std::uint8_t posIni = 0;
        bool sinItems = false;
        imp.GenRpt(nombre, rs1, false, 0, posIni, nullptr, destino, QString(), folder, nullptr, xls, sinItems);
    });
}

}  // namespace telvar::reports
