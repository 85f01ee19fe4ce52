/*
 * Builds the updater window and runs its three steps: choose the folder, install and register,
 * start the program. The steps share rutaPrograma_, which Load sets from the saved setting or the
 * installer's folder and the browse step may replace. Installing follows the table of
 * FilaInstalacion, writing each row through escribirFila and stopping at the first failure that
 * counts. Progress and errors go to the list at the bottom, the band. Load must run after
 * construction, since it creates the picture helper and chooses the system.
 */
#include "Main.h"

#include "ArchivosCarpetas.h"
#include "Ask.h"
#include "CargaInstalador.h"
#include "CuadroImagen.h"
#include "FicherosINI.h"
#include "FilaInstalacion.h"
#include "General.h"
#include "button/TsrColor.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "button/TsrButton.h"
#include "cImageButton.h"
#include "mRegistrarLibrerias.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTextBrowser>

// The window's pictures live in the installer library's resources.
static void iniciarRecursos() { Q_INIT_RESOURCE(installer); }

namespace telvar {

namespace {

QRect twips(int left, int top, int width, int height) { return TsrTwips::toPixels(left, top, width, height); }
int px(int t) { return TsrTwips::toPixels(t); }

// An empty folder would turn into "/", the root of the file system, so the click handlers test for
// an empty path before calling this.
QString conBarra(const QString& carpeta) { return carpeta.endsWith(u'/') ? carpeta : carpeta + u'/'; }

QString imagenPaso(int indice) { return QStringLiteral(":/iconos-7/paso%1.png").arg(indice); }

// paso picks the picture, pasoN.png; the same number is used for the label and for ResaltarPaso.
TsrButton* botonPaso(QWidget* padre, const QRect& donde, int paso) {
    auto* b = new TsrButton(padre);
    b->setGeometry(donde);
    b->setButtonType(3);
    b->setCaption(QString());
    b->setFontName(QStringLiteral("MS Sans Serif"));
    b->setFontSize(8);
    b->setColorScheme(TsrButton::SystemColors);
    b->setShowFocusRect(true);
    b->setBackColor(14215660);
    b->setBackOver(14215660);
    b->setForeColor(0);
    b->setForeOver(0);
    b->setMaskColor(12632256);
    b->setMousePointer(1);
    b->setUseMaskColor(true);
    b->setSoftBevel(false);
    b->setPicturePosition(TsrButton::PictureLeft);
    b->setUseGreyscale(false);
    b->setSpecialEffect(TsrButton::EffectNone);
    b->setHandPointer(false);
    b->setCheckBoxBehaviour(false);
    b->setValue(false);
    // Fitted inside 32 by 32 pixels with its proportions kept, so a picture that is not square
    // comes out smaller on one side.
    b->setPictureNormal(QImage(imagenPaso(paso)).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return b;
}

// The band's last line after a failed row (the fourth row of the table has always written it
// with its accent).
QString FalloActualizacion(int fila) {
    return fila == 3 ? QStringLiteral("Fallo la Actualziación") : QStringLiteral("Fallo la Actualziacion");
}

}  // namespace

Main::Main(QWidget* parent) : QWidget(parent), esperaRegistro_(mRegistrarLibrerias::EsperaPorDefecto) {
    // Needed before the first picture is loaded: resources in a static library are not registered
    // unless something refers to them.
    iniciarRecursos();
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("TelvarSQL Updater"));
    resize(twips(0, 0, 11000, 8200).size());

    marco_ = new QGroupBox(this);
    marco_->setObjectName(QStringLiteral("marco"));
    marco_->setGeometry(twips(120, 120, 10575, 6015));
    rtbNotas_ = new QTextBrowser(marco_);
    rtbNotas_->setObjectName(QStringLiteral("rtbNotas"));
    rtbNotas_->setGeometry(twips(5400, 360, 4815, 5415));
    CmdExaminar_ = botonPaso(marco_, twips(240, 720, 660, 660), 0);
    CmdExaminar_->setObjectName(QStringLiteral("CmdExaminar"));
    cmdRegistrar_ = botonPaso(marco_, twips(240, 2040, 660, 660), 2);
    cmdRegistrar_->setObjectName(QStringLiteral("cmdRegistrar"));
    cmdEjecutar_ = botonPaso(marco_, twips(240, 3360, 660, 660), 3);
    cmdEjecutar_->setObjectName(QStringLiteral("cmdEjecutar"));

    picIcon2_ = new CuadroImagen(marco_);
    picIcon2_->setObjectName(QStringLiteral("picIcon2"));
    picIcon2_->setGeometry(twips(1080, 600, 4215, 3735));
    // indice is the step number, 0, 2 or 3, matching the buttons above. There is no step 1, so
    // slot 1 of Label1_ gets no label.
    const struct {
        int indice, arriba;
        const char* texto;
    } etiquetas[] = {{0, 240, "Examinar..."}, {2, 1560, "Registrar Componentes"}, {3, 2880, "Ingresar al Sistema"}};
    QFont fuente(QStringLiteral("Comic Sans MS"));
    fuente.setPointSizeF(15.75);
    fuente.setBold(true);
    for (const auto& e : etiquetas) {
        auto* l = new QLabel(QString::fromUtf8(e.texto), picIcon2_);
        l->setObjectName(QStringLiteral("Label1_%1").arg(e.indice));
        l->setFont(fuente);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->move(px(120), px(e.arriba));
        l->adjustSize();
        Label1_[e.indice] = l;
    }

    LblRes_ = new QListWidget(this);
    LblRes_->setObjectName(QStringLiteral("LblRes"));
    LblRes_->setGeometry(twips(0, 6480, 8175, 1230));
    QPalette banda = LblRes_->palette();
    banda.setColor(QPalette::Base, banda.color(QPalette::ToolTipBase));
    LblRes_->setPalette(banda);

    picIcon_ = new CuadroImagen(this);
    picIcon_->setObjectName(QStringLiteral("picIcon"));
    picIcon_->setGeometry(twips(6720, 6120, 2535, 2535));
    // Never shown by this code: its image is the drawing surface whose content MezclarIcono blends
    // into picIcon2_.
    picIcon_->hide();

    Combo1_ = new QComboBox(this);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    Combo1_->setGeometry(twips(2880, 1680, 5415, 480));
    QFont fuenteCombo(QStringLiteral("MS Sans Serif"));
    fuenteCombo.setPointSizeF(13.5);
    Combo1_->setFont(fuenteCombo);
    // One system: its libraries go into the program folder.
    Combo1_->addItem(QStringLiteral("Linux"));
    // Adding the first item to an empty combo box selects it; this puts it back to no choice until
    // Load picks one.
    Combo1_->setCurrentIndex(-1);
    Combo1_->hide();

    // activated comes only from a choice made by the user, not from setCurrentIndex, which is why
    // Load calls Combo1_Click itself.
    connect(Combo1_, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(CmdExaminar_, &TsrButton::Click, this, &Main::CmdExaminar_Click);
    connect(cmdRegistrar_, &TsrButton::Click, this, &Main::cmdRegistrar_Click);
    connect(cmdEjecutar_, &TsrButton::Click, this, &Main::cmdEjecutar_Click);
}

Main::~Main() = default;

// Returns the band's lines from the oldest to the newest.
QStringList Main::banda() const {
    QStringList out;
    for (int i = 0; i < LblRes_->count(); ++i) out << LblRes_->item(i)->text();
    return out;
}

void Main::linea(const QString& texto) {
    LblRes_->addItem(texto);
    LblRes_->scrollToBottom();
}

// Fills what the constructor leaves open: the notes, the picture helper, the system choice and the
// program folder. Notes that cannot be read leave the text box empty and do not stop the start.
void Main::Load() {
    QByteArray notas;
    if (CargaInstalador::leer(QStringLiteral("VERSION"), QStringLiteral("NOTASVERSION"), &notas))
        rtbNotas_->setHtml(QString::fromUtf8(notas));
    imagenes_ = std::make_unique<cImageButton>();
    imagenes_->Init(128, 128);
    Combo1_->setCurrentIndex(0);
    Combo1_Click();
    const QString instalador = CargaInstalador::carpetaInstalador();
    rutaPrograma_ =
        UserSettings::getSetting(QStringLiteral("TelvarSQL"), QStringLiteral("Opciones"), QStringLiteral("Ruta"), instalador)
            .trimmed();
    // A remembered folder that has since been removed, or is only blanks, is replaced by the
    // installer's folder, so rutaPrograma_ is not empty after this.
    if (!rutaPrograma_.isEmpty() && ArchivosCarpetas::ExisteEnDisco(rutaPrograma_, QStringLiteral("FOLDER"))) {
        linea(QStringLiteral("Ruta de TelvarSQL: ") + rutaPrograma_);
    } else {
        rutaPrograma_ = instalador;
        linea(QStringLiteral("No hay ruta previa: ") + rutaPrograma_);
    }
    cmdRegistrar_->setEnabled(true);
}

// The flag is only ever raised here; cmdRegistrar_Click asks for it before it writes any library.
void Main::Combo1_Click() {
    // One system, whose libraries go beside the program.
    if (Combo1_->currentIndex() == 0) sistemaElegido_ = true;
}

// Keeps the closing "/": "/opt/telvar/TelvarSQL" gives "/opt/telvar/", and a bare name without a
// slash gives an empty text.
QString Main::ExtraerDirectorio(const QString& filename) {
    const qsizetype barra = filename.lastIndexOf(u'/');
    return barra < 0 ? QString() : filename.left(barra + 1);
}

// Marks the current step by turning its label blue and the others black, then draws the step's
// picture on the hidden picIcon_ and blends it faintly behind the labels. indice must be a step
// that has a label.
void Main::ResaltarPaso(int indice) {
    for (QLabel* l : Label1_) {
        if (!l) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, l == Label1_[indice] ? QColor(0, 0, 255) : QColor(0, 0, 0));
        l->setPalette(p);
    }
    picIcon2_->Cls();
    picIcon_->Cls();
    // The helper exists only once Load has run; before that the labels still change but no picture
    // is drawn.
    if (imagenes_)
        imagenes_->DrawBitmapDC(imagenPaso(indice), &picIcon_->imagen(), 30, 10, 128, 128, TsrColor::ButtonFace);
    MezclarIcono(25);
}

// Copies the hidden picture over a cleared picIcon2_. alfa runs from 0 (invisible) to 255 (solid);
// the 25 used above gives an opacity of about 0.1, so the labels stay readable.
void Main::MezclarIcono(int alfa) {
    picIcon2_->Cls();
    QPainter p(&picIcon2_->imagen());
    p.setOpacity(alfa / 255.0);
    p.drawImage(0, 0, picIcon_->imagen(), 0, 0, picIcon_->width(), picIcon_->height());
    // The painter is closed before the repaint is asked for, so the image is no longer being drawn
    // on when the widget shows it.
    p.end();
    picIcon2_->update();
}

void Main::CmdExaminar_Click() {
    ResaltarPaso(0);
    const QString nombre = Ask::saveFile(QString(), QStringLiteral("Todos los Archivos (*)|*"), 1, rutaPrograma_,
                                         QStringLiteral("TelvarSQL"));
    // An empty name leaves the former folder in force.
    if (nombre.isEmpty()) return;
    // Only the folder of the chosen name is used; the program is written there as TelvarSQL
    // whatever name was typed.
    rutaPrograma_ = ExtraerDirectorio(nombre);
    cmdRegistrar_->setEnabled(true);
    linea(QStringLiteral("Ruta del Sistema: ") + nombre);
    if (rutaPrograma_.isEmpty()) return;
    FicherosINI::EscribirINI(CargaInstalador::carpetaInstalador() + QStringLiteral("/Config.ini"), QStringLiteral("Sistema"),
                             QStringLiteral("RutaPrg"), Variant(rutaPrograma_));
}

// Writes one row of the table; a damaged payload file or a failed write of the program is said on
// the band and stops the run (false).
bool Main::escribirFila(int fila, QString& carpeta, QString& ruta) {
    // carpeta may come back changed, completed with a "/" or filled in when empty, and ruta holds
    // the written path or an empty text.
    const FilaInstalacion& f = FilaInstalacion::tabla().at(fila);
    int numero = 0;
    QString texto;
    ruta = ArchivosCarpetas::ExtraerRecurso(f.nombre, f.tipo, numero, texto, f.base, f.extension, carpeta);
    // A resource that differs from the manifest stops the run at any row, the libraries and the
    // tips included.
    if (ruta.isEmpty() && numero == ArchivosCarpetas::ErrRecursoDanado) {
        linea(QStringLiteral("El archivo ") + f.archivo() + QStringLiteral(" del instalador está dañado"));
        linea(FalloActualizacion(fila));
        return false;
    }
    // Other failures stop the run here only for the program itself. Later rows return true with an
    // empty ruta, and the caller has to deal with that.
    if (ruta.isEmpty() && fila == 0) {
        linea(QStringLiteral("No se pudo escribir ") + conBarra(carpeta) + f.archivo() + QStringLiteral(": ") + texto);
        linea(QStringLiteral("Fallo la Actualziacion"));
        return false;
    }
    return true;
}

// Runs the update in a fixed order: keep the old program as TelvarSQL_OLD, write the new one,
// write and register the libraries, write the tips. A failure ends the run at once and nothing
// already written is undone, so the copy made first is what preserves the former program.
void Main::cmdRegistrar_Click() {
    ResaltarPaso(2);
    if (rutaPrograma_.isEmpty()) return;
    const QString carpeta = conBarra(rutaPrograma_);
    if (ArchivosCarpetas::ExisteEnDisco(carpeta + QStringLiteral("TelvarSQL"), QStringLiteral("FILE"))) {
        // Starts at 0 because the copy leaves the value alone when it fails. A refusal and a
        // failed copy thus both read as cancelled below, and the program is not replaced without
        // its copy.
        quint8 resultado = 0;
        ArchivosCarpetas::CopiarConConfirmacion(carpeta + QStringLiteral("TelvarSQL"), carpeta + QStringLiteral("TelvarSQL_OLD"),
                                                resultado);
        if (resultado == 0) {
            linea(QStringLiteral("Actualziacion Cancelada..."));
            return;
        }
    }
    const QList<FilaInstalacion>& tabla = FilaInstalacion::tabla();
    QString ruta;
    // Passes the member itself, so rutaPrograma_ ends in "/" from here on.
    if (!escribirFila(0, rutaPrograma_, ruta)) return;
    linea(QStringLiteral("Actualizó: ") + ruta);

    if (!sistemaElegido_) {
        Ask::msgBox(QStringLiteral("Parece que no ha Elegido un Sistema Operativo"), vbOKOnly);
        return;
    }
    // A copy, so that changes ExtraerRecurso makes to the folder while the libraries are written
    // do not reach rutaPrograma_.
    QString sistema = rutaPrograma_;
    bool primera = true;
    // Row 0, the program, is already written; the test on registrar leaves the tips for after the
    // loop.
    for (int fila = 1; fila < tabla.size(); ++fila) {
        const FilaInstalacion& f = tabla[fila];
        if (!f.registrar) continue;
        if (!escribirFila(fila, sistema, ruta)) return;
        // Each library is registered before the next is written. The table puts a library after
        // those it loads, so a failure must end the run rather than go on to libraries that may
        // need this one.
        if (!mRegistrarLibrerias::RegistrarLibreria(ruta, 0, primera, esperaRegistro_)) {
            linea(f.fallo());
            linea(FalloActualizacion(fila));
            return;
        }
        // Only the first registration of a click is made with primera true.
        primera = false;
        linea(f.exito);
    }
    const FilaInstalacion& tips = tabla.back();
    // The tips can fail without an error line: ruta is then empty, the length test catches it and
    // the success line is left out.
    if (!escribirFila(tabla.size() - 1, rutaPrograma_, ruta) || ruta.size() < 2) return;
    linea(tips.exito);
}

void Main::cmdEjecutar_Click() {
    rutaPrograma_ = rutaPrograma_.trimmed();
    // An empty folder gives an empty path, which the existence test rejects, so nothing is looked
    // for in the root folder.
    const QString ruta = rutaPrograma_.isEmpty() ? QString() : conBarra(rutaPrograma_) + QStringLiteral("TelvarSQL");
    if (!ArchivosCarpetas::ExisteEnDisco(ruta, QStringLiteral("FILE"))) {
        linea(QStringLiteral("No se ha encontrado el Archivo TelvarSQL"));
        return;
    }
    int resultado = 0;
    // Yields 42 when started, 31 when the launch failed, 2 when the file is not there and 5 when
    // it may not be run.
    General::EjecutarPrograma(ruta, resultado);
    // The shell's reading: above 32 is success.
    if (resultado > 32)
        linea(QStringLiteral("El programa se inicio correctamente desde :\n") + ruta);
    else
        linea(QStringLiteral("Ocurrio un error al Ejecutar el programa"));
}

// Qt holds this event back for a hidden window until it is shown, so the children exist here
// although the constructor calls resize before creating them.
void Main::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// The frame keeps its height and takes the width less a margin of 120 twips on each side; the band
// gets what remains below it. The qMax calls keep a very small window from producing negative
// sizes.
void Main::Form_Resize() {
    const int m = px(120);
    marco_->setGeometry(m, m, qMax(0, width() - px(240)), marco_->height());
    const int abajo = marco_->y() + marco_->height() + m;
    LblRes_->setGeometry(marco_->x(), abajo, marco_->width(), qMax(0, height() - m - abajo));
    // The notes keep their left edge and stretch to 200 twips from the frame's right side. The
    // frame must have its new width first, as this line reads it.
    rtbNotas_->resize(qMax(0, marco_->width() - rtbNotas_->x() - px(200)), rtbNotas_->height());
}

}  // namespace telvar
