/*
 * Builds a two-tab dialog in code and links its buttons to backup and restore work that is done
 * elsewhere. On the backup tab the checkboxes become the options of a GeneradorBackUP, whose
 * progress callback returns to the labels and bar. On the restore tab a chosen script, or the one
 * unpacked from an archive, goes to an installed function, and progress texts sent to MsgStatusP
 * and MsgStatusS are decoded by Progreso. Neither run starts until setED has given a connection,
 * so DialogoBackUP sets it before showing the window.
 */
#include "FrmBackUP.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "Ask.h"
#include "FrmMensajeTexto.h"
#include "TsrGeneral.h"
#include "TsrSistemaArchivos.h"
#include "TsrZip.h"
#include "VisorTexto.h"

namespace telvar::dbaccess {

namespace {
// At 96 dots per inch a pixel is 15 twips, so 8250 gives 550 pixels; the division drops any
// remainder.
int Px(int twips) { return twips / 15; }
// A function-local static is built on first use, so a restorer can be installed before any window
// exists. Until then the function is empty and tests as false.
FrmBackUP::Restaurador& RestauradorInstalado() {
    static FrmBackUP::Restaurador r;
    return r;
}
}  // namespace

FrmBackUP::FrmBackUP(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("BackUP"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Fichas = new QTabWidget(this);
    auto* pagBackup = new QWidget;
    auto* pagRestore = new QWidget;
    Fichas->addTab(pagBackup, QStringLiteral("BackUP"));
    Fichas->addTab(pagRestore, QStringLiteral("Restore"));

    auto* frame2 = new QGroupBox(QStringLiteral("Genrar Archivos..."));
    auto* frame4 = new QGroupBox(QStringLiteral("Estructura  "));
    auto* frame5 = new QGroupBox(QStringLiteral("Opciones   "));
    // The order is fixed: CmdGenerar_Click reads ChkEstructura by index, 0 for tables up to 4 for
    // triggers. Both tabs take their captions from this array.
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

    // Created without a parent: adding them to a layout that already belongs to a widget gives
    // them one, and the window then deletes them with the rest.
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

    // Restore tab.
    TxtFileName = new QLineEdit;
    cmdAbrir = new QPushButton(QStringLiteral(" ..."));
    auto* filaArchivo = new QHBoxLayout;
    filaArchivo->addWidget(new QLabel(QStringLiteral("Copia de Seguridad")));
    filaArchivo->addWidget(TxtFileName, 1);
    filaArchivo->addWidget(cmdAbrir);
    auto* frameR = new QGroupBox(QStringLiteral("Restaurar..."));
    auto* frameRE = new QGroupBox(QStringLiteral("Estructura  "));
    // Two columns: the tab holds the file box and both progress frames as well.
    auto* capaRE = new QGridLayout(frameRE);
    capaRE->setHorizontalSpacing(Px(360));
    for (int k = 0; k < 5; ++k) {
        ChkRestoreStru[k] = new QCheckBox(QString::fromUtf8(nombres[k]));
        ChkRestoreStru[k]->setChecked(true);
        // Fills downwards, three to a column: k = 2 lands in row 2, column 0, and k = 4 in row 1,
        // column 1.
        capaRE->addWidget(ChkRestoreStru[k], k % 3, k / 3);
    }
    auto* frameRO = new QGroupBox(QStringLiteral("Opciones   "));
    ChkRestoreDatos = new QCheckBox(QStringLiteral("Datos"));
    ChkRestoreDatos->setChecked(true);
    auto* capaRO = new QVBoxLayout(frameRO);
    capaRO->addWidget(ChkRestoreDatos);
    capaRO->addStretch();
    cmdRestaurar = new QPushButton(QStringLiteral("Restaurar ..."));
    // A progress frame: the object above the bar, the count below it.
    auto marco = [](const QString& titulo, QLabel*& arriba, QProgressBar*& barra, QLabel*& abajo) {
        auto* g = new QGroupBox(titulo);
        arriba = new QLabel(QStringLiteral(".."));
        barra = new QProgressBar;
        barra->setTextVisible(false);
        abajo = new QLabel;
        abajo->setAlignment(Qt::AlignCenter);
        auto* capa = new QVBoxLayout(g);
        capa->addWidget(arriba);
        capa->addWidget(barra);
        capa->addWidget(abajo);
        return g;
    };
    FrameEtapa = marco(QStringLiteral("Preparando ..."), LblObjetoRestore, ProgressBar2, LblStatusRestore);
    FrameItem = marco(QStringLiteral("Restaurando   "), Label3, ProgressBar3, Label4);
    auto* capaR = new QGridLayout(frameR);
    capaR->addWidget(frameRE, 0, 0);
    capaR->addWidget(frameRO, 0, 1);
    capaR->addWidget(cmdRestaurar, 1, 1, Qt::AlignRight);
    capaR->addWidget(FrameEtapa, 2, 0, 1, 2);
    capaR->addWidget(FrameItem, 3, 0, 1, 2);
    auto* capaRestore = new QVBoxLayout(pagRestore);
    capaRestore->addLayout(filaArchivo);
    capaRestore->addWidget(frameR);

    ChameleonBtn1 = new QPushButton(QStringLiteral("Cerrar"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Fichas);
    capa->addWidget(ChameleonBtn1, 0, Qt::AlignRight);

    connect(CmdGenerar, &QPushButton::clicked, this, &FrmBackUP::CmdGenerar_Click);
    connect(ChameleonBtn1, &QPushButton::clicked, this, &FrmBackUP::ChameleonBtn1_Click);
    connect(cmdAbrir, &QPushButton::clicked, this, &FrmBackUP::cmdAbrir_Click);
    connect(cmdRestaurar, &QPushButton::clicked, this, &FrmBackUP::cmdRestaurar_Click);
    // Without a restorer the tab has nothing to do.
    Fichas->setTabEnabled(1, bool(RestauradorInstalado()));
    // The window's size, or what its tabs need when that is more: nothing packed or cut.
    const QSize necesario = sizeHint();
    // The size is fixed here, after every widget is in its layout, because sizeHint only counts
    // what has been added by then. The minimum is 550 by 458 pixels.
    setFixedSize(std::max(Px(8250), necesario.width()), std::max(Px(6870), necesario.height()));
}

// Defined here and not in the header, where QTemporaryDir is only declared: destroying zip_ needs
// the complete type.
FrmBackUP::~FrmBackUP() = default;

// Replaces any earlier restorer for all windows. Install it before building a window, since the
// constructor checks for it once when it enables the Restore tab.
void FrmBackUP::InstalarRestaurador(Restaurador r) { RestauradorInstalado() = std::move(r); }

// The comparison ignores case. Any other text makes the backup tab visible again but leaves the
// current tab as it was.
void FrmBackUP::setAccion(const QString& accion) {
    accion_ = accion;
    const bool restaurar = accion.compare(QStringLiteral("RESTAURAR"), Qt::CaseInsensitive) == 0;
    Fichas->setTabVisible(0, !restaurar);
    if (restaurar) Fichas->setCurrentIndex(1);
}

void FrmBackUP::cmdAbrir_Click() {
    // A folder backup is its script.sql, an archive its .zip: both shown at once.
    const QString elegido = Ask::openFile(QStringLiteral("Buscando archivos de Copia de Seguridad"),
                                          QStringLiteral("Copia de Seguridad (script.sql, *.zip)|script.sql;*.zip|Script (*.sql)|*.sql|BackUP (*.zip)|*.zip"),
                                          TsrSistemaArchivos::RutaApp());
    if (elegido.isEmpty()) return;
    if (!QFileInfo::exists(elegido)) {
        Ask::msgBox(QStringLiteral("El archivo ha sido borrado o movido"), vbInformation);
        return;
    }
    if (!elegido.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        TxtFileName->setText(elegido);
        return;
    }
    // The backup dialog's archive: unpacked into a folder of this window only.
    auto dir = std::make_unique<QTemporaryDir>();
    // Until the archive proves usable the new folder belongs to the local pointer, so each early
    // return below deletes it and leaves the previous choice and its path untouched.
    if (!dir->isValid() || !TsrZip::Descomprimir(elegido, dir->path())) {
        Ask::msgBox(QStringLiteral("No se pudo descomprimir el archivo ") + elegido + QStringLiteral("\r\n") + TsrZip::UltimoErrorDes(),
                    vbExclamation);
        return;
    }
    const QString script = QDir(dir->path()).filePath(QStringLiteral("script.sql"));
    // The script must lie at the top level of the archive; one inside a subfolder is not found.
    if (!QFileInfo::exists(script)) {
        Ask::msgBox(QStringLiteral("El archivo ") + elegido + QStringLiteral(" no contiene una Copia de Seguridad (script.sql)"),
                    vbExclamation);
        return;
    }
    // Taking over the new folder deletes the one unpacked before, so the path box must change with
    // it. The folder has to outlive this method because the restore reads the script from it
    // later.
    zip_ = std::move(dir);
    TxtFileName->setText(script);
}

// Takes the path from the box, which can also be typed by hand, so its existence is checked again
// even after cmdAbrir_Click did so.
void FrmBackUP::cmdRestaurar_Click() {
    const QString ruta = TxtFileName->text().trimmed();
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) {
        Ask::msgBox(QStringLiteral("El archivo ha sido movido o borrado"));
        return;
    }
    if (!ed_ || !RestauradorInstalado()) return;
    // Progreso processes pending events while the restorer runs, so an enabled button could start
    // a second restore inside the first.
    cmdRestaurar->setEnabled(false);
    RestauradorInstalado()(*ed_, ruta, *this);
    cmdRestaurar->setEnabled(true);
}

// Decodes one progress text, with fields separated by the character U+00AC: "#000" starts a stage
// with its title, "#001" gives the total, "#002" the position and the object's name. After a total
// of 5, a "#002" with 3 and "hijo" sets the bar to 3, contador to "3 de 5" and objeto to "hijo".
// The total must come first, because "#002" takes it from the bar's maximum.
void FrmBackUP::Progreso(const QString& Msg, QProgressBar* barra, QLabel* cuenta, QLabel* contador, QLabel* objeto) {
    const QString cabeza = Msg.left(4);
    const QStringList partes = Msg.split(QChar(0x00AC));
    // A missing or non-numeric field counts as 1; value() returns an empty string for an index
    // past the end.
    auto numero = [&](int i) {
        bool ok = false;
        const int n = partes.value(i).trimmed().toInt(&ok);
        return ok ? n : 1;
    };
    if (cabeza == QStringLiteral("#000")) {
        if (partes.size() > 1) FrameEtapa->setTitle(partes[1]);
        barra->setValue(0);
    } else if (cabeza == QStringLiteral("#001")) {
        // A count of 0 still shows an empty bar.
        const int n = partes.size() > 1 ? numero(1) : 1;
        // With minimum and maximum both 0 Qt would draw a busy indicator, so a total of 0 becomes
        // maximum 1 with value 0. A total of 5 gives maximum 5 with value 1.
        barra->setMaximum(qMax(1, n));
        barra->setValue(qMin(1, n));
        cuenta->setText(QStringLiteral("1 de ") + QString::number(n));
    } else if (cabeza == QStringLiteral("#002")) {
        const int k = partes.size() > 1 ? numero(1) : 1;
        // QProgressBar ignores values outside its range, so the position is clamped: 7 of 5 fills
        // the bar, while the text still says "7 de 5".
        barra->setValue(qBound(0, k, barra->maximum()));
        contador->setText(QString::number(k) + QStringLiteral(" de ") + QString::number(barra->maximum()));
        if (partes.size() > 2) objeto->setText(partes[2]);
    } else {
        LblStatusRestore->setText(Msg);
    }
    // The caller is still busy in the window's thread, so without this the labels and bar would
    // not repaint until it returned. It also delivers waiting clicks, so handlers can run in the
    // middle of a restore.
    QApplication::processEvents();
}

// The total and the running count share one label, so each "#002" overwrites the "1 de n" that
// "#001" wrote.
void FrmBackUP::MsgStatusP(const QString& Msg) { Progreso(Msg, ProgressBar2, LblStatusRestore, LblStatusRestore, LblObjetoRestore); }

void FrmBackUP::MsgStatusS(const QString& Msg) { Progreso(Msg, ProgressBar3, LblStatusRestore, Label3, Label4); }

void FrmBackUP::MostrarProgreso(const ProgresoBackUP& p) {
    LblEtapa->setText(p.Etapa);
    LblObjeto->setText(p.Objeto);
    lblStatus->setText(p.Status);
    // The maximum goes first because the bar would refuse a value above the old one. It is kept at
    // 1 or more, so an unknown total of 0 shows an empty bar.
    ProgressBar1->setMaximum(qMax(1, p.Maximo));
    ProgressBar1->setValue(qBound(0, p.Valor, qMax(1, p.Maximo)));
    QApplication::processEvents();
}

// Does nothing without a connection. Options and callback must be set before Generar, which does
// the run; the callback captures this window, and the generator holding it ends with this method.
void FrmBackUP::CmdGenerar_Click() {
    if (!ed_) return;
    GeneradorBackUP g(*ed_, FileNameBD);
    // A partly checked box counts as chosen.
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

// Blocks until the window closes. The window keeps only a pointer to the connection object and
// never deletes it, so the caller's object must last for the whole call.
void FrmBackUP::DialogoBackUP(TsrADO& oTsrADO, const QString& Empresa) {
    FrmBackUP w;
    w.setED(&oTsrADO);
    w.FileNameBD = Empresa;
    w.exec();
}

// Registers callbacks through which VisorTexto and TsrGeneral open these windows without naming
// their classes. The restorer is not among them; InstalarRestaurador has to be called separately.
void InstalarVentanasTsrAdoDB356() {
    VisorTexto::Instalar([](const QString& t) { FrmMensajeTexto::MostrarTexto(t); });
    TsrGeneral::InstalarDialogoBackUP([](TsrADO& ed, const QString& e) { FrmBackUP::DialogoBackUP(ed, e); });
}

}  // namespace telvar::dbaccess
