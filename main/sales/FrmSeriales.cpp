/*
 * Builds a small inquiry window by hand, with a tab strip, a frame over it and two text boxes, and
 * fills the boxes from an authorisation prompt. The constructor creates the widgets once, and the
 * resize handler refits the strip and the frame to the window. The search button runs the prompt,
 * and the two values it collects go straight into the boxes. Positions and sizes are written in
 * twips and converted to pixels at each call.
 */
#include "FrmSeriales.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "ClassFactory.h"
#include "GeneralPRGPermisos.h"
#include "StepRunner.h"
#include "TsrParametros.h"
#include "TsrTwips.h"

namespace telvar::sales {

void FrmSeriales::Registrar() {
    // The factory gets a creator, not a window: each call builds a new one without a parent, owned
    // by the caller through the unique_ptr.
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmSeriales"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmSeriales>(); });
}

FrmSeriales::FrmSeriales(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmSeriales"));
    setWindowTitle(QStringLiteral("Seriales"));
    // Not a data form: an open inquiry does not stop a change of month. One at a time.
    setProperty("EsFormDatos", false);
    setProperty("UnaInstancia", true);
    // The children are still null here. Qt holds back the resize event of a hidden widget until it
    // is shown, so resizeEvent finds them built.
    resize(TsrTwips::toPixels(9000), TsrTwips::toPixels(6000));

    tabS_ = new QTabBar(this);
    tabS_->setObjectName(QStringLiteral("TabS"));
    for (const char* t : {"Entrada", "EntSeriales", "Salida", "SalSeriales"}) tabS_->addTab(QString::fromLatin1(t));
    tabS_->setExpanding(false);
    tabS_->move(TsrTwips::toPixels(120), TsrTwips::toPixels(120));

    // A sibling created after the tab strip, so it stacks above it where the two overlap.
    marco_ = new QFrame(this);
    marco_->setObjectName(QStringLiteral("Marco"));
    marco_->setFrameShape(QFrame::StyledPanel);
    marco_->move(TsrTwips::toPixels(270), TsrTwips::toPixels(600));
    QFont grande(QStringLiteral("MS Sans Serif"), 18);
    auto caja = [&](const char* nombre, const char* titulo, int top) {
        auto* l = new QLabel(QString::fromLatin1(titulo), marco_);
        l->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(top), TsrTwips::toPixels(1300), TsrTwips::toPixels(500));
        auto* t = new QLineEdit(marco_);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setFont(grande);
        t->setGeometry(TsrTwips::toPixels(1500), TsrTwips::toPixels(top), TsrTwips::toPixels(3000), TsrTwips::toPixels(600));
        return t;
    };
    text1_ = caja("Text1", "TipoDoc", 240);
    text2_ = caja("Text2", "Numero", 960);
    auto* buscar = new QPushButton(QStringLiteral("Buscar"), marco_);
    buscar->setObjectName(QStringLiteral("cmdBuscar"));
    buscar->setGeometry(TsrTwips::toPixels(4700), TsrTwips::toPixels(960), TsrTwips::toPixels(1200), TsrTwips::toPixels(600));
    connect(buscar, &QPushButton::clicked, this,
            [this] { StepRunner::guardEvent(QStringLiteral("cmdBuscar_Click"), [this] { cmdBuscar_Click(); }); });
}

void FrmSeriales::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // At 9000 by 6000 twips the strip gets about 8600 by 4200 and the frame 8300 by 3200; the
    // clamps below stop a tiny window from giving negative sizes.
    const int ancho = TsrTwips::toTwips(width()) - 400;
    const int alto = TsrTwips::toTwips(height()) - 1800;
    tabS_->resize(TsrTwips::toPixels(std::max(ancho, 0)), TsrTwips::toPixels(std::max(alto, 0)));
    marco_->resize(TsrTwips::toPixels(std::max(ancho - 300, 0)), TsrTwips::toPixels(std::max(alto - 1000, 0)));
}

void FrmSeriales::cmdBuscar_Click() {
    TsrParametros prms;
    prms.Add(QStringLiteral("Tipo"), QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("comprobantes"));
    prms.Add(QStringLiteral("Numero"), QStringLiteral("TEXTO"));
    QString accion = QStringLiteral("ForzarAut"), mensaje, usuario;
    // The prompt fills `prms` through the pointer; a refusal returns early and leaves the boxes as
    // they were.
    if (!GeneralPRG::Autorizar(QStringLiteral("01_302"), windowTitle(), 5, QString(), accion, mensaje, QStringLiteral("BD"),
                               usuario, &prms))
        return;
    text1_->setText(prms.Item(QStringLiteral("Tipo")).Valor().toText());
    text2_->setText(prms.Item(QStringLiteral("Numero")).Valor().toText());
}

}  // namespace telvar::sales
