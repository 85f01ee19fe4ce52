/*
 * Builds the letter window in code, wires four buttons to searching, replacing and loading, and
 * lays the controls out in twips at each resize. Searches run through Buscar, which selects the
 * match in the text box. That selection is the only search position kept: find next starts just
 * after where it begins, and replace pastes over it. The window title doubles as the status line
 * for found, replaced or not found. Loading checks the file first and only then swaps the text in
 * the box.
 */
#include "frmCartas.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "Cp1252.h"
#include "SesionPrg.h"
#include "TsrTwips.h"
#include "UnansweredQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace telvar::comms {

namespace {
// Subtractions from the window size go negative in a small window: a width of 2500 twips gives W -
// 3000 = -500, which is clamped to 0 here.
QRect tw(int x, int y, int w, int h) { return TsrTwips::toPixels(x, y, std::max(w, 0), std::max(h, 0)); }
}  // namespace

frmCartas::frmCartas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCartas"));
    setWindowTitle(QStringLiteral("Form1"));
    RichTextBox1 = new QTextEdit(this);
    // Pasted content arrives as plain text, including the replacement that ReemplazarTexto pastes.
    RichTextBox1->setAcceptRichText(false);
    txt_buscar = new QLineEdit(this);
    txt_reemplazar = new QLineEdit(this);
    Check1 = new QCheckBox(QStringLiteral(" Mayúscula / Minúscula "), this);
    cmd_buscar = new QPushButton(QStringLiteral(" Buscar "), this);
    cmd_buscar_siguiente = new QPushButton(QStringLiteral(" Buscar siguiente "), this);
    cmd_remplazar = new QPushButton(QStringLiteral(" Reemplazar "), this);
    cmd_Abrir = new QPushButton(QStringLiteral(" Abrir archivo "), this);
    Label1 = new QLabel(QStringLiteral(" Buscar"), this);
    Label2 = new QLabel(QStringLiteral(" Reemplazar: "), this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    txt_buscar->setObjectName(QStringLiteral("txt_buscar"));
    txt_reemplazar->setObjectName(QStringLiteral("txt_reemplazar"));
    Check1->setObjectName(QStringLiteral("Check1"));
    cmd_buscar->setObjectName(QStringLiteral("cmd_buscar"));
    cmd_buscar_siguiente->setObjectName(QStringLiteral("cmd_buscar_siguiente"));
    cmd_remplazar->setObjectName(QStringLiteral("cmd_remplazar"));
    cmd_Abrir->setObjectName(QStringLiteral("cmd_Abrir"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    connect(cmd_buscar, &QPushButton::clicked, this, &frmCartas::cmd_buscar_Click);
    connect(cmd_buscar_siguiente, &QPushButton::clicked, this, &frmCartas::cmd_buscar_siguiente_Click);
    connect(cmd_remplazar, &QPushButton::clicked, this, &frmCartas::cmd_remplazar_Click);
    connect(cmd_Abrir, &QPushButton::clicked, this, &frmCartas::cmd_Abrir_Click);
    resize(TsrTwips::toPixels(9600), TsrTwips::toPixels(7200));
}

void frmCartas::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmCartas"), [] { return std::make_unique<frmCartas>(); });
}

// Returns the match's position, -1 when nothing matches, or -2 for an empty search text, which
// leaves title, focus and selection alone. The callers test only for a value below 0.
int frmCartas::Buscar(QTextEdit* caja, int PosIni) {
    const QString buscado = txt_buscar->text();
    if (buscado.isEmpty()) return -2;
    const Qt::CaseSensitivity cs = Check1->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The clamp matters because indexOf counts a negative start from the end of the text: -1 would
    // search from the last character on.
    const int p = int(caja->toPlainText().indexOf(buscado, std::max(PosIni, 0), cs));
    caja->setFocus();
    if (p < 0) {
        setWindowTitle(QStringLiteral("No se encontro."));
        return -1;
    }
    QTextCursor c = caja->textCursor();
    // The first call drops the anchor at the match and the second moves only the cursor: a
    // 4-letter word found at 10 selects 10 to 14. textCursor() hands out a copy, so nothing shows
    // until setTextCursor.
    c.setPosition(p);
    c.setPosition(p + int(buscado.size()), QTextCursor::KeepAnchor);
    caja->setTextCursor(c);
    return p;
}

bool frmCartas::BuscarTexto(QTextEdit* RichTextBox, int PosIni) {
    const int p = Buscar(RichTextBox, PosIni);
    if (p < 0) return false;
    setWindowTitle(QStringLiteral("Se encontro la palabra."));
    return true;
}

bool frmCartas::ReemplazarTexto(QTextEdit* RichTextBox, int PosIni) {
    // The search comes first because its selection is what the paste overwrites. Without a match
    // the clipboard is not touched.
    if (Buscar(RichTextBox, PosIni) < 0) return false;
    // The replacement travels through the clipboard and is pasted over the selection.
    QClipboard* portapapeles = QApplication::clipboard();
    portapapeles->clear();
    portapapeles->setText(txt_reemplazar->text());
    RichTextBox->paste();
    setWindowTitle(QStringLiteral("Se encontro y reemplazo la cadena de texto."));
    return true;
}

void frmCartas::cmd_buscar_Click() { BuscarTexto(RichTextBox1, 0); }

// The + 1 steps off the match already selected, which would otherwise be found again. Overlapping
// matches count: "aa" in "aaa" is found at 0 and then at 1.
void frmCartas::cmd_buscar_siguiente_Click() { BuscarTexto(RichTextBox1, RichTextBox1->textCursor().selectionStart() + 1); }

// No + 1 here, so a match that a find has just selected is the one replaced: selected at 10, it is
// searched for from 10 and found again.
void frmCartas::cmd_remplazar_Click() { ReemplazarTexto(RichTextBox1, RichTextBox1->textCursor().selectionStart()); }

void frmCartas::cmd_Abrir_Click() {
    // The body is a lambda so that it can run bare in debug mode and inside the try block
    // otherwise.
    auto abrir = [&] {
        const QString ruta = Ask::openFile(QString(), QStringLiteral(" Archivos de Texto (*.txt)|*.txt"));
        if (ruta.isEmpty()) return;
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) {
            Ask::msgBox(QStringLiteral("No se pudo abrir el archivo ") + ruta + QStringLiteral(": ") + f.errorString(), vbOKOnly);
            return;
        }
        const QByteArray bytes = f.readAll();
        // No rich-text reader here: such a letter would show as its raw markup.
        if (bytes.startsWith("{\\rtf")) {
            Ask::msgBox(QStringLiteral("El archivo está en formato RTF y no se puede abrir; guárdelo como texto (.txt)."),
                        vbOKOnly);
            return;
        }
        // Reached only after the file opened and passed the RTF check, so a cancelled or refused
        // file leaves the current text as it was.
        RichTextBox1->clear();
        RichTextBox1->setPlainText(Cp1252::decodeText(bytes));
    };
    // In debug mode an exception leaves this method instead of becoming a message box.
    if (Sesion().modoDepuracion) {
        abrir();
        return;
    }
    try {
        abrir();
    } catch (const UnansweredQuestion&) {
        // Handlers are tried in order, so this one stands before the general one to pass the
        // exception on rather than answer it with another question.
        throw;
    } catch (const std::exception& e) {
        Ask::msgBox(QString::fromUtf8(e.what()), vbOKOnly);
    }
}

void frmCartas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int W = TsrTwips::toTwips(width()), H = TsrTwips::toTwips(height());
    // The row height follows the edit box's own size hint, so the rows below shift with the font.
    const int alto = TsrTwips::toTwips(txt_buscar->sizeHint().height());
    Label1->setGeometry(tw(80, 80, 1100, alto));
    Label2->setGeometry(tw(80, 550, 1100, alto));
    txt_buscar->setGeometry(tw(1200, 80, W - 3000, alto));
    const int topReemplazar = 80 + alto + 80;
    txt_reemplazar->setGeometry(tw(1200, topReemplazar, W - 3000, alto));
    Check1->setGeometry(tw(80, topReemplazar + alto + 320, W - 3000, alto));
    int top = 80;
    // Each button takes 380 twips plus a gap of 80, so after four of them top is 80 + 4 * 460 =
    // 1920.
    for (QPushButton* b : {cmd_buscar, cmd_buscar_siguiente, cmd_remplazar, cmd_Abrir}) {
        b->setGeometry(tw(W - 1680, top, 1520, 380));
        top += 380 + 80;
    }
    // Taking back the last gap gives the lowest button's bottom, 1840, and 320 more puts the text
    // box at 2160.
    const int topTexto = top - 80 + 320;
    RichTextBox1->setGeometry(tw(80, topTexto, W - 160, H - topTexto - 160));
}

}  // namespace telvar::comms
