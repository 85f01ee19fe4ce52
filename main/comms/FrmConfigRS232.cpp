/*
 * Edits, stores and tries out the serial port settings for a scanner and a scale. Form_Load fills
 * the boxes from the stored keys, and AplicarConf checks them, copies them to the members and to
 * the shared ConfRs232() record, passes them to the port and writes the keys back. The two tests
 * work from the port boxes as they stand, without storing them: ProbarPuerto opens the port, then
 * Timer1 polls it and Timer1_Timer shows the reading, using test_ to know which device is being
 * tried. MSCOM_ may be null; settings can then still be edited and stored, but no test starts.
 */
#include "FrmConfigRS232.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "VbConvert.h"
#include "VbError.h"
#include "Variant.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace telvar::comms {

namespace {

QComboBox* lista(QWidget* padre, const QStringList& valores) {
    auto* c = new QComboBox(padre);
    // Editable, so the list only offers suggestions: a port such as COM7 can be typed, and a
    // stored value that is not listed can still be shown.
    c->setEditable(true);
    c->addItems(valores);
    return c;
}

// Works for unlisted texts only because lista makes the boxes editable; on a fixed list Qt ignores
// a text it cannot find.
void mostrar(QComboBox* c, const QString& texto) { c->setCurrentText(texto); }

// A whole number of a box, or nothing when the text is no number.
std::optional<double> numero(const QComboBox* c) {
    const QString t = c->currentText().trimmed();
    // The check comes before val because val, like the Basic function, reads leading digits and
    // drops the rest: "96x" would pass as 96.
    if (t.isEmpty() || !VbConvert::isNumeric(Variant(t))) return std::nullopt;
    return VbConvert::val(t);  // "." is the decimal point of these settings, as the start-up reads them
}

// 1.5 is exact in binary, so the comparison still holds after the value has been kept as a float
// in parada_. Other values print without trailing zeros, so 2 gives "2".
QString textoParada(double v) { return v == 1.5 ? QStringLiteral("1.5") : QString::number(v, 'g', 7); }

// Fixed English words, the same form as the "False" defaults that Form_Load hands to
// TextoVerdadRs232, whatever the language of the system.
QString verdadTexto(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Drops the first three characters without looking at them: "COM3" gives 3. AplicarConf refuses a
// result below 1.
int numeroPuerto(const QString& nombre) { return int(VbConvert::val(nombre.mid(3))); }

}  // namespace

FrmConfigRS232::FrmConfigRS232(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConfigRS232"));
    setWindowTitle(QStringLiteral("Configuracion RS232"));
    // CustomizeWindowHint with only the title hint leaves out the system close button, so the
    // dialog is normally left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* marcoPuerto = new QGroupBox(QStringLiteral("Puerto"), this);
    auto* fp = new QFormLayout(marcoPuerto);
    Puertos = lista(marcoPuerto, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"});
    Baudios = lista(marcoPuerto, {"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
                                  "230400", "460800", "921600"});
    Paridad = lista(marcoPuerto, {"Par", "Impar", "Ninguno", "Marca", "Espacio"});
    Bits = lista(marcoPuerto, {"5", "6", "7", "8"});
    Parada = lista(marcoPuerto, {"1", "1.5", "2"});
    fp->addRow(QStringLiteral("Pueto:"), Puertos);
    fp->addRow(QStringLiteral("Baudios:"), Baudios);
    fp->addRow(QStringLiteral("Paridad:"), Paridad);
    fp->addRow(QStringLiteral("Bits de Datos:"), Bits);
    fp->addRow(QStringLiteral("Bits de Parada:"), Parada);

    auto* marcoScanner = new QGroupBox(QStringLiteral("Scanner"), this);
    auto* fs = new QFormLayout(marcoScanner);
    txtPrefijoScanner = new QLineEdit(marcoScanner);
    chkUsarScannerSerial = new QCheckBox(QStringLiteral("Usar Scanner Serial"), marcoScanner);
    fs->addRow(QStringLiteral("Prefijo: "), txtPrefijoScanner);
    fs->addRow(chkUsarScannerSerial);

    auto* marcoBascula = new QGroupBox(QStringLiteral("Bascula: "), this);
    auto* fb = new QFormLayout(marcoBascula);
    txtPedirPeso = new QLineEdit(marcoBascula);
    ChkEnviarEnter = new QCheckBox(QStringLiteral("Enviar Enter"), marcoBascula);
    cmbUndMed = lista(marcoBascula, {"Gr", "Lb", "Kg"});
    chkUsarBasculaSerial = new QCheckBox(QStringLiteral("Usar Báscula Serial"), marcoBascula);
    fb->addRow(QStringLiteral("Prefijo: "), txtPedirPeso);
    fb->addRow(ChkEnviarEnter);
    fb->addRow(QStringLiteral("Und de medida: "), cmbUndMed);
    fb->addRow(chkUsarBasculaSerial);

    cmdTestScanner = new QPushButton(QStringLiteral("Test Sacanner"), this);
    cmdTestBascula = new QPushButton(QStringLiteral("Test Báscula"), this);
    TxtTEST = new QLineEdit(this);
    Timer1 = new QTimer(this);
    Default = new QPushButton(QStringLiteral("&Restablecer Predeterminados"), this);
    Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdAceptar[0] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar[1] = new QPushButton(QStringLiteral("&Aplicar"), this);
    // Enter applies the values and leaves the dialog open, because index 1 does not accept.
    CmdAceptar[1]->setDefault(true);

    auto* pruebas = new QHBoxLayout;
    pruebas->addWidget(cmdTestScanner);
    pruebas->addWidget(cmdTestBascula);
    pruebas->addWidget(TxtTEST, 1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(Default);
    botones->addStretch();
    botones->addWidget(CmdAceptar[0]);
    botones->addWidget(CmdAceptar[1]);
    botones->addWidget(Cancelar);
    auto* grilla = new QGridLayout;
    grilla->addWidget(marcoPuerto, 0, 0, 2, 1);
    grilla->addWidget(marcoScanner, 0, 1);
    grilla->addWidget(marcoBascula, 1, 1);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(grilla);
    todo->addLayout(pruebas);
    todo->addLayout(botones);

    Puertos->setObjectName(QStringLiteral("Puertos"));
    Baudios->setObjectName(QStringLiteral("Baudios"));
    Paridad->setObjectName(QStringLiteral("Paridad"));
    Bits->setObjectName(QStringLiteral("Bits"));
    Parada->setObjectName(QStringLiteral("Parada"));
    txtPrefijoScanner->setObjectName(QStringLiteral("txtPrefijoScanner"));
    chkUsarScannerSerial->setObjectName(QStringLiteral("chkUsarScannerSerial"));
    txtPedirPeso->setObjectName(QStringLiteral("txtPedirPeso"));
    ChkEnviarEnter->setObjectName(QStringLiteral("ChkEnviarEnter"));
    cmbUndMed->setObjectName(QStringLiteral("cmbUndMed"));
    chkUsarBasculaSerial->setObjectName(QStringLiteral("chkUsarBasculaSerial"));
    cmdTestScanner->setObjectName(QStringLiteral("cmdTestScanner"));
    cmdTestBascula->setObjectName(QStringLiteral("cmdTestBascula"));
    TxtTEST->setObjectName(QStringLiteral("TxtTEST"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Default->setObjectName(QStringLiteral("Default"));
    Cancelar->setObjectName(QStringLiteral("Cancelar"));
    // The index tells the two buttons apart in the shared handler: 0 applies and closes, 1 only
    // applies.
    connect(CmdAceptar[0], &QPushButton::clicked, this, [this] { CmdAceptar_Click(0); });
    connect(CmdAceptar[1], &QPushButton::clicked, this, [this] { CmdAceptar_Click(1); });
    connect(Default, &QPushButton::clicked, this, &FrmConfigRS232::Default_Click);
    connect(Cancelar, &QPushButton::clicked, this, &FrmConfigRS232::Cancelar_Click);
    connect(cmdTestScanner, &QPushButton::clicked, this, &FrmConfigRS232::cmdTestScanner_Click);
    connect(cmdTestBascula, &QPushButton::clicked, this, &FrmConfigRS232::cmdTestBascula_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmConfigRS232::Timer1_Timer);
    // Must stay last, since it writes into the boxes created above.
    Form_Load();
}

void FrmConfigRS232::Registrar() {
    // The factory gets a dialog without a parent, owned by the returned pointer. Creating it
    // already reads the stored settings, as the constructor calls Form_Load.
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmConfigRS232"), [] { return std::make_unique<FrmConfigRS232>(); });
}

void FrmConfigRS232::Form_Load() {
    // Each key carries its own default, so with nothing stored the dialog opens on COM1, 9600, 8
    // bits, "Ninguno" and 1 stop bit.
    puerto_ = LeerClaveRs232(QStringLiteral("Puerto"), QStringLiteral("COM1"));
    baudios_ = int(VbConvert::val(LeerClaveRs232(QStringLiteral("Baudios"), QStringLiteral("9600"))));
    bits_ = int(VbConvert::val(LeerClaveRs232(QStringLiteral("Bits"), QStringLiteral("8"))));
    paridad_ = LeerClaveRs232(QStringLiteral("Paridad"), QStringLiteral("Ninguno"));
    parada_ = float(VbConvert::val(LeerClaveRs232(QStringLiteral("Parada"), QStringLiteral("1"))));
    // A reference to the shared record, so opening the dialog already refreshes the scanner and
    // scale values for other users of it, before anything is accepted.
    DatosRs232& c = ConfRs232();
    c.PrefijoScanner = LeerClaveRs232(QStringLiteral("PrefijoScanner"), QString());
    c.UsarScannerSerrial = TextoVerdadRs232(LeerClaveRs232(QStringLiteral("UsarScannerSerrial"), QStringLiteral("False")));
    c.PedirPeso = LeerClaveRs232(QStringLiteral("PedirPeso"), QString());
    c.EnviarEnter = TextoVerdadRs232(LeerClaveRs232(QStringLiteral("EnviarEnter"), QStringLiteral("False")));
    c.UsarBasculaSerrial = TextoVerdadRs232(LeerClaveRs232(QStringLiteral("UsarBasculaSerrial"), QStringLiteral("False")));
    c.UndMedBascula = LeerClaveRs232(QStringLiteral("UndMedBascula"), QStringLiteral("Gr"));

    mostrar(Puertos, puerto_);
    mostrar(Baudios, QString::number(baudios_));
    mostrar(Bits, QString::number(bits_));
    mostrar(Paridad, paridad_);
    mostrar(Parada, textoParada(parada_));
    txtPrefijoScanner->setText(c.PrefijoScanner);
    txtPedirPeso->setText(c.PedirPeso);
    mostrar(cmbUndMed, c.UndMedBascula);
    chkUsarScannerSerial->setChecked(c.UsarScannerSerrial);
    ChkEnviarEnter->setChecked(c.EnviarEnter);
    chkUsarBasculaSerial->setChecked(c.UsarBasculaSerrial);
}

void FrmConfigRS232::MapearParidad(const QString& nombre) {
    const QString l = LetraParidad(nombre);
    // A name without a letter leaves the previous letter in place, so the settings text never
    // loses its parity because of an unknown name.
    if (!l.isEmpty()) letraParidad_ = l;
}

// Returns false only when a box fails the check; a port that refuses the values still counts as
// applied.
bool FrmConfigRS232::AplicarConf() {
    const auto b = numero(Baudios), d = numero(Bits), s = numero(Parada);
    // All checks run before the first assignment, so a refused entry leaves the members, the
    // shared record and the stored keys as they were.
    if (!b || !d || !s || numeroPuerto(Puertos->currentText()) < 1) {
        Ask::msgBox(QStringLiteral("El valor ingresado no es un número"), vbCritical, windowTitle());
        return false;
    }
    puerto_ = Puertos->currentText();
    baudios_ = int(*b);
    // Keeps the low byte only: 8 stays 8, while 264 would become 8.
    bits_ = int(*d) & 0xFF;
    paridad_ = Paridad->currentText();
    parada_ = float(*s);

    DatosRs232& c = ConfRs232();
    c.PrefijoScanner = txtPrefijoScanner->text();
    c.UsarScannerSerrial = chkUsarScannerSerial->checkState() != Qt::Unchecked;
    c.PedirPeso = txtPedirPeso->text();
    c.EnviarEnter = ChkEnviarEnter->isChecked();
    c.UsarBasculaSerrial = chkUsarBasculaSerial->isChecked();
    c.UndMedBascula = cmbUndMed->currentText();

    MapearParidad(paridad_);
    // Order is speed, parity letter, data bits, stop bits, joined by commas. The letter comes from
    // the MapearParidad call just above, which therefore has to run first.
    ajustes_ = QString::number(baudios_) + u',' + letraParidad_ + u',' + QString::number(bits_) + u',' + textoParada(parada_);
    if (MSCOM_) {
        // A port that refuses the values (open, unknown) keeps its own; the choice is stored.
        try {
            // Port number first, then settings; if the number is refused, the jump to the handler
            // skips the settings as well.
            MSCOM_->setCommPort(numeroPuerto(puerto_));
            MSCOM_->setSettings(ajustes_);
        } catch (const VbError& e) {
            Ask::msgBox(QStringLiteral("Ocurrió el error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
                        vbExclamation, QStringLiteral("Puerto de comunicaciones"));
        }
    }
    // Runs after the catch, so the keys are written whether or not the port took the values.
    GuardarClaveRs232(QStringLiteral("ConfigOk"), verdadTexto(configOk_));
    GuardarClaveRs232(QStringLiteral("Puerto"), puerto_);
    GuardarClaveRs232(QStringLiteral("Baudios"), QString::number(baudios_));
    GuardarClaveRs232(QStringLiteral("Bits"), QString::number(bits_));
    GuardarClaveRs232(QStringLiteral("Paridad"), paridad_);
    GuardarClaveRs232(QStringLiteral("Parada"), textoParada(parada_));
    GuardarClaveRs232(QStringLiteral("PrefijoScanner"), c.PrefijoScanner);
    GuardarClaveRs232(QStringLiteral("PedirPeso"), c.PedirPeso);
    GuardarClaveRs232(QStringLiteral("EnviarEnter"), verdadTexto(c.EnviarEnter));
    GuardarClaveRs232(QStringLiteral("UsarScannerSerrial"), verdadTexto(c.UsarScannerSerrial));
    GuardarClaveRs232(QStringLiteral("UsarBasculaSerrial"), verdadTexto(c.UsarBasculaSerrial));
    GuardarClaveRs232(QStringLiteral("UndMedBascula"), c.UndMedBascula);
    return true;
}

void FrmConfigRS232::CmdAceptar_Click(int Index) {
    // A failed check keeps the dialog open with the typed texts, for either button.
    if (!AplicarConf()) return;
    if (Index == 0) {
        // Stops the polling of a running test, so that no tick reads the port once the dialog has
        // been accepted.
        Timer1->stop();
        accept();
    }
}

// Changes the port boxes only. The scanner and scale boxes keep their contents, and nothing is
// stored until AplicarConf runs.
void FrmConfigRS232::Default_Click() {
    mostrar(Puertos, QStringLiteral("COM1"));
    mostrar(Baudios, QStringLiteral("9600"));
    mostrar(Bits, QStringLiteral("8"));
    mostrar(Paridad, QStringLiteral("Ninguna"));
    mostrar(Parada, QStringLiteral("1"));
}

void FrmConfigRS232::Cancelar_Click() {
    // Ends a running test but undoes nothing: values stored earlier with the apply button remain.
    Timer1->stop();
    reject();
}

// Covers closing by other means than the buttons, so polling stops there too.
void FrmConfigRS232::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    QDialog::closeEvent(e);
}

// Gets the port open for a test and tells whether it is. With siempre the port is closed and
// opened again, so the values in the boxes take effect; without it a port that is already open is
// used with the settings it has. Each step runs only if the one before succeeded.
bool FrmConfigRS232::ProbarPuerto(bool siempre, const QString& mensaje8002) {
    if (!MSCOM_) return false;
    StepRunner run;
    run.setMessagePrefix(QStringLiteral("Ocurrió el error "));
    run.setTitle(QStringLiteral("Puerto de comunicaciones"));
    run.setErrorHandler([&](const StepRunner::StepError& e) {
        // Error 8002 gets the caller's own message and ends the attempt; other errors go to the
        // runner's question.
        if (e.number != 8002) return StepRunner::Reaction::Ask;
        Ask::msgBox(mensaje8002, vbInformation, QStringLiteral("Error de comunicaciones"));
        return StepRunner::Reaction::Abort;
    });
    // Closing comes first because an open port refuses a new number or new settings.
    if (siempre && !run.step(QStringLiteral("cerrar"), [&] {
            if (MSCOM_->portOpen()) MSCOM_->setPortOpen(false);
        }))
        return false;
    if (siempre || !MSCOM_->portOpen()) {
        // The letter must be current before the settings text is built below. It is kept in
        // letraParidad_, so a test changes that member even if nothing is applied.
        MapearParidad(Paridad->currentText());
        if (!run.step(QStringLiteral("puerto"), [&] { MSCOM_->setCommPort(numeroPuerto(Puertos->currentText())); })) return false;
        if (!run.step(QStringLiteral("ajustes"), [&] {
                // Takes the texts straight from the boxes, so unsaved values can be tried. They
                // skip the number check of AplicarConf; a value the port refuses shows up as a
                // failed step.
                MSCOM_->setSettings(Baudios->currentText() + u',' + letraParidad_ + u',' + Bits->currentText() + u',' +
                                    Parada->currentText());
            }))
            return false;
        if (!run.step(QStringLiteral("abrir"), [&] { MSCOM_->setPortOpen(true); })) return false;
    }
    return MSCOM_->portOpen();
}

void FrmConfigRS232::cmdTestScanner_Click() {
    TxtTEST->clear();
    // Stopped before the port is touched, so an earlier test cannot read from it while it is being
    // closed and reopened.
    Timer1->stop();
    if (!ProbarPuerto(true, QStringLiteral("El numero de puerto no es válido"))) return;
    // Set before the timer starts, as each tick reads it to choose how to take the input apart.
    test_ = QStringLiteral("CODIGO");
    Timer1->start(200);
}

void FrmConfigRS232::cmdTestBascula_Click() {
    TxtTEST->clear();
    Timer1->stop();
    // With false, a port that is already open keeps its connection instead of being restarted.
    if (!ProbarPuerto(false, QStringLiteral("El número de puerto no es válido"))) return;
    test_ = QStringLiteral("PESO");
    Timer1->start(200);
    StepRunner run;
    run.setMessagePrefix(QStringLiteral("Ocurrió el error "));
    run.setTitle(QStringLiteral("Puerto de comunicaciones"));
    run.step(QStringLiteral("pedir"), [&] {
        // The request is the text of the scale's prefix box, followed by a carriage return
        // (character 13) when the shared record asks for it. The answer is not awaited here; the
        // timer picks it up.
        MSCOM_->output(ConfRs232().EnviarEnter ? txtPedirPeso->text() + QChar(13) : txtPedirPeso->text());
    });
}

void FrmConfigRS232::Timer1_Timer() {
    if (!MSCOM_ || !MSCOM_->portOpen()) return;
    const QString entrada = MSCOM_->input();
    // Nothing but blanks has arrived yet, so the timer keeps running and tries again 200 ms later.
    if (entrada.trimmed().isEmpty()) return;
    const QString pedir = txtPedirPeso->text();
    // Without a request text there is no prefix to look for, so the whole input goes to
    // LeerPesoGS. The early return leaves out the stop and the port closing at the end of this
    // method.
    if (test_ == QLatin1String("PESO") && pedir.trimmed().isEmpty()) {
        const float gramos = mAutomatizacion::LeerPesoGS(entrada, MSCOM_, Timer1, 1);
        TxtTEST->setText(Variant(gramos).toText());
        return;
    }
    // A scale answer is expected to begin with the request text itself, a scanner reading with
    // "08".
    const QString marca = test_ == QLatin1String("PESO") ? pedir : QStringLiteral("08");
    // Input with another beginning is passed over and polling goes on.
    if (entrada.left(2) != marca) return;
    QString numeroLeido = entrada.mid(2);
    // Drops the last character, the one after the number. For the scanner, "081234" plus an end
    // character first loses "08" and then that character, leaving "1234".
    numeroLeido.chop(1);
    // Shown as a number, so leading zeros disappear: "0012" appears as 12.
    TxtTEST->setText(Variant(VbConvert::val(numeroLeido)).toText());
    // One matching reading ends the test; another needs a new click, which opens the port again.
    Timer1->stop();
    try {
        MSCOM_->setPortOpen(false);
    } catch (const VbError&) {
    }
}

}  // namespace telvar::comms
