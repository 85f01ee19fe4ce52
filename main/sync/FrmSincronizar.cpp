/*
 * Builds the window that lists the nodes, shows the requests of the chosen one and starts the
 * exchange with it. The constructor lays out and connects the widgets and then calls Form_Load,
 * which creates the engine oSinc and fills the node list. Clicks go to oSinc with the index picked
 * in cmbNodos, and its MovRsVS signal comes back to refresh the record counter. cmdExec doubles as
 * state: the navigation buttons do nothing until cmdRevSol_Click has enabled it.
 */
#include "FrmSincronizar.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "ClassFactory.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrTwips.h"

namespace telvar::sync {

namespace {

// Takes position and size in twips; padre owns the button as its Qt parent. Auto-default is off so
// that Enter pressed elsewhere in a dialog does not press it.
QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto, int l, int t, int ancho, int alto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    b->setGeometry(TsrTwips::toPixels(l, t, ancho, alto));
    return b;
}

}  // namespace

FrmSincronizar::FrmSincronizar(QWidget* parent) : VentanaSincro(parent) {
    setObjectName(QStringLiteral("FrmSincronizar"));
    setWindowTitle(QStringLiteral("Sincronizar Datos"));
    setFixedSize(TsrTwips::toPixels(8950), TsrTwips::toPixels(4530));

    tabArea = new QFrame(this);
    tabArea->setObjectName(QStringLiteral("SSTab1"));
    tabArea->setFrameShape(QFrame::StyledPanel);
    Poner(tabArea, 120, 120, 8655, 4335);
    tabs = new QTabBar(tabArea);
    tabs->addTab(QStringLiteral("Sincronizar"));
    tabs->move(0, 0);

    fraIzq = new QFrame(tabArea);
    fraIzq->setObjectName(QStringLiteral("fraIzq"));
    fraIzq->setStyleSheet(QStringLiteral("#fraIzq { border: 1px solid #808080; border-radius: 8px; }"));
    Poner(fraIzq, 120, 360, 3375, 3255);
    cmdRevSol = boton(tabArea, "cmdRevSol", QStringLiteral("Revisar Solicitudes"), 480, 480, 2295, 375);
    cmdRevInt = boton(tabArea, "cmdRevInt", QStringLiteral("Revisar Integridad"), 480, 960, 2295, 375);
    cmdSincC = boton(tabArea, "cmdSincC", QStringLiteral("Sincronizar"), 480, 1440, 2295, 375);
    auto* lblNodos = new QLabel(QStringLiteral("Nodos:"), tabArea);
    Poner(lblNodos, 480, 1920, 1575, 255);
    cmbNodos = new QComboBox(tabArea);
    cmbNodos->setObjectName(QStringLiteral("cmbNodos"));
    Poner(cmbNodos, 480, 2160, 2295, 315);

    fraInformacion = new QGroupBox(QStringLiteral("Preparado para Sincronizar con:"), tabArea);
    fraInformacion->setObjectName(QStringLiteral("fraInformacion"));
    Poner(fraInformacion, 3480, 480, 4935, 3015);
    lblNODO = new QLabel(fraInformacion);
    lblNODO->setObjectName(QStringLiteral("lblNODO"));
    QFont grande = lblNODO->font();
    grande.setPointSize(24);
    lblNODO->setFont(grande);
    lblNODO->setWordWrap(true);
    Poner(lblNODO, 120, 480, 4335, 1215);

    fraSolicitudes = new QGroupBox(QStringLiteral("Solicitudes"), tabArea);
    fraSolicitudes->setObjectName(QStringLiteral("fraSolicitudes"));
    Poner(fraSolicitudes, 3480, 480, 4935, 3015);
    // Both group boxes take the same rectangle, so one at a time may show; cmdRevSol_Click swaps
    // them.
    fraSolicitudes->hide();
    txtReg = new QPlainTextEdit(fraSolicitudes);
    txtReg->setObjectName(QStringLiteral("txtReg"));
    txtReg->setReadOnly(true);
    Poner(txtReg, 120, 240, 4695, 2175);
    picNavegacion = new QFrame(fraSolicitudes);
    Poner(picNavegacion, 0, 2520, 4935, 440);
    const char* captions[4] = {"|<", "<", ">", ">|"};
    // The gap is for txtStatus: the second button ends at 500 + 375 = 875, the field runs from 880
    // to 2150, and the third button goes from 2190 to 2565, where the fourth starts.
    const int izq[4] = {0, 500, 2190, 2565}, ancho[4] = {500, 375, 375, 495};
    for (int i = 0; i < 4; ++i) {
        cmdMR[i] = boton(picNavegacion, "cmdMR", QString::fromLatin1(captions[i]), izq[i], 0, ancho[i], 375);
        connect(cmdMR[i], &QPushButton::clicked, this, [this, i] { cmdMR_Click(i); });
    }
    txtStatus = new QLineEdit(picNavegacion);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setReadOnly(true);
    txtStatus->setAlignment(Qt::AlignCenter);
    Poner(txtStatus, 880, 0, 1270, 375);
    cmdExec = boton(picNavegacion, "cmdExec", QStringLiteral("Ejecutar"), 3120, 0, 1695, 375);
    cmdExec->setEnabled(false);

    picInferior = new QFrame(this);
    picInferior->setObjectName(QStringLiteral("picInferior"));
    Poner(picInferior, 240, 3720, 8415, 615);
    CrearProgreso(picInferior, QRect(0, 240, 6615, 375), QRect(0, 0, 6615, 255));
    cmdCerrar = boton(picInferior, "cmdCerrar", QStringLiteral("Cerrar"), 6720, 90, 1575, 405);
    // tabArea reaches down to 120 + 4335 = 4455 and this strip starts at 3720, so the two siblings
    // overlap and the strip must stay on top.
    picInferior->raise();

    connect(cmbNodos, &QComboBox::currentIndexChanged, this, [this] { cmbNodos_Click(); });
    // Runs a handler inside StepRunner::guardEvent under its name. The returned lambda outlives
    // this call, so it copies its captures; nombre must be a string literal, as just the pointer
    // is kept.
    auto guardado = [this](const char* nombre, void (FrmSincronizar::*fn)()) {
        return [this, nombre, fn] { StepRunner::guardEvent(QString::fromLatin1(nombre), [this, fn] { (this->*fn)(); }); };
    };
    connect(cmdRevSol, &QPushButton::clicked, this, guardado("cmdRevSol_Click", &FrmSincronizar::cmdRevSol_Click));
    connect(cmdSincC, &QPushButton::clicked, this, guardado("cmdSincC_Click", &FrmSincronizar::cmdSincC_Click));
    connect(cmdExec, &QPushButton::clicked, this, guardado("cmdExec_Click", &FrmSincronizar::cmdExec_Click));
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { cmdCerrar_Click(); });

    // Must come last, as it fills and enables widgets created above.
    Form_Load();
}

FrmSincronizar::~FrmSincronizar() = default;

void FrmSincronizar::Form_Load() {
    lblNODO->clear();
    oSinc = std::make_unique<cSincro>();
    // The window follows the engine before asking it for nodes, so events raised while listing
    // them already have a listener.
    SeguirMotor(oSinc.get());
    connect(oSinc.get(), &cSincro::MovRsVS, this, &FrmSincronizar::oSinc_MovRsVS, Qt::DirectConnection);
    oSinc->NomUsuario = Sesion().usuario;
    oSinc->setEDMASTER(Sesion().fmED);
    if (const auto nombres = oSinc->ListarNodos()) {
        cmbNodos->clear();
        cmbNodos->addItems(*nombres);
        hayNodos_ = cmbNodos->count() > 0;
        if (hayNodos_) cmbNodos->setCurrentIndex(0);
        // Called directly as well, because an empty list signals no index change.
        cmbNodos_Click();
    }
    // Without a node there is nothing to exchange with.
    cmdSincC->setEnabled(hayNodos_);
    cmdRevSol->setEnabled(hayNodos_);
    fraInformacion->show();
}

// The list position is the node number the engine receives, so cmbNodos must keep the order
// ListarNodos gave. With nothing selected Qt reports -1, which becomes 0.
int FrmSincronizar::Nodo() const { return std::max(0, cmbNodos->currentIndex()); }

void FrmSincronizar::cmbNodos_Click() { lblNODO->setText(cmbNodos->currentText()); }

void FrmSincronizar::cmdRevSol_Click() {
    fraInformacion->hide();
    fraSolicitudes->show();
    fraSolicitudes->raise();
    const auto abierta = oSinc->AbrirRV(Nodo());
    // An open that yields no value counts as false, and an empty set has no record to move to.
    if (abierta.value_or(false) && oSinc->rss() && oSinc->rss()->RecordCount() > 0) {
        cmdExec->setEnabled(true);
        oSinc->rss()->MoveFirst();
        oSinc_MovRsVS();
        // Index 0 is the "|<" button; the call loads the first request's text and needs cmdExec
        // enabled beforehand.
        cmdMR_Click(0);
    }
}

void FrmSincronizar::cmdMR_Click(int Index) {
    if (!cmdExec->isEnabled()) return;
    QString texto;
    oSinc->mRsVS(Index, &texto);
    txtReg->setPlainText(texto);
}

void FrmSincronizar::cmdExec_Click() {
    QString texto = txtReg->toPlainText();
    // The text goes by pointer, so whatever the engine leaves in it is what the window shows next.
    oSinc->EjecutarSolicitud(&texto);
    txtReg->setPlainText(texto);
    if (oSinc->rss()) oSinc_MovRsVS();
}

// Passing true still leaves the buttons that need a node off while hayNodos_ is false.
void FrmSincronizar::BotonesRun(bool habilitar) {
    cmdRevSol->setEnabled(habilitar && hayNodos_);
    cmdRevInt->setEnabled(habilitar);
    cmdSincC->setEnabled(habilitar && hayNodos_);
    cmdCerrar->setEnabled(habilitar);
}

void FrmSincronizar::cmdSincC_Click() {
    BotonesRun(false);
    // Stays off after the run, so cmdMR_Click returns at once until the requests are opened again.
    cmdExec->setEnabled(false);
    oSinc->Cancelar = false;
    try {
        oSinc->BuscarCambios(QStringLiteral("CAMBIOS"), Nodo());
    } catch (...) {
        oSinc->Cancelar = false;
        BotonesRun(true);
        throw;
    }
    oSinc->Cancelar = false;
    BotonesRun(true);
}

void FrmSincronizar::oSinc_MovRsVS() {
    const auto rs = oSinc->rss();
    if (!rs) return;
    // At either end there is no current record, so 0 is shown: of 5 records the third gives "3 de
    // 5", past the last "0 de 5".
    const long long pos = rs->isBOF() || rs->isEOF() ? 0 : rs->AbsolutePosition();
    txtStatus->setText(QString::number(pos) + QStringLiteral(" de ") + QString::number(rs->RecordCount()));
}

void FrmSincronizar::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmSincronizar"),
                                         [] { return std::make_unique<FrmSincronizar>(); });
}

}  // namespace telvar::sync
