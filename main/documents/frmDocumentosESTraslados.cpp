// The document window's transfer panel: the state of the shown exit transfer, reviewed after a
// save, on every move and before a new record, and carried out from the panel's button.
#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>

#include "Ask.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "frmDocumentosES.h"

namespace telvar::documents {

// Without option panel 3, or if its layout is not a grid, this returns before creating anything
// and the widget pointers stay as they were; MostrarTraslado therefore tests each one before use.
void frmDocumentosES::CrearPanelTraslado() {
    QGroupBox* panel = Opciones(3);
    if (!panel) return;
    auto* rejilla = qobject_cast<QGridLayout*>(panel->layout());
    if (!rejilla) return;
    auto caja = [panel](const char* nombre) {
        auto* t = new QLineEdit(panel);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setReadOnly(true);
        return t;
    };
    lblEstadoTR_ = new QLabel(traslado_.Estado, panel);
    lblEstadoTR_->setObjectName(QStringLiteral("LblEstadoTR"));
    ptoSal_ = caja("PtoSal");
    ptoEnt_ = caja("PtoEnt");
    numTE_ = caja("NumTE");
    rejilla->addWidget(lblEstadoTR_, 2, 0);
    rejilla->addWidget(new QLabel(QStringLiteral("Sale de:"), panel), 0, 2);
    rejilla->addWidget(ptoSal_, 0, 3);
    rejilla->addWidget(new QLabel(QStringLiteral("Entra a:"), panel), 1, 2);
    rejilla->addWidget(ptoEnt_, 1, 3);
    rejilla->addWidget(new QLabel(QStringLiteral("TE No."), panel), 2, 2);
    rejilla->addWidget(numTE_, 2, 3);

    // The boxes are built for any document that has the panel, but only an exit transfer gets the
    // automatic reviews connected below.
    if (!EsTrasladoSalida() || !Botones()) return;
    // The review runs on every move and before a new record, while the previous one is shown;
    // an error there never stops the move.
    connect(Botones(), &engine::BotonesStandard::SeMovio, this, [this] {
        // The catch stays empty because SeMovio fires on plain navigation: a message here would
        // interrupt the user on each record with a failing review.
        try {
            EfectuarTraslado(QStringLiteral("REVISAR"));
        } catch (const std::exception&) {
        }
    });
    // Both reference arguments are left unnamed and untouched, so the review cannot alter what the
    // signal's sender passed in.
    connect(Botones(), &engine::BotonesStandard::NuevoRegistro, this, [this](bool&, QString&) {
        StepRunner::guardEvent(QStringLiteral("Botones_NuevoRegistro"), [this] { EfectuarTraslado(QStringLiteral("REVISAR")); });
    });
}

bool frmDocumentosES::EsTrasladoSalida() const {
    // The name is upper-cased before comparing, so the literal must stay in capitals; with no
    // FrmCfg the answer is false.
    return FrmCfg && FrmCfg->SeccionM().ObjetoSQL.toUpper() == QStringLiteral("01_TRASLADOSSALIDA");
}

void frmDocumentosES::MostrarTraslado() {
    // This caption is more than display: CmdET_Click reads it back to decide whether a click does
    // anything.
    if (QAbstractButton* et = BotonOpcion(QStringLiteral("CmdET"))) et->setText(traslado_.Caption);
    if (lblEstadoTR_) lblEstadoTR_->setText(traslado_.Estado);
    if (ptoSal_) ptoSal_->setText(traslado_.PtoSal);
    if (ptoEnt_) ptoEnt_->setText(traslado_.PtoEnt);
    if (numTE_) numTE_->setText(traslado_.NumTE);
}

// Built afresh for each operation: the session values are copied now, while the two lambdas ask
// Botones() when called and so get the data set current at that moment.
HostTraslado frmDocumentosES::HostTR() {
    HostTraslado h;
    h.ED = ed_;
    h.Encabezado = [this] { return Botones()->ConjuntoDatos(); };
    h.Lineas = [this] { return Botones()->cr2(); };
    h.Numeracion = guardar_.get();
    h.PuestoActivo = Sesion().puesto;
    h.NombrePuestoActivo = Sesion().nombrePuesto;
    h.FechaProg = Sesion().fechaProg;
    h.Mes = Sesion().mesACT;
    h.Periodo = Sesion().periodo;
    h.PrefijoId = Sesion().prefijo;
    h.NivelUsuario = Sesion().nivelUsuario;
    return h;
}

namespace {
// The panel shows whatever was worked out, also when a step stopped with an error.
struct MostrarAlSalir {
    std::function<void()> mostrar;
    // Runs during exception unwinding too, so mostrar must not throw: an exception leaving a
    // destructor ends the program.
    ~MostrarAlSalir() { mostrar(); }
};
}  // namespace

void frmDocumentosES::EfectuarTraslado(const QString& modo) {
    if (!ed_) return;
    Traslados t(HostTR(), traslado_);
    // Declared after t, so it is destroyed first and the panel is redrawn while t still exists.
    MostrarAlSalir m{[this] { MostrarTraslado(); }};
    t.EfectuarTraslado(modo);
}

void frmDocumentosES::RevisarTR() {
    if (!ed_) return;
    Traslados t(HostTR(), traslado_);
    MostrarAlSalir m{[this] { MostrarTraslado(); }};
    t.RevisarTR();
}

void frmDocumentosES::cmdRevisarTR_Click() {
    if (!ed_) return;
    StepRunner::guardEvent(QStringLiteral("cmdRevisarTR_Click"), [this] { Traslados(HostTR(), traslado_).cmdRevisarTR(); });
}

void frmDocumentosES::CmdAsociarTR_Click() {
    if (!ed_) return;
    StepRunner::guardEvent(QStringLiteral("CmdAsociarTR_Click"), [this] { Traslados(HostTR(), traslado_).CmdAsociarTR(); });
}

void frmDocumentosES::CmdET_Click() {
    QAbstractButton* et = BotonOpcion(QStringLiteral("CmdET"));
    // The comparison ignores case, so a button reading "Aceptar TE" makes the click return
    // silently; if no button is found, the click goes on.
    if (et && et->text().toUpper() == QStringLiteral("ACEPTAR TE")) return;
    // A new or edited document is turned away, so the transfer starts only when no changes are
    // pending.
    if (Botones()->EsNuevo() || Botones()->EsEditado()) {
        Ask::msgBox(QStringLiteral("Debe guardar primero el documento"));
        return;
    }
    // On an error, unwinding leaves EfectuarTraslado first, so the panel is already redrawn when
    // the exception reaches guardEvent.
    StepRunner::guardEvent(QStringLiteral("CmdET_Click"), [this] { EfectuarTraslado(QStringLiteral("EFECTUAR")); });
}

}  // namespace telvar::documents
