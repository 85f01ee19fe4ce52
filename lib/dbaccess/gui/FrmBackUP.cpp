#include "FrmBackUP.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "FrmMensajeTexto.h"
#include "TsrGeneral.h"
#include "VisorTexto.h"

namespace telvar::dbaccess {

namespace {
int Px(int twips) { return twips / 15; }
}  // namespace

FrmBackUP::FrmBackUP(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("BackUP"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(8250), Px(6870));

    Fichas = new QTabWidget(this);
    auto* pagBackup = new QWidget;
    auto* pagRestore = new QWidget;
    Fichas->addTab(pagBackup, QStringLiteral("BackUP"));
    Fichas->addTab(pagRestore, QStringLiteral("Restore"));
    // Restoring is not done from this window.
    Fichas->setTabEnabled(1, false);

    auto* frame2 = new QGroupBox(QStringLiteral("Genrar Archivos..."));
    auto* frame4 = new QGroupBox(QStringLiteral("Estructura  "));
    auto* frame5 = new QGroupBox(QStringLiteral("Opciones   "));
    const char* nombres[5] = {"Tablas", "Vistas", "Procedimientos", "Funciones", "Triggers"};
    auto* capa4 = new QVBoxLayout(frame4);
    for (int k = 0; k < 5; ++k) {
        ChkEstructura[k] = new QCheckBox(QString::fromUtf8(nombres[k]));
        ChkEstructura[k]->setChecked(true);
        capa4->addWidget(ChkEstructura[k]);
    }
    ChkDatos = new QCheckBox(QStringLiteral("Datos"));
    ChkComprimir = new QCheckBox(QStringLiteral("Comprimir"));
    ChkBorrarArchivos = new QCheckBox(QStringLiteral("Borrar Archivos"));
    for (auto* c : {ChkDatos, ChkComprimir, ChkBorrarArchivos}) c->setChecked(true);
    auto* capa5 = new QVBoxLayout(frame5);
    capa5->addWidget(ChkDatos);
    capa5->addWidget(ChkComprimir);
    capa5->addWidget(ChkBorrarArchivos);

    LblEtapa = new QLabel(QStringLiteral("Respaldando ..."));
    LblObjeto = new QLabel(QStringLiteral(".."));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    lblStatus = new QLabel;
    lblStatus->setAlignment(Qt::AlignCenter);
    CmdGenerar = new QPushButton(QStringLiteral("Generar ..."));

    auto* capa2 = new QGridLayout(frame2);
    capa2->addWidget(frame4, 0, 0);
    capa2->addWidget(frame5, 0, 1);
    capa2->addWidget(LblEtapa, 1, 0, 1, 2);
    capa2->addWidget(LblObjeto, 2, 0, 1, 2);
    capa2->addWidget(ProgressBar1, 3, 0, 1, 2);
    capa2->addWidget(lblStatus, 4, 0, 1, 2);
    capa2->addWidget(CmdGenerar, 5, 1, Qt::AlignRight);
    auto* capaB = new QVBoxLayout(pagBackup);
    capaB->addWidget(frame2);

    ChameleonBtn1 = new QPushButton(QStringLiteral("Cerrar"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Fichas);
    capa->addWidget(ChameleonBtn1, 0, Qt::AlignRight);

    connect(CmdGenerar, &QPushButton::clicked, this, &FrmBackUP::CmdGenerar_Click);
    connect(ChameleonBtn1, &QPushButton::clicked, this, &FrmBackUP::ChameleonBtn1_Click);
}

void FrmBackUP::MostrarProgreso(const ProgresoBackUP& p) {
    LblEtapa->setText(p.Etapa);
    LblObjeto->setText(p.Objeto);
    lblStatus->setText(p.Status);
    ProgressBar1->setMaximum(qMax(1, p.Maximo));
    ProgressBar1->setValue(qBound(0, p.Valor, qMax(1, p.Maximo)));
    QApplication::processEvents();
}

void FrmBackUP::CmdGenerar_Click() {
    if (!ed_) return;
    GeneradorBackUP g(*ed_, FileNameBD);
    auto marcado = [](QCheckBox* c) { return c->checkState() != Qt::Unchecked; };
    g.Opciones.Tablas = marcado(ChkEstructura[0]);
    g.Opciones.Vistas = marcado(ChkEstructura[1]);
    g.Opciones.Procedimientos = marcado(ChkEstructura[2]);
    g.Opciones.Funciones = marcado(ChkEstructura[3]);
    g.Opciones.Triggers = marcado(ChkEstructura[4]);
    g.Opciones.Datos = marcado(ChkDatos);
    g.Opciones.Comprimir = ChkComprimir->isChecked();
    g.Opciones.BorrarArchivos = ChkBorrarArchivos->isChecked();
    g.AlCambiar = [this](const ProgresoBackUP& p) { MostrarProgreso(p); };
    g.Generar();
}

void FrmBackUP::DialogoBackUP(TsrADO& oTsrADO, const QString& Empresa) {
    FrmBackUP w;
    w.setED(&oTsrADO);
    w.FileNameBD = Empresa;
    w.exec();
}

void InstalarVentanasTsrAdoDB356() {
    VisorTexto::Instalar([](const QString& t) { FrmMensajeTexto::MostrarTexto(t); });
    TsrGeneral::InstalarDialogoBackUP([](TsrADO& ed, const QString& e) { FrmBackUP::DialogoBackUP(ed, e); });
}

}  // namespace telvar::dbaccess
