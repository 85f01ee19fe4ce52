// The serial settings dialog on a pseudo-terminal pair, bulk SMS against a loopback HTTP
// gateway, and the letter editor, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ClassFactory.h"
#include "ConfRs232.h"
#include "EscuchaLoopback.h"
#include "FrmConfigRS232.h"
#include "PtyPair.h"
#include "RegistrarComms.h"
#include "ScriptedAnswers.h"
#include "SerialComm.h"
#include "TsrSMS.h"
#include "UserSettings.h"
#include "Workbook.h"
#include "frmCartas.h"

using namespace telvar;
using telvar::comms::FrmConfigRS232;
using telvar::comms::TsrSMS;
using telvar::test::answers;
using telvar::test::PtyPair;

namespace {

// Reads one value of the COM section as it is stored. The fallback "<nada>" makes a key that was
// never written show up as that text in a comparison, where an empty value would look like a real
// one.
QString clave(const char* k) { return UserSettings::getSetting("TelvarSQL", "COM", QString::fromLatin1(k), "<nada>"); }

// Both the stored COM section and the object behind ConfRs232() outlive a dialog, so each test
// begins by deleting the one and resetting the other; otherwise the defaults checked at opening
// would be those of the previous run.
class Rs232 : public ::testing::Test {
protected:
    void SetUp() override {
        UserSettings::deleteSetting("TelvarSQL", "COM");
        ConfRs232() = DatosRs232();
    }
    // The device given to setDevice is static state that survives the SerialComm objects of a
    // test, so it is reset here, where it also runs when an ASSERT ends the test early.
    void TearDown() override { SerialComm::setDevice(7, QString()); }
};

}  // namespace

// One dialog goes through apply, restart, restore and cancel, restore and apply, and a refused
// value. Each step checks against what the step before left in the store and in the port, so their
// order matters.
TEST_F(Rs232, OpensWithDefaultsAndAppliesInKeyOrderToThePort) {
    SerialComm com;
    FrmConfigRS232 d;
    d.setMSCOM(&com);
    // The parity opens as "Ninguno", while Default_Click later selects "Ninguna"; the two texts
    // are stored as they stand and are checked apart.
    EXPECT_EQ((QStringList{d.Puertos->currentText(), d.Baudios->currentText(), d.Bits->currentText(),
                           d.Paridad->currentText(), d.Parada->currentText(), d.cmbUndMed->currentText()}),
              (QStringList{"COM1", "9600", "8", "Ninguno", "1", "Gr"}));
    EXPECT_FALSE(d.chkUsarScannerSerial->isChecked() || d.ChkEnviarEnter->isChecked() || d.chkUsarBasculaSerial->isChecked());

    // Apart from the data bits, which stay at 8, the port values chosen differ from the defaults,
    // so a setting that was not carried over shows in the results below.
    d.Puertos->setCurrentText("COM3");
    d.Baudios->setCurrentText("19200");
    d.Paridad->setCurrentText("Par");
    d.Parada->setCurrentText("1.5");
    d.txtPrefijoScanner->setText("]C");
    d.chkUsarBasculaSerial->setChecked(true);
    d.CmdAceptar[1]->click();
    EXPECT_EQ(com.commPort(), 3);
    // The string is made of rate, parity letter, data bits and stop bits: 19200, "Par" as e, the
    // untouched 8, and 1.5.
    EXPECT_EQ(com.settings(), QStringLiteral("19200,e,8,1.5"));
    // SetUp emptied the section, so the count is exactly what one apply writes; a setting added to
    // or taken from the dialog changes this 12.
    EXPECT_EQ(UserSettings::getAllSettings("TelvarSQL", "COM").size(), 12);
    // The key is stored with the double r of "UsarBasculaSerrial"; asked for under another
    // spelling it would come back as "<nada>".
    EXPECT_EQ((QStringList{clave("ConfigOk"), clave("Puerto"), clave("Paridad"), clave("Parada"), clave("UsarBasculaSerrial")}),
              (QStringList{"False", "COM3", "Par", "1.5", "True"}));
    // Applying also fills the shared configuration, besides the store and the port.
    EXPECT_EQ(ConfRs232().PrefijoScanner, QStringLiteral("]C"));
    // The start-up reads back what the dialog stored.
    SerialComm otro;
    // A second port object has nothing of the first one's state, so its port number and settings
    // can only come from this call.
    CargarConfRs232(otro);
    EXPECT_EQ(otro.commPort(), 3);
    EXPECT_EQ(otro.settings(), com.settings());

    // Restore defaults, then cancel: nothing stored, the port as it was.
    d.Default_Click();
    EXPECT_EQ(d.Paridad->currentText(), QStringLiteral("Ninguna"));
    d.Cancelar->click();
    EXPECT_EQ(clave("Puerto"), QStringLiteral("COM3"));
    EXPECT_EQ(com.settings(), QStringLiteral("19200,e,8,1.5"));
    // Restore defaults, then apply: "Ninguna" is stored and maps to "n".
    d.Default_Click();
    d.CmdAceptar[1]->click();
    EXPECT_EQ(clave("Paridad"), QStringLiteral("Ninguna"));
    // Three parts of the string change back, 19200 to 9600, e to n and 1.5 to 1, which shows that
    // the restored values reach the port only through the apply.
    EXPECT_EQ(com.settings(), QStringLiteral("9600,n,8,1"));
    // A rate that is no number is refused and nothing is stored.
    d.Baudios->setCurrentText("rapido");
    // The answer is queued first because the message box opens inside the call that follows.
    answers().answerMessage(vbOK).text("El valor ingresado no es un número");
    // The method is called directly, since its result says whether the values were taken and a
    // click would not give it.
    EXPECT_FALSE(d.AplicarConf());
    // 9600 is what the previous apply stored, so a refused value leaves the earlier one in place.
    EXPECT_EQ(clave("Baudios"), QStringLiteral("9600"));
}

// The test plays the device at one end of the pseudo-terminal while the dialog reads the other end
// as COM7. The timer's handler is called by hand after each send, so the test does not depend on
// the 200 interval passing.
TEST_F(Rs232, ScannerAndScaleTestsReadTheDeviceLive) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The name has to be set before a test button opens the port, as that is when port 7 is
    // resolved to the pseudo-terminal.
    SerialComm::setDevice(7, pty.slaveName());
    SerialComm com;
    FrmConfigRS232 d;
    d.setMSCOM(&com);
    d.Puertos->setCurrentText("COM7");

    d.cmdTestScanner->click();
    ASSERT_TRUE(com.portOpen());
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_EQ(d.Timer1->interval(), 200);
    pty.send("7701\r");  // not a frame of the test: dropped
    // The bytes need a moment to cross the pseudo-terminal; without the wait the handler could run
    // on an empty buffer and the empty text below would prove nothing.
    ASSERT_TRUE(com.waitForInput(2000));
    d.Timer1_Timer();
    EXPECT_TRUE(d.TxtTEST->text().isEmpty());
    pty.send("087701234\r");
    ASSERT_TRUE(com.waitForInput(2000));
    d.Timer1_Timer();
    // From 087701234 and its carriage return the leading 08 and the terminator are cut, which
    // leaves 7701234.
    EXPECT_EQ(d.TxtTEST->text(), QStringLiteral("7701234"));
    // An accepted frame ends the test: the port is closed and the timer stopped, so the scale test
    // below can open the same port again.
    EXPECT_FALSE(com.portOpen());
    EXPECT_FALSE(d.Timer1->isActive());

    // The Enter box counts once applied; the request goes out as typed.
    d.txtPedirPeso->setText("PS");
    d.ChkEnviarEnter->setChecked(true);
    d.cmdTestBascula->click();
    EXPECT_EQ(d.TestEnCurso(), QStringLiteral("PESO"));
    // Exactly two bytes arrive: the Enter box is ticked but not applied, so no carriage return
    // follows the request.
    EXPECT_EQ(pty.received(), QByteArray("PS"));
    pty.send("PS2.5\r");
    ASSERT_TRUE(com.waitForInput(2000));
    d.Timer1_Timer();
    // The request's own letters are removed from the reply PS2.5 and the decimal point is shown as
    // a comma, giving 2,5.
    EXPECT_EQ(d.TxtTEST->text(), QStringLiteral("2,5"));

    // No request text: every reply goes to the multi-line reader.
    d.txtPedirPeso->clear();
    d.cmdTestBascula->click();
    pty.send("ST,GS,Wt:+0012.5,g\r\n");
    ASSERT_TRUE(com.waitForInput(2000));
    d.Timer1_Timer();
    // The number is picked out of the longer line: +0012.5 loses its sign and leading zeros and
    // becomes 12,5.
    EXPECT_EQ(d.TxtTEST->text(), QStringLiteral("12,5"));
    EXPECT_FALSE(com.portOpen());

    d.Puertos->setCurrentText("COM0");
    answers().answerMessage(vbOK).title("Error de comunicaciones").text("El numero de puerto no es válido");
    d.cmdTestScanner->click();
    // The timer had stopped with the last reading, so finding it idle means the refused port
    // number kept the test from starting.
    EXPECT_FALSE(d.Timer1->isActive());
}

namespace {

// Takes one HTTP request on the loopback and answers it with a small page.
class Pasarela {
public:
    // The socket is already listening when the thread starts, so a client may connect as soon as
    // the constructor returns, even before accept is reached. The port is set on the constructing
    // thread and does not change afterwards.
    Pasarela() {
        fd_ = test::EscucharLoopback(puerto_);
        hilo_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            // This is the way out when no client ever connected and the destructor shuts the
            // socket down.
            if (c < 0) return;
            char b[4096];
            for (;;) {
                // The end of the request is looked for before each read. The client keeps its
                // connection open while it waits for the answer, so reading once more after a
                // complete request would block both sides.
                const qsizetype fin = pedido.indexOf("\r\n\r\n");
                if (fin >= 0) {
                    const qsizetype i = pedido.toLower().indexOf("content-length:");
                    // The number starts 15 characters after the match, the length of
                    // "content-length:", and runs to the end of that line. The lowered copy has
                    // the same length as the original, so its index serves for both.
                    const int largo = i < 0 ? 0 : pedido.mid(i + 15, pedido.indexOf("\r\n", i) - i - 15).trimmed().toInt();
                    // The whole request is the header, the 4 bytes of the blank line and the body:
                    // with the header ending at 200 and a length of 50, 254 bytes are needed.
                    if (pedido.size() >= fin + 4 + largo) break;
                }
                const ssize_t n = ::read(c, b, sizeof b);
                if (n <= 0) break;
                pedido.append(b, n);
            }
            // The declared length of 17 is that of <b>Enviados 2</b>; change both together.
            const char* r = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 17\r\n\r\n<b>Enviados 2</b>";
            (void)!::write(c, r, strlen(r));
            ::close(c);
        });
    }
    ~Pasarela() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The shutdown before this releases a thread still waiting in accept, and the thread must
        // be joined before its object is destroyed, or the program would be terminated.
        hilo_.join();
    }
    int puerto() const { return puerto_; }
    // The thread appends to it until it writes the answer, so it may be read only once the client
    // has that answer.
    QByteArray pedido;

private:
    int fd_ = -1;
    int puerto_ = 0;
    std::thread hilo_;
};

}  // namespace

TEST(Sms, UrlEncodingOverTheCodePage) {
    // Accented letters become the single byte of the code page, so ñ gives %F1 and € gives %80; a
    // space turns into a plus sign, a tab keeps its zero as %09, and ✓, which has no byte there,
    // stays as it is.
    const struct {
        const char* texto;
        const char* codificado;
    } casos[] = {{"50% + IVA", "50%25+%2B+IVA"}, {"año", "a%F1o"}, {"a\tb", "a%09b"}, {"€/✓", "%80%2F✓"}, {"\x01", "%25"}};
    for (const auto& c : casos) EXPECT_EQ(TsrSMS::URLEncode(QString::fromUtf8(c.texto)), QString::fromUtf8(c.codificado)) << c.texto;
    TsrSMS s;
    s.IP = "10.0.0.5";
    EXPECT_EQ(s.URL(), QStringLiteral("http://10.0.0.5:9501/ozeki"));
    // With the port cleared, the colon before it has to go as well.
    s.PuertoOut.clear();
    EXPECT_EQ(s.URL(), QStringLiteral("http://10.0.0.5/ozeki"));
    EXPECT_EQ(s.Cuerpo({}), QStringLiteral("action=sendMessages&responseformat=html&format=plain&viewMode=IE&login=&password=&"
                                           "_charset_=windows-1250&messageCount=0&"));
}

TEST(Sms, PostsTheWorkbooksMessagesAndShowsTheAnswer) {
    QTemporaryDir dir;
    const QString libro = dir.filePath("sms.xlsx");
    {
        // The inner block destroys the workbook objects before the sender opens the saved file.
        xl::Application excel;
        xl::Workbook b = excel.workbooks().add();
        xl::Worksheet h = b.worksheets().item(1);
        h.setName("Munka1");
        // Only columns 1, 2, 5 and 6 are filled: recipient, text, type and operator, as the posted
        // body shows. The apostrophe before a recipient does not reach the body.
        auto fila = [&](int f, const char* a, const char* t) {
            h.cells(f, 1).setValue(Variant(QString::fromUtf8(a)));
            h.cells(f, 2).setValue(Variant(QString::fromUtf8(t)));
            h.cells(f, 5).setValue(Variant("SMS:TEXT"));
            h.cells(f, 6).setValue(Variant("op"));
        };
        fila(1, "'3001", "50% + IVA");
        fila(2, "'3002", "");     // no text: skipped
        // Rows 3 to 12 are the ten empty ones that are passed over; rows 14 to 24 are the eleven
        // that end the list before row 25.
        fila(13, "'3003", "año");  // ten empty rows are passed over
        fila(25, "'3004", "fin");  // eleven end the list
        b.saveAs(libro);
    }
    Pasarela gw;
    // Another test may have registered the classes already, so they are registered only when
    // missing; the comma gives the assertion a true value after the call.
    ASSERT_TRUE(ClassFactory::isRegistered("TsrSMS") || (comms::RegistrarVentanasComms(), true));
    auto s = ClassFactory::create<TsrSMS>("TsrSMS");
    s->IP = "127.0.0.1";
    s->PuertoOut = QString::number(gw.puerto());
    s->User = "ana y";
    s->PassWord = "c&1";
    answers().answerOpenFile(libro).title("Importar Documento");
    answers().answerButton(0).textContains("<b>Enviados 2</b>");
    s->sms_send();
    const QByteArray cuerpo = gw.pedido.mid(gw.pedido.indexOf("\r\n\r\n") + 4);
    EXPECT_TRUE(gw.pedido.startsWith("POST /ozeki HTTP/1.1\r\n")) << gw.pedido.left(80).toStdString();
    EXPECT_TRUE(gw.pedido.contains("\r\nContent-type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(gw.pedido.contains("\r\nX-OZEKI-SOURCE: Ozeki Excel Client;\r\n"));
    // Of the four rows two are sent, numbered 0 and 1 without gaps, although the second stood in
    // row 13. The double & at the seam comes from the head ending in one and each message starting
    // with one.
    EXPECT_EQ(cuerpo, QByteArray("action=sendMessages&responseformat=html&format=plain&viewMode=IE&login=ana+y&"
                                 "password=c%261&_charset_=windows-1250&messageCount=2&"
                                 "&recepient0=3001&messageData0=50%25+%2B+IVA&messageType0=SMS%3ATEXT&operator0=op"
                                 "&recepient1=3003&messageData1=a%F1o&messageType1=SMS%3ATEXT&operator1=op"));

    // A gateway nobody answers, and a cancelled choice, end with the error box.
    s->PuertoOut = QString::number(1);
    answers().answerOpenFile(libro);
    answers().answerMessage(vbOK).textContains("An error occured! Error number: 7 : ");
    s->sms_send();
    answers().cancel(Question::Kind::OpenFile);
    answers().answerMessage(vbOK).text("An error occured! Error number: 32755 : Se ha seleccionado Cancelar.");
    s->sms_send();
    answers().answerMessage(vbOK).text("Listo");
    TsrSMS::Wait(1, "Listo");
}

TEST(Cartas, FindFindNextAndReplaceThroughTheClipboard) {
    comms::frmCartas w;
    w.show();
    // The matches lie past 32767, out of reach of a 16-bit position: after 40000 letters and a
    // space, the three words start at 40001, 40006 and 40011.
    w.RichTextBox1->setPlainText(QString(40000, u'x') + QStringLiteral(" Hola hola HOLA"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form1"));
    w.cmd_buscar->click();  // nothing to find: nothing happens
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form1"));

    w.txt_buscar->setText("hola");
    w.cmd_buscar->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Se encontro la palabra."));
    EXPECT_EQ(w.RichTextBox1->textCursor().selectionStart(), 40001);
    w.cmd_buscar_siguiente->click();
    EXPECT_EQ(w.RichTextBox1->textCursor().selectionStart(), 40006);
    // The box makes the search heed letter case. From the second word only HOLA is left, which no
    // longer matches "hola".
    w.Check1->setChecked(true);
    w.cmd_buscar_siguiente->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("No se encontro."));

    w.Check1->setChecked(false);
    w.txt_reemplazar->setText("Adiós");
    // This button searches again from the top, so the two replacements take the first two words,
    // and HOLA stays although it would match too.
    w.cmd_buscar->click();
    w.cmd_remplazar->click();
    w.cmd_remplazar->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Se encontro y reemplazo la cadena de texto."));
    EXPECT_TRUE(w.RichTextBox1->toPlainText().endsWith(QStringLiteral(" Adiós Adiós HOLA")));
    // The replacement is pasted, so the clipboard is left holding it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Adiós"));
}

TEST(Cartas, OpensTextFilesAndRefusesRtf) {
    QTemporaryDir dir;
    auto escribir = [&](const char* nombre, const QByteArray& b) {
        QFile f(dir.filePath(nombre));
        f.open(QIODevice::WriteOnly);
        f.write(b);
        // The file is closed, and its buffer written out, when the lambda returns, so the path it
        // hands back already names complete content.
        return f.fileName();
    };
    // The byte F1 followed by a plain letter is not valid UTF-8, so the right accents show that
    // the file was read in a single-byte code page.
    const QString latino = escribir("carta.txt", QByteArray("Se\xf1or Mu\xf1oz"));
    const QString rtf = escribir("carta.rtf", QByteArray("{\\rtf1\\ansi Hola}"));
    comms::frmCartas w;
    answers().answerOpenFile(latino);
    w.cmd_Abrir->click();
    EXPECT_EQ(w.RichTextBox1->toPlainText(), QStringLiteral("Señor Muñoz"));
    answers().answerOpenFile(rtf);
    answers().answerMessage(vbOK).textContains("RTF");
    w.cmd_Abrir->click();
    answers().cancel(Question::Kind::OpenFile);
    w.cmd_Abrir->click();
    // The same text after the refused file and after the cancelled choice shows that neither
    // touched the letter already open.
    EXPECT_EQ(w.RichTextBox1->toPlainText(), QStringLiteral("Señor Muñoz"));
}
