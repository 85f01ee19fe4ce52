/*
 * Builds the SQL console window and runs what is typed, listed or opened in it. CmdLst_Click moves
 * text from the box to the list, and selecting a row brings it back to the box. ExecuteSentencia
 * sends one statement to the connection, shows the rows of a query and keeps its recordset for the
 * export. Opening a script fills the list and remembers the file with its hash; while that name is
 * set, a full run sends the file instead of the rows. Storing a statement by hand clears the name,
 * so the rows run again.
 */
#include "frmClienteSQL.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStringDecoder>

#include "AdoEnums.h"
#include "Ask.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptSql.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TraductorErrores.h"
#include "LibroExcel.h"
#include "TsrCadenas.h"
#include "VbError.h"

namespace telvar::scripts {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kTwip = 15;  // twips per pixel

// The statement list seen through the runner's grid interface.
class ListaTabla : public RejillaSentencias {
public:
    explicit ListaTabla(QTableWidget* t) : t_(t) {}
    // With three table rows this answers 4, so the last valid index is Filas() - 1.
    int Filas() const override { return t_->rowCount() + 1; }
    QString Texto(int f, int c) const override {
        // QTableWidget::item answers null for a cell that was not filled or does not exist, so
        // such cells read as empty text, like the header.
        const QTableWidgetItem* i = f >= 1 ? t_->item(f - 1, c) : nullptr;
        return i ? i->text() : QString();
    }
    void PonerTexto(int f, int c, const QString& s) override {
        // Writes to the header are dropped; a row past the end makes the table grow until it
        // exists.
        if (f < 1) return;
        while (t_->rowCount() < f) t_->insertRow(t_->rowCount());
        // The table takes ownership of the new item and deletes the one it replaces.
        t_->setItem(f - 1, c, new QTableWidgetItem(s));
    }
    void AgregarFila() override { t_->insertRow(t_->rowCount()); }
    void AltoFila(int f, int lineas) override {
        if (f >= 1) t_->setRowHeight(f - 1, std::max(1, lineas) * t_->verticalHeader()->defaultSectionSize());
    }
    // Leaves one row numbered 1 with an empty statement, which the next stored statement fills
    // instead of adding a row.
    void Reiniciar() override {
        t_->setRowCount(1);
        t_->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
        t_->setItem(0, 1, new QTableWidgetItem(QString()));
    }

private:
    // Not owned: the table is a child widget of the window.
    QTableWidget* t_;
};

}  // namespace

// The connection is held by reference, so it must outlive the window. Sizes given in twips are
// divided by kTwip: 10095 becomes 673 pixels.
frmClienteSQL::frmClienteSQL(ConexionConsola& cn, QWidget* parent) : QWidget(parent), cn_(cn) {
    setWindowTitle(QStringLiteral("Editor SQL"));
    setObjectName(QStringLiteral("frmClienteSQL"));
    auto* etiqueta = new QLabel(QStringLiteral("Sentencia:"), this);
    etiqueta->move(8, 4);
    txtSentencia = new QPlainTextEdit(this);
    txtSentencia->setObjectName(QStringLiteral("txtSentencia"));
    txtSentencia->setGeometry(8, 22, 10095 / kTwip, 975 / kTwip);
    for (int i = 0; i < 2; ++i) {
        CmdLst[i] = new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), this);
        CmdLst[i]->resize(28, 28);
        connect(CmdLst[i], &QPushButton::clicked, this, [this, i] { CmdLst_Click(i); });
    }
    LstScript = new QTableWidget(1, 2, this);
    LstScript->setObjectName(QStringLiteral("LstScript"));
    LstScript->setGeometry(8, 22 + 975 / kTwip + 6, 11175 / kTwip, 1695 / kTwip);
    LstScript->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Sentencia")});
    LstScript->verticalHeader()->hide();
    LstScript->setColumnWidth(0, 600 / kTwip);
    LstScript->setColumnWidth(1, 8000 / kTwip);
    LstScript->setWordWrap(true);
    LstScript->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_ = std::make_unique<ListaTabla>(LstScript);
    lista_->Reiniciar();
    connect(LstScript, &QTableWidget::currentCellChanged, this, &frmClienteSQL::LstScript_EnterCell);

    const QString titulos[3] = {QStringLiteral("Ejecutar"), QStringLiteral("Ejecutar Seleccion"),
                                QStringLiteral("Ejecutar todo")};
    int x = 8;
    const int y = LstScript->geometry().bottom() + 8;
    for (int i = 0; i < 3; ++i) {
        cmdEjecutar[i] = new QPushButton(titulos[i], this);
        cmdEjecutar[i]->move(x, y);
        x += 130;
        connect(cmdEjecutar[i], &QPushButton::clicked, this, [this, i] { cmdEjecutar_Click(i); });
    }
    cmdEjecutar[0]->setDefault(true);
    CargarTxt = new QPushButton(QStringLiteral("Abrir Script..."), this);
    cmdExportar = new QPushButton(QStringLiteral("Exportar..."), this);
    cmdSalir = new QPushButton(QStringLiteral("Salir"), this);
    for (QPushButton* b : {CargarTxt, cmdExportar, cmdSalir}) {
        b->move(x, y);
        x += 130;
    }
    connect(CargarTxt, &QPushButton::clicked, this, &frmClienteSQL::CargarTxt_Click);
    connect(cmdExportar, &QPushButton::clicked, this, &frmClienteSQL::cmdExportar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &frmClienteSQL::cmdSalir_Click);

    Rejilla = new QTableWidget(this);
    Rejilla->setObjectName(QStringLiteral("Rejilla"));
    // resizeEvent takes the same 3855 twips (257 pixels) off the window's height, so the two
    // places must change together.
    Rejilla->move(0, 3855 / kTwip);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Every change of the box sets the flag, also one made by LstScript_EnterCell, and
    // CmdLst_Click stores nothing while it is false.
    connect(txtSentencia, &QPlainTextEdit::textChanged, this, [this] { editado_ = true; });
    editado_ = false;
    resize(11600 / kTwip, 8000 / kTwip);
}

frmClienteSQL::~frmClienteSQL() = default;

void frmClienteSQL::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window gets a show event each time it is shown again, so the flag lets abierta out only
    // once in the object's life.
    if (!anunciada_) {
        anunciada_ = true;
        emit abierta(this);
    }
}

void frmClienteSQL::closeEvent(QCloseEvent* e) {
    emit cerrada(this);
    QWidget::closeEvent(e);
}

void frmClienteSQL::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Widths are worked out in twips and converted at the end: 800 pixels are 12000 twips, which
    // leaves the box (12000 - 2000) / 15 = 666 pixels. The lower bounds keep the controls usable
    // in a very small window.
    const int ancho = width() * kTwip;
    txtSentencia->resize(std::max(60, (ancho - 2000) / kTwip), txtSentencia->height());
    CmdLst[0]->move((ancho - 1500) / kTwip, txtSentencia->y());
    CmdLst[1]->move((ancho - 1000) / kTwip, txtSentencia->y());
    LstScript->resize(std::max(60, (ancho - 400) / kTwip), LstScript->height());
    Rejilla->resize(width(), std::max(30, height() - 3855 / kTwip - 500 / kTwip));
}

void frmClienteSQL::CmdLst_Click(int) {
    const QString s = txtSentencia->toPlainText().trimmed();
    // Storing a statement clears editado_, so a second click on the same text does not add it
    // twice.
    if (s.isEmpty() || !editado_) return;
    QString t = s;
    // Folding to a bare line feed first keeps a CRLF already in the text from turning into CR CR
    // LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', kCrLf);
    const int antes = lista_->Filas();
    // Filas() counts the header, so less than 2 means no rows and PonerTexto creates the first. A
    // filled last row gets a new one after it: with rows 1 and 2 filled, antes is 3 and the new
    // row is numbered 3. An empty last row is reused.
    if (antes < 2) {
        lista_->PonerTexto(1, 0, QStringLiteral("1"));
    } else if (!lista_->Texto(antes - 1, 1).isEmpty()) {
        lista_->AgregarFila();
        lista_->PonerTexto(lista_->Filas() - 1, 0, QString::number(antes));
    }
    const int ultima = lista_->Filas() - 1;
    lista_->PonerTexto(ultima, 1, t);
    editado_ = false;
    // The list no longer matches the opened file, so a full run must take the rows and not the
    // file.
    archivoScript_.clear();
    const int lineas = int(t.split(kCrLf).size());
    if (lineas > 1) lista_->AltoFila(ultima, lineas);
}

void frmClienteSQL::LstScript_EnterCell(int fila, int col, int filaAnterior, int) {
    // Row -1 means no current cell. Moving along the same row must not overwrite what is being
    // typed in the box.
    if (fila < 0 || fila == filaAnterior) return;
    const QTableWidgetItem* i = LstScript->item(fila, col);
    txtSentencia->setPlainText(i ? i->text() : QString());
}

QString frmClienteSQL::ExecuteSentencia(const QString& sentencia) {
    const QString s = sentencia.trimmed();
    // Only SELECT opens a recordset; with any other first word the statement goes through
    // ExecuteSQL, which reports a row count.
    if (TsrCadenas::PrimeraPalabra(s) != u"SELECT") {
        long long filas = 0;
        // Failures leave as a VbError with the connection's last number and text, which is how
        // cmdEjecutar_Click gets to see them.
        if (!cn_.ExecuteSQL(s, filas))
            throw VbError(cn_.LastErrorNumber(), cn_.LastErrorDesc());
        return QStringLiteral("Se afectaron ") + QString::number(filas) + QStringLiteral(" Registros");
    }
    ado::RecordsetPtr rs = cn_.OpenRS(s);
    if (!rs) throw VbError(cn_.LastErrorNumber(), cn_.LastErrorDesc());
    // Set only after the query succeeded, so a failed one leaves the earlier rows ready for
    // export.
    ultimo_ = rs;
    CargarRejilla(*rs);
    return QString();
}

// Reads the recordset from its first record to the end, one grid row for each. Column 0 stays
// blank, so field i goes to column i + 1.
void frmClienteSQL::CargarRejilla(ado::Recordset& rs) {
    Rejilla->clear();
    auto campos = rs.Fields();
    const int n = campos.Count();
    Rejilla->setColumnCount(n + 1);
    Rejilla->setRowCount(0);
    QStringList titulos{QString()};
    for (int i = 0; i < n; ++i) titulos << campos.Item(i).Name();
    Rejilla->setHorizontalHeaderLabels(titulos);
    // Both ends at once mean there are no records to move to. The titles are already set, so an
    // empty result still shows its columns.
    if (rs.isEOF() && rs.isBOF()) return;
    setCursor(Qt::WaitCursor);
    rs.MoveFirst();
    int fila = 0;
    while (!rs.isEOF()) {
        Rejilla->insertRow(fila);
        for (int i = 0; i < n; ++i) {
            const ado::Field f = campos.Item(i);
            auto* item = new QTableWidgetItem;
            const Variant v = f.Value();
            // Null and zero both give an unchecked box.
            if (f.Type() == ado::adTinyInt) {
                // Tiny integers show as check boxes.
                item->setCheckState(!v.isNull() && v.cDbl() != 0 ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(v.toText());
            }
            Rejilla->setItem(fila, i + 1, item);
        }
        ++fila;
        rs.MoveNext();
    }
    unsetCursor();
}

void frmClienteSQL::cmdEjecutar_Click(int index) {
    // A statement the server refused for its words or names ends the run with the console's own
    // text; any other error asks Abort / Retry / Ignore, in debug mode too.
    StepRunner run(false);
    run.setMessagePrefix(QString::fromUtf8("Ocurrió el error "));
    bool terminar = false;
    // Runs one body as a step and answers whether the run may go on. An error for which
    // RechazoConsola has a text is shown here and sets terminar, which makes the answer false even
    // though the step itself ended normally. Any other VbError is rethrown to the step runner.
    auto sentencia = [&](const std::function<void()>& cuerpo) {
        return run.step(QStringLiteral("sentencia"), [&] {
            try {
                cuerpo();
            } catch (const VbError&) {
                const QString texto = dbaccess::TraductorErrores::RechazoConsola(cn_.LastErrorNumber());
                if (texto.isEmpty()) throw;
                Ask::msgBox(texto);
                terminar = true;
            }
        }) && !terminar;
    };
    // Index 1 runs the text of the box; 0 and 2 go on to the whole list.
    if (index == 1) {
        sentencia([&] { Ask::msgBox(ExecuteSentencia(txtSentencia->toPlainText())); });
        return;
    }
    const int total = lista_->Filas() - 1;
    if (Ask::msgBox(QStringLiteral("Esta seguro de Ejecutar todo el Script") + kCrLf + QStringLiteral("Se ejecutaran ") +
                        QString::number(total) + QStringLiteral(" Sentencias"),
                    vbYesNo) != vbYes)
        return;
    // A list that still shows an opened file is run from that file in one go; otherwise the rows
    // run one by one and their answers are gathered into a single message.
    if (!archivoScript_.isEmpty()) return EjecutarArchivo();
    QStringList lineas;
    for (int f = 1; f <= total; ++f) {
        const bool sigue = sentencia([&] {
            lineas << QStringLiteral("Sentencia No. ") + QString::number(f) + QStringLiteral(": ") +
                          ExecuteSentencia(lista_->Texto(f, 1).trimmed());
        });
        if (!sigue) return;
    }
    Ask::msgBox(lineas.join(kCrLf));
}

namespace {

// An unreadable file gives an empty array, which cannot equal the 32-byte hash of a readable one,
// not even of an empty file.
QByteArray HuellaArchivo(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

// The file's statements go into the list to be read; nothing runs until "Ejecutar todo".
void frmClienteSQL::CargarTxt_Click() {
    const QString archivo = Ask::openFile(QStringLiteral("Abrir Script"), QStringLiteral("Access (*.sql)|*.sql"),
                                          ProgramFolder::path() + u'/');
    if (archivo.isEmpty()) return;  // cancelled
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QString::fromUtf8("Ocurrió el error # :"));
    QStringList sentencias;
    if (!run.step(QStringLiteral("script"), [&] {
            sentencias = dbaccess::ScriptSql::Leer(archivo).Sentencias();
            // Raised inside the step so that it is reported like a read error; when the step
            // answers false, the list and the remembered file stay untouched.
            if (sentencias.isEmpty()) throw VbError(0, QStringLiteral("El Script esta vacio o no existe"));
        }))
        return;
    lista_->Reiniciar();
    for (qsizetype k = 0; k < sentencias.size(); ++k) {
        // Reiniciar has already left row 1 in place, so only later statements need a new row.
        if (k > 0) lista_->AgregarFila();
        // The reader keeps a byte a character; the list shows the text.
        const QByteArray bytes = sentencias[k].toLatin1();
        // The bytes are tried as UTF-8 and, if that fails, the text stays as read, a byte a
        // character. C3 B1 shows as ñ; F1 followed by a letter is not valid UTF-8 and also ends as
        // ñ. A decoder for each statement keeps an error in one from marking the next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString texto = utf8(bytes);
        if (utf8.hasError()) texto = sentencias[k];
        lista_->PonerTexto(int(k) + 1, 0, QString::number(k + 1));
        lista_->PonerTexto(int(k) + 1, 1, texto);
    }
    archivoScript_ = archivo;
    huellaScript_ = HuellaArchivo(archivo);
    // Leaving every cell first makes the move to row 0 a real change, so the selection handler
    // runs and the box shows the first statement even if that row was current before.
    LstScript->setCurrentCell(-1, -1);
    if (LstScript->rowCount() > 0) LstScript->setCurrentCell(0, 1);
    LstScript->scrollToTop();
    // Must come after the selection, which fills the box and sets the flag. Left set, the add
    // button would store the same statement again and forget the file.
    editado_ = false;
    GeneralPRG::AvisoEstado(QStringLiteral("Script ") + QFileInfo(archivo).fileName() + QStringLiteral(": ") +
                                  QString::number(sentencias.size()) +
                                QStringLiteral(" Sentencias. Revíselas y pulse \"Ejecutar todo\" para ejecutarlo."));
}

// The opened file whole, in one transaction, on the console's session.
void frmClienteSQL::EjecutarArchivo() {
    // The bytes on disk are compared with those hashed on opening; a file deleted since then
    // hashes to empty and is refused too.
    if (HuellaArchivo(archivoScript_) != huellaScript_) {
        Ask::msgBox(QStringLiteral("El archivo ") + archivoScript_ +
                        QStringLiteral(" cambió desde que se abrió; ábralo de nuevo para ver lo que se ejecutará."),
                    vbExclamation, QStringLiteral("Abrir Script"));
        return;
    }
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QString::fromUtf8("Ocurrió el error # :"));
    QString resultado;
    bool ok = false;
    if (!run.step(QStringLiteral("script"), [&] { resultado = cn_.ExecuteScript(archivoScript_, ok); })) return;
    // The text is shown in both cases; ok only chooses the icon.
    Ask::msgBox(resultado, ok ? vbInformation : vbCritical, QStringLiteral("Abrir Script"));
}

// The rows of the last query as a workbook in the program folder: numbers as numbers, dates and
// times as such, in the format its name says.
void frmClienteSQL::cmdExportar_Click() {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QString::fromUtf8("Ocurrió el error "));
    if (!run.step(QStringLiteral("exportar"), [&] {
            // The recordset passed is null when no query has been run yet.
            dbaccess::GuardarLibroExcel(ultimo_.get(), QStringLiteral("Datos"),
                                               ProgramFolder::path() + QStringLiteral("/DatosExportados.xlsx"));
        }))
        return;
    Ask::msgBox(QStringLiteral("Ok"));
}

// Closing the window by its frame skips this question, but both ways pass through closeEvent,
// which emits cerrada.
void frmClienteSQL::cmdSalir_Click() {
    if (Ask::msgBox(QString::fromUtf8("¿Esta seguro que desea salir del EDITOR?"), vbYesNo,
                    QStringLiteral("Salir del Editor")) == vbYes)
        close();
}

}  // namespace telvar::scripts
