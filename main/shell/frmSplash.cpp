/*
 * Builds the version window and the tip-of-the-day window, and registers both, with the
 * workstation chooser, under their class names. The version window takes its number and date from
 * the constants of the build and falls back on the shared VersionApp() record for the date; its
 * notes are read from the resource when asked for. The tip window loads a text file with one tip
 * on each line as it is constructed and then shows one at random. Its checkbox writes the user's
 * choice to the settings as soon as it is toggled.
 */
#include "frmSplash.h"
#include "frmPuestos.h"

#include "ClassFactory.h"
#include "Compilacion.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "button/TsrButton.h"
#include "TsrCadenas.h"
#include "TsrSistemaArchivos.h"
#include "TsrTwips.h"
#include "Cp1252.h"
#include "UserSettings.h"
#include "VersionApp.h"
#include "VbDate.h"

#include <QCheckBox>
#include <QDate>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace telvar::shell {

namespace {

const QString kTips = QStringLiteral("TIPOFDAY.TXT");
// The key of the setting under "Opciones". It matches the checkbox's text without the "&", but is
// kept apart from it: changing this string would lose the value users have stored.
const QString kMostrar = QStringLiteral("Mostrar sugerencias al iniciar");

// Writes the month from a fixed table, so the result does not depend on the system's language: 5
// November 2010 gives "05/Nov/2010". The date must convert to a valid QDate, because its month
// less one is the index into the table.
QString fechaCorta(double fecha) {
    const QDate d = VbDate::toQDate(fecha);
    static const char* meses[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(QLatin1String(meses[d.month() - 1])).arg(d.year());
}

} // namespace

// Frameless, so there is no title bar to close it from: the ways out are the Cerrar button and
// Escape.
frmSplash::frmSplash(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setModal(true);
    auto* caja = new QVBoxLayout(this);
    lblCompanyProduct = new QLabel(QStringLiteral("Sistema Administrativo y Contable"), this);
    QFont f = lblCompanyProduct->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblCompanyProduct->setFont(f);
    imgProd_ = new QLabel(QStringLiteral("TelvarSQL"), this);
    imgProd_->setObjectName(QStringLiteral("ImgProd(0)"));
    // QLabel has no double-click signal, so eventFilter watches for the event.
    imgProd_->installEventFilter(this);
    lblVersion = new QLabel(this);
    lblComentario = new QLabel(this);
    LblFecha = new QLabel(this);
    lblPlataforma = new QLabel(this);
    for (QLabel* l : {lblVersion, lblComentario}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblComentario->setFixedWidth(TsrTwips::toPixels(3000));
    cmdNotas = new TsrButton(this);
    cmdNotas->setCaption(QStringLiteral("Notas versión"));
    CmdCerrar = new TsrButton(this);
    CmdCerrar->setCaption(QStringLiteral("Cerrar"));
    for (TsrButton* b : {cmdNotas, CmdCerrar}) b->setFixedSize(TsrTwips::toPixels(1500), TsrTwips::toPixels(400));
    caja->addWidget(lblCompanyProduct);
    caja->addWidget(imgProd_);
    caja->addWidget(lblPlataforma);
    caja->addWidget(lblVersion);
    caja->addWidget(lblComentario, 0, Qt::AlignRight);
    caja->addWidget(LblFecha);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(cmdNotas);
    botones->addWidget(CmdCerrar);
    caja->addLayout(botones);

    // Read once, at construction: a version text loaded later does not change a window that is
    // already open.
    const DatosVersion& v = VersionApp();
    lblPlataforma->hide();
    lblPlataforma->setText(qEnvironmentVariable("OS"));
    // The version and date of the build that runs; the version text's note only where it speaks
    // of this version.
    const QString version = QString::fromLatin1(kVersionCompilacion);
    lblComentario->setText(v.Ejecutable.split(QChar(0x00AC)).value(0).trimmed() == version ? v.Comentario : QString());
    lblVersion->setText(QStringLiteral("Version ") + version);
    const QDate fecha = QDate::fromString(QString::fromLatin1(kFechaCompilacion), Qt::ISODate);
    // The record's date serves only when the build's constant is not a valid ISO date.
    LblFecha->setText(QStringLiteral("Fecha de compilación: ") + fechaCorta(fecha.isValid() ? VbDate::fromQDate(fecha) : v.FechaEXE));
    lblPlataforma->show();
    connect(cmdNotas, &TsrButton::Click, this, &frmSplash::cmdNotas_Click);
    connect(CmdCerrar, &TsrButton::Click, this, &QDialog::accept);
}

void frmSplash::cmdNotas_Click() {
    // Reads the resource again instead of using the record's Notas, so the notes do not depend on
    // an earlier CargarVersionApp. An empty section opens nothing.
    const QString texto = Provisional::LeerRecursoTexto(QStringLiteral("VERSION"), QStringLiteral("ConfigApp"), 64);
    const QString notas = TsrCadenas::MidSeccion(texto, QStringLiteral("Notas"));
    if (!notas.isEmpty()) DlgPersonal::MostrarTexto(notas, QString());
}

// Another way to the notes: the resource's raw bytes are written to a file under the program's
// "tmp" folder, read back and decoded as Windows-1252. A resource that cannot be read ends it
// silently. If the file does not open, texto stays empty and MostrarTexto is still called, unlike
// in cmdNotas_Click.
void frmSplash::ImgProd_DblClick() {
    QByteArray bytes;
    if (!Provisional::LeerRecursoBytes(bytes, QStringLiteral("Version"), QStringLiteral("CONFIGAPP"))) return;
    const QString ruta = TsrSistemaArchivos::BytesToFile(bytes, QStringLiteral("nv"), QStringLiteral(".txt"),
                                                         TsrSistemaArchivos::RutaApp() + QStringLiteral("\\tmp"), true);
    QFile f(ruta);
    QString texto;
    if (f.open(QIODevice::ReadOnly)) texto = Cp1252::decodeText(f.readAll());
    DlgPersonal::MostrarTexto(TsrCadenas::MidSeccion(texto, QStringLiteral("NOTAS")), QStringLiteral("Notas Version"));
}

void frmSplash::keyPressEvent(QKeyEvent* e) {
    // QDialog would reject on Escape; accepting here gives the same result as the Cerrar button.
    if (e->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmSplash::eventFilter(QObject* o, QEvent* e) {
    // The event is only observed: it goes on to the base class, so the label still receives it.
    if (o == imgProd_ && e->type() == QEvent::MouseButtonDblClick) ImgProd_DblClick();
    return QDialog::eventFilter(o, e);
}

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Sugerencia del día"));
    // Title bar without a close button; the window is left through Aceptar or with Escape, which
    // QDialog handles.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* display = new QWidget(this);
    display->setObjectName(QStringLiteral("Display"));
    // A plain child widget does not paint its Window colour unless this is on, and the tooltip
    // colour set below would not show.
    display->setAutoFillBackground(true);
    QPalette pal = display->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    display->setPalette(pal);
    auto* dcaja = new QVBoxLayout(display);
    auto* label1 = new QLabel(QStringLiteral("Sabía que..."), display);
    QFont f = label1->font();
    f.setBold(true);
    label1->setFont(f);
    lblTipText_ = new QLabel(display);
    lblTipText_->setObjectName(QStringLiteral("lblTipText"));
    lblTipText_->setWordWrap(true);
    dcaja->addWidget(label1);
    dcaja->addWidget(lblTipText_, 1);
    auto* der = new QVBoxLayout;
    auto* cmdOK = new QPushButton(QStringLiteral("Aceptar"), this);
    auto* cmdNextTip = new QPushButton(QStringLiteral("&Siguiente Sugerencia"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    der->addWidget(cmdOK);
    der->addWidget(cmdNextTip);
    der->addStretch(1);
    arriba->addWidget(display, 1);
    arriba->addLayout(der);
    raiz->addLayout(arriba, 1);
    auto* chk = new QCheckBox(QStringLiteral("&Mostrar sugerencias al iniciar"), this);
    chk->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    raiz->addWidget(chk);
    resize(TsrTwips::toPixels(6000), TsrTwips::toPixels(3600));

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::ShowRandomTip);
    // Captures nothing from the window: the state arrives with the signal and goes straight to the
    // settings as "1" or "0".
    connect(chk, &QCheckBox::toggled, this, [](bool on) {
        UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"), kMostrar,
                                  on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // Opening the window stores "1" whatever the setting held before; only unticking the box
    // afterwards stores "0".
    chk->setChecked(true);
    UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"), kMostrar, QStringLiteral("1"));
    // On success LoadTips has already put a tip in the label. On failure the label explains which
    // file to create and where.
    if (!LoadTips(ProgramFolder::filePath(QStringLiteral("\\") + kTips)))
        lblTipText_->setText(QStringLiteral("de que no se ha encontrado el archivo ") + kTips + QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Cree un archivo de texto llamado ") + kTips +
                             QStringLiteral(" con el Bloc de notas, con una sugerencia por línea. ") +
                             QStringLiteral("A continuación, colóquelo en el mismo directorio que la aplicación."));
}

// Returns false, with TipList untouched, when the name is empty or the file is absent or cannot be
// opened.
bool frmTip::LoadTips(const QString& sFile) {
    if (sFile.isEmpty()) return false;
    QFile f(sFile);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    const QString texto = Cp1252::decodeText(f.readAll());
    TipList = texto.split(QStringLiteral("\r\n"));
    // A final line break makes split add an empty last entry: "A\r\nB\r\n" gives "A", "B" and "".
    // It is dropped so that it is never drawn as a blank tip; blank lines inside the file do
    // remain.
    if (texto.endsWith(QStringLiteral("\r\n"))) TipList.removeLast();
    ShowRandomTip();
    return true;
}

void frmTip::ShowRandomTip() {
    // With no file loaded the list is empty, and pressing the next-tip button leaves the
    // explanation in place.
    if (TipList.isEmpty()) return;
    // The random number is at least 0 and below 1, so TipIndex runs from 1 to the size: with 5
    // tips, 0 gives 1 and 0.99 gives int(4.95) + 1 = 5. The same tip may come up twice running.
    TipIndex = int(QRandomGenerator::global()->generateDouble() * TipList.size()) + 1;
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
    if (TipList.isEmpty()) return;
    // TipIndex counts from 1 and the list from 0. An index outside the list gives an empty text.
    lblTipText_->setText(TipList.value(TipIndex - 1));
}

QString frmTip::TextoActual() const { return lblTipText_->text(); }

// Must run before these windows are asked for by name, since AbrirVentana opens only registered
// ones. Each entry is a function that builds a new window when called, so registering creates
// none.
void RegistrarVentanasShell() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmSplash"), [] { return std::make_unique<frmSplash>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmTip"), [] { return std::make_unique<frmTip>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmPuestos"), [] { return std::make_unique<frmPuestos>(); });
}

} // namespace telvar::shell
