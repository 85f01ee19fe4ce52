#include "dlgAP.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "ClassFactory.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrTwips.h"

namespace telvar::documents {

namespace {
int Px(int twips) { return twips / 15; }

QPushButton* Boton(QWidget* padre, const QString& texto, int x, int y, int w, int h) {
    auto* b = new QPushButton(texto, padre);
    b->setGeometry(Px(x), Px(y), Px(w), Px(h));
    b->setEnabled(false);
    return b;
}
}  // namespace

void dlgAP::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("DLGAP"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<dlgAP>(); });
}

dlgAP::dlgAP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAP"));
    setWindowTitle(QStringLiteral("Opciones"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(Px(7640), Px(3900));
    tab_ = new QTabWidget(this);
    tab_->setGeometry(Px(120), Px(120), Px(7400), Px(3060));
    auto* pagina = new QWidget;
    tab_->addTab(pagina, QStringLiteral("Opciones"));

    frame3_ = new QGroupBox(QStringLiteral("Aprobación"), pagina);
    frame3_->setGeometry(Px(120), Px(120), Px(3500), Px(1200));
    cmdAprobar_ = Boton(frame3_, QStringLiteral("Aprobar Documento"), 120, 300, 3260, 380);
    cmdDesaprobar_ = Boton(frame3_, QStringLiteral("Revertir Aprobacion"), 120, 720, 3260, 380);

    frame4_ = new QGroupBox(QStringLiteral("Anulación"), pagina);
    frame4_->setGeometry(Px(120), Px(1440), Px(3500), Px(1200));
    cmdAnular_[0] = Boton(frame4_, QStringLiteral("ANULAR"), 120, 300, 3260, 380);
    cmdAnular_[1] = Boton(frame4_, QStringLiteral("Revertir Anulación"), 120, 720, 3260, 380);
    frame4_->setVisible(false);

    frame2_ = new QGroupBox(QStringLiteral("Documentos Sincronizados"), pagina);
    frame2_->setGeometry(Px(3720), Px(120), Px(3500), Px(2520));
    const QStringList eds = {QStringLiteral("Solicitar Autorizacion para Eliminar"), QStringLiteral("Desactivar Solicitud"),
                             QStringLiteral("Solicitar DESAPROBAR"), QStringLiteral("Ver Solicitudes")};
    for (int i = 0; i < 4; ++i) cmdEDS_[i] = Boton(frame2_, eds[i], 120, 300 + i * 520, 3260, 420);

    aceptar_ = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar_->setGeometry(Px(6000), Px(3300), Px(1500), Px(450));
    aceptar_->setDefault(true);
    aceptar_->setAutoDefault(true);

    auto accion = [this](const QString& nombre, std::function<void()> f) {
        StepRunner::guardEvent(nombre, f);
    };
    connect(cmdAprobar_, &QPushButton::clicked, this, [this, accion] { accion("cmdAprobar", [this] { ap_.Aprobar(); }); });
    connect(cmdDesaprobar_, &QPushButton::clicked, this,
            [this, accion] { accion("cmdDesaprobar", [this] { ap_.Desaprobar(); }); });
    for (int i = 0; i < 2; ++i)
        connect(cmdAnular_[i], &QPushButton::clicked, this,
                [this, accion, i] { accion("cmdAnular", [this, i] { ap_.Anular(i, tipoEmpresa_); }); });
    for (int i = 0; i < 4; ++i)
        connect(cmdEDS_[i], &QPushButton::clicked, this, [this, accion, i] { accion("cmdEDS", [this, i] { ap_.Solicitud(i); }); });
    // "Aceptar" is both the default and the cancel button: Enter and Esc close the dialog.
    connect(aceptar_, &QPushButton::clicked, this, &QDialog::accept);
}

QObject* dlgAP::EDObjeto() const { return DialogoAprobacion::ED; }

void dlgAP::setEDObjeto(QObject* o) { DialogoAprobacion::ED = qobject_cast<dbaccess::TsrADO*>(o); }

void dlgAP::Cargar() {
    cargado_ = true;
    // Nothing of the row shown before, when the dialog is shown again for another.
    ap_ = AprobacionDoc{};
    ap_.ED = DialogoAprobacion::ED;
    ap_.TablaPrincipal = DialogoAprobacion::TablaPrincipal;
    ap_.CampoLlave = DialogoAprobacion::CampoLlave;
    ap_.VrCampoLlave = DialogoAprobacion::VrCampoLlave;
    ap_.FilaConocida = DialogoAprobacion::FilaConocida;
    tipoEmpresa_ = AprobacionDoc::NumeroTipoEmpresa(Sesion().tipoEmpresa);
    StepRunner::guardEvent(QStringLiteral("Form_Load"), [this] { ap_.Cargar(tipoEmpresa_); });
    frame4_->setVisible(ap_.MostrarAnulacion);
    cmdAprobar_->setEnabled(ap_.PuedeAprobar);
    cmdDesaprobar_->setEnabled(ap_.PuedeDesaprobar);
    cmdAnular_[0]->setEnabled(ap_.PuedeAnular);
    cmdAnular_[1]->setEnabled(ap_.PuedeRevertirAnulacion);
    for (auto* b : cmdEDS_) b->setEnabled(ap_.Sincronizacion);
}

// What QDialog centres a parentless dialog over; none with several screens (the cursor's is taken).
std::optional<QRect> dlgAP::Sobre() const {
    if (QWidget* p = parentWidget()) {
        const QWidget* w = p->window();
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    if (QGuiApplication::screens().size() != 1) return std::nullopt;
    return screen()->availableGeometry();
}

void dlgAP::showEvent(QShowEvent* e) {
    if (!cargado_) Cargar();
    // QDialog centres itself at every showing, and finds the frames' size by walking every
    // widget of the program (each asked whether it is a window), once a sale at the counter.
    // Over the same place at the same size it lands where it did: it is put there, and Qt sees
    // it placed.
    const bool centrar = !e->spontaneous() && !testAttribute(Qt::WA_Moved);
    const std::optional<QRect> sobre = centrar ? Sobre() : std::nullopt;
    const QPoint antes = pos();
    if (sobre && lugar_ && lugar_->sobre == *sobre && lugar_->tam == size()) move(lugar_->pos);
    QDialog::showEvent(e);
    if (!centrar) return;
    // As Qt leaves it: a place it chose is no place the program asked for.
    setAttribute(Qt::WA_Moved, false);
    // A place Qt did not move it to (the platform places its windows) is not kept.
    if (sobre && pos() != antes) lugar_ = Lugar{*sobre, size(), pos()};
}

// Its buttons and keys hide it, result and signals as QDialog gives them: QDialog's own closing
// also destroys the native window, made again at the next showing (once a sale at the counter).
void dlgAP::done(int r) {
    if (testAttribute(Qt::WA_DeleteOnClose) || !isVisible()) {
        QDialog::done(r);
        return;
    }
    setResult(r);
    hide();
    if (r == Accepted) emit accepted();
    else if (r == Rejected) emit rejected();
    emit finished(r);
}

void dlgAP::hideEvent(QHideEvent* e) {
    // Closed, not minimised: shown again, it reads its row and takes the focus as a new one
    // does, not the button last used.
    if (!e->spontaneous()) {
        cargado_ = false;
        if (QWidget* f = focusWidget()) f->clearFocus();
    }
    QDialog::hideEvent(e);
}

}  // namespace telvar::documents
