/*
 * Shows the session's data and the list of workstations, and switches the session to another one
 * on the way out. The constructor builds the controls, connects them and then calls Form_Load,
 * which fills the list and marks the session's own workstation. Moving through the list only
 * changes oPuestoNEW and the large label. The session is touched in cmdSalir_Click alone, after
 * the user confirms, and the window closes whatever the answer. Positions are given in twips and
 * converted to pixels.
 */
#include "frmPuestos.h"

#include "Ask.h"
#include "CargaSesion.h"
#include "ConexionPrg.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "Fields.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "cAplicacion.h"

#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace telvar::shell {

namespace {

void poner(QWidget* w, int l, int t, int ancho, int alto) { w->setGeometry(TsrTwips::toPixels(l, t, ancho, alto)); }
// Pixels back to twips at 15 each: a width of 800 pixels is 12000 twips.
int tw(int pixeles) { return pixeles * 15; }

QFont letra(int puntos) {
    QFont f(QStringLiteral("Times New Roman"), puntos);
    f.setItalic(true);
    return f;
}

}  // namespace

frmPuestos::frmPuestos(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPuestos"));
    QString titulo = QStringLiteral("Puestos");
    if (auto* app = Sesion().objAplicacion)
        if (const auto f = app->FormLoad; f && !f->Titulo.isEmpty()) titulo = f->Titulo;
    setWindowTitle(titulo);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowState(Qt::WindowMaximized);
    setProperty("EsFormDatos", false);
    // The controls do not exist yet. Qt holds back the resize event of a hidden widget until it is
    // about to be shown, so resizeEvent runs once they have been created.
    resize(TsrTwips::toPixels(12000), TsrTwips::toPixels(8000));

    fraInfo = new QGroupBox(QStringLiteral("Informacion: "), this);
    poner(fraInfo, 120, 120, 11000, 2220);
    for (int i = 0; i < 3; ++i) {
        lblInfo[i] = new QLabel(fraInfo);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo(%1)").arg(i));
        lblInfo[i]->setFont(letra(24));
        // The three lines start at 300, 900 and 1500; the last ends at 2070, inside the frame's
        // 2220.
        poner(lblInfo[i], 240, 300 + i * 600, 10500, 570);
    }
    Frame1 = new QGroupBox(QStringLiteral("Puestos: "), this);
    poner(Frame1, 120, 2460, 4500, 3900);
    ListPuestos = new QListWidget(Frame1);
    poner(ListPuestos, 120, 300, 4260, 3480);
    lblPuesto = new QLabel(this);
    lblPuesto->setFont(letra(72));
    lblPuesto->setAlignment(Qt::AlignCenter);
    poner(lblPuesto, 0, 6480, 12000, 1500);
    Picture1 = new QWidget(this);
    cmdSalir = new QPushButton(Picture1);
    cmdSalir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdSalir->setToolTip(QStringLiteral("Salir"));
    cmdSalir->setDefault(true);
    cmdSalir->setShortcut(Qt::Key_Escape);
    poner(cmdSalir, 0, 120, 615, 615);

    // Listens to the current row and not to mouse clicks, so moving with the arrow keys chooses as
    // well.
    connect(ListPuestos, &QListWidget::currentRowChanged, this, [this](int) {
        StepRunner::guardEvent(QStringLiteral("ListPuestos_Click"), [this] { ListPuestos_Click(); });
    });
    connect(cmdSalir, &QPushButton::clicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("cmdSalir_Click"), [this] { cmdSalir_Click(); });
    });
    Form_Load();
}

void frmPuestos::Form_Load() {
    SesionPrg& s = Sesion();
    const DatosConexion& cn = ConexionPrg();
    lblInfo[0]->setText(QStringLiteral("Mes Abierto: ") + s.mesACT);
    lblInfo[1]->setText(QStringLiteral("Fecha de Sesion: ") + VbConvert::dateToString(s.fechaProg));
    lblInfo[2]->setText(QStringLiteral("Base de Datos: ") + cn.BaseDatos.toLower() + cn.Anio);

    // Without a connection object rs is null and ends in the same message as a recordset that did
    // not open. The list then stays empty, and leaving asks nothing.
    ado::RecordsetPtr rs =
        s.fmED ? s.fmED->OpenRS(QStringLiteral("SELECT * FROM puestos Order By IdPuesto"), ado::adLockReadOnly, ado::adOpenStatic)
               : nullptr;
    if (!rs || rs->State() != ado::adStateOpen) {
        Ask::msgBox(QStringLiteral("Es posible que halla perdido conexión con el servidor"));
        return;
    }
    // The handlers are already connected; without the blocker, filling the list and setting its
    // row would run ListPuestos_Click on half-loaded data. The label and nombreElegido_ are
    // therefore set by hand below.
    const QSignalBlocker quieto(ListPuestos);
    ListPuestos->clear();
    oPuestos = TsrPuestos();
    for (; !rs->isEOF(); rs->MoveNext()) {
        // Both lists grow in the same pass, so list row n stays paired with item n + 1 of
        // oPuestos.
        oPuestos.Add(*rs);
        ListPuestos->addItem(rs->Fields()[1].Value().toText());
    }
    // Workstations are looked up by a text key: number 4 is "P4".
    const QString clave = QStringLiteral("P") + QString::number(s.puesto);
    // A workstation that is no longer listed leaves nothing chosen: leaving then changes nothing.
    if (!oPuestos.Existe(clave)) return;
    // Both start on the same workstation, so leaving without another choice finds equal codes and
    // asks nothing.
    oPuesto = oPuestoNEW = oPuestos.Item(clave);
    ListPuestos->setCurrentRow(oPuesto->Index);
    nombreElegido_ = oPuesto->Nombre;
    lblPuesto->setText(nombreElegido_);
}

void frmPuestos::ListPuestos_Click() {
    const int fila = ListPuestos->currentRow();
    if (fila < 0 || fila >= oPuestos.Count()) return;
    // Rows count from 0 and Item from 1: row 2 is Item(3). Returning to the row of the active
    // workstation takes oPuesto itself again, which undoes the change.
    oPuestoNEW = (oPuesto && fila == oPuesto->Index) ? oPuesto : oPuestos.Item(fila + 1);
    nombreElegido_ = oPuestoNEW->Nombre;
    lblPuesto->setText(nombreElegido_);
}

void frmPuestos::cmdSalir_Click() {
    // When the session's workstation was not listed oPuesto is null, and any choice counts as a
    // change.
    if (oPuestoNEW && (!oPuesto || oPuesto->CODIGO != oPuestoNEW->CODIGO) &&
        Ask::msgBox(QStringLiteral("Ha cambiado a ") + nombreElegido_ +
                        QStringLiteral(". Pero este cambio no surtirá ningún efecto para los formularios que ya tenga "
                                       "abiertos\r¿Esta seguro que desea Cambiar el Puesto Activo?"),
                    vbYesNo, QStringLiteral("Cambio de Puesto")) == vbYes) {
        const int elegido = oPuestoNEW->CODIGO.toInt();
        // A separate copy, because CargarPuesto can alter id and the result is compared with
        // elegido afterwards.
        int id = elegido;
        // A load that failed told why and changed nothing; one that took another workstation in
        // place of the chosen one (gone meanwhile) keeps that one's name.
        if (CargarPuesto(id)) {
            SesionPrg& s = Sesion();
            if (id == elegido) s.nombrePuesto = nombreElegido_;
            GeneralPRG::MensajeEstado(QString::number(s.puesto) + QStringLiteral(": ") + s.nombrePuesto, 2);
        }
    }
    close();
}

void frmPuestos::keyPressEvent(QKeyEvent* e) {
    // Qt acts on a default button only inside a QDialog. This window is a plain QWidget, so Enter
    // is handled here, through click() so that it takes the same guarded path as the mouse.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cmdSalir->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmPuestos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int ancho = tw(width());
    Picture1->setGeometry(0, height() - TsrTwips::toPixels(855), width(), TsrTwips::toPixels(855));
    // At 800 pixels wide the button starts at 12000 - 800 = 11200 twips; being 615 wide, it leaves
    // 185 free at the right.
    cmdSalir->move(TsrTwips::toPixels(ancho - 800), cmdSalir->y());
    // The frame keeps its left edge and ends 500 twips before the window's right side.
    fraInfo->resize(TsrTwips::toPixels(ancho - tw(fraInfo->x()) - 500), fraInfo->height());
    // The chosen name stands just above the exit button's strip, whatever the window's height.
    lblPuesto->setGeometry(0, Picture1->y() - lblPuesto->height(), width(), lblPuesto->height());
}

}  // namespace telvar::shell
