/*
 * Window that merges one code into another, for products or for third parties. The kind chosen in
 * List1 decides which list Buscar searches and which merge cmdUnificar_Click starts with the two
 * trimmed codes. Both merges first check that the codes exist, then that no closed month holds the
 * wrong one, and ask for confirmation last, so nothing is written before the user agrees. Products
 * are merged by a stored script filled with the two codes, third parties by a server procedure
 * inside a transaction. The constructor repairs productos_combinados beforehand and offers
 * products only when that table is found.
 */
#include "frmUnificar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "AdaptadoresTsrADO.h"
#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "ClassFactory.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "Principal.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "cModulo.h"

namespace telvar::tools {

namespace {

// These two texts are both the entries shown in List1 and the values that ListaBusqueda and
// cmdUnificar_Click compare with, so a change here changes the window and the dispatch together.
// The table names used in the SQL are written separately.
const QString kProductos = QStringLiteral("productos");
const QString kTerceros = QStringLiteral("Terceros");
// Used to look up the definition; the ALTER and UPDATE statements of RepararCombinados spell the
// table name themselves.
const QString kTablaCombinados = QStringLiteral("productos_combinados");
const QString kTituloConfirmar = QStringLiteral("Este proceso es ireversible");

// Converts twips to pixels. Negative sizes become 0, which matters in a small window: with a
// height of 2000 twips the frames would ask for 2000 - 2500 = -500.
QRect tw(int x, int y, int w, int h) { return TsrTwips::toPixels(x, y, std::max(w, 0), std::max(h, 0)); }

// The code comes first and its description second, the two columns that Buscar shows. Whatever is
// not kProductos gets the list of third parties.
QString ListaBusqueda(const QString& tipo) {
    if (tipo == kProductos)
        return QStringLiteral("SELECT IdProd, concat(NomProd, ' ', Marca, ' ', Referencia) as Articulo from productos");
    return QStringLiteral("SELECT IdTercero, CONCAT(Nombre, ' ', Apellido) NombreCompleto FROM terceros");
}

// A closed month keeps the codes its rows name (the server refuses the change): the merge is
// refused before anything runs. The month is found by the server's function of the
// closed-month guards; a database without it goes on, its rows still guarded.
bool MesCerradoLibre(dbaccess::TsrADO& ed, const char* funcion, const QString& errado) {
    // DetieneMesCerrado answers true when the merge must stop, hence the negation. The function's
    // name is a constant from the callers, while the typed code goes in through Literal.
    return !ed.DetieneMesCerrado(QLatin1String(funcion) + u'(' + dbaccess::TsrADO::Literal(errado) + u')',
                              QStringLiteral("combinar los códigos"),
                              QStringLiteral("y tiene movimientos del código << ") + errado + QStringLiteral(" >>"),
                              QStringLiteral("Los movimientos de un mes cerrado conservan sus códigos: combínelos en el año "
                                             "siguiente, o pida al administrador que reabra el mes."));
}

// A container's billing lines keep the product they name (the server refuses to delete it), and
// they are the container's own: the merge is refused naming them and what to do first.
bool LibreDeContenedores(dbaccess::TsrADO& ed, const QString& errado) {
    const QString tabla = QStringLiteral("productos_facturacion");
    // A database without this table has no billing lines to protect, so the merge may go on.
    if (!ed.ExisteTabla(tabla)) return true;
    // One row per SALIDA with its number of lines, so that the message names each container once.
    auto rs = ed.OpenRS(QStringLiteral("SELECT Salida, COUNT(*) AS Lineas FROM productos_facturacion WHERE CodProducto = ") +
                        dbaccess::TsrADO::Literal(errado) + QStringLiteral(" GROUP BY Salida ORDER BY Salida"));
    if (!rs || rs->isEOF()) return true;
    QStringList salidas;
    for (; !rs->isEOF(); rs->MoveNext()) {
        // The count is kept as text because it goes straight into the message; comparing it with
        // "1" chooses between "línea" and "líneas".
        const QString n = (*rs)[QStringLiteral("Lineas")].Value().toText();
        salidas << QStringLiteral("<< ") + (*rs)[QStringLiteral("Salida")].Value().toText() + QStringLiteral(" >> (") + n +
                       (n == u"1" ? QStringLiteral(" línea)") : QStringLiteral(" líneas)"));
    }
    // Singular or plural here follows the number of containers, not of lines. One SALIDA with 3
    // lines reads "la SALIDA << 12 >> (3 líneas)"; two read "las SALIDAS << 12 >> (1 línea), << 15
    // >> (3 líneas)".
    const bool una = salidas.size() == 1;
    Ask::msgBox(QStringLiteral("No es posible combinar los códigos: el código << ") + errado +
                    QStringLiteral(" >> está en la facturación de importación de ") +
                    (una ? QStringLiteral("la SALIDA ") : QStringLiteral("las SALIDAS ")) + salidas.join(QStringLiteral(", ")) +
                    QStringLiteral(" (ventana Facturacion IMP), que lo conserva") + (una ? QString() : QStringLiteral("n")) +
                    QStringLiteral(".\r\nCorrija el código en la hoja Costeo del libro de ") +
                    (una ? QStringLiteral("esa SALIDA") : QStringLiteral("cada SALIDA")) +
                    QStringLiteral(", impórtelo de nuevo (Importar Datos..., Reprocesar) y vuelva a combinar. No se hizo ningún cambio."),
                vbExclamation, QStringLiteral("Combinar códigos"));
    return false;
}

}  // namespace

// Builds the controls as children of this window, so Qt deletes them with it. They must all exist
// before the first resize event, because resizeEvent uses the frames, texts, notes and buttons
// without testing them.
frmUnificar::frmUnificar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmUnificar"));
    setWindowTitle(QStringLiteral("Combinar Codigos"));
    auto* pregunta = new QLabel(QStringLiteral("¿Qué desea Combinar?"), this);
    pregunta->setGeometry(tw(120, 200, 2200, 300));
    List1 = new QComboBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(tw(2400, 160, 2600, 360));

    // Builds one side of the window and hands its controls back through the reference parameters,
    // so that both sides share one layout. The sizes of the note and the label are provisional, as
    // resizeEvent sets them again.
    auto marco = [this](const QString& nombre, const QString& titulo, const QString& nota, QLineEdit*& texto,
                        QPushButton*& boton, QLabel*& etiqueta, QLabel*& n) {
        auto* f = new QGroupBox(titulo, this);
        f->setObjectName(nombre);
        n = new QLabel(nota, f);
        n->setGeometry(tw(120, 240, 5000, 300));
        texto = new QLineEdit(f);
        texto->setGeometry(tw(120, 600, 2400, 360));
        boton = new QPushButton(QStringLiteral("..."), f);
        boton->setGeometry(tw(2560, 600, 400, 360));
        boton->hide();  // shown by the first layout
        etiqueta = new QLabel(f);
        etiqueta->setWordWrap(true);
        etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont fuente = etiqueta->font();
        fuente.setPointSize(20);
        etiqueta->setFont(fuente);
        return f;
    };
    FrameIzq = marco(QStringLiteral("FrameIzq"), QStringLiteral("Codigo Correcto.   "),
                     QStringLiteral("Este codigo permanecera intacto"), Text1, Cmd1, Label1, notaIzq_);
    FrameDer = marco(QStringLiteral("FrameDer"), QStringLiteral("Codigo errado.   "),
                     QStringLiteral("Este codifo desaparecera y todos los movimientos pasaran al otro codigo"), Text2,
                     Cmd2, Label2, notaDer_);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    Cmd1->setObjectName(QStringLiteral("Cmd1"));
    Cmd2->setObjectName(QStringLiteral("Cmd2"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdUnificar = new QPushButton(QStringLiteral("Unificar"), this);
    cmdUnificar->setObjectName(QStringLiteral("cmdUnificar"));
    cmdSalir = new QPushButton(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    // `activated` fires only on a choice by the user, so filling the list below does not run
    // List1_Click. It also fires when the same entry is chosen again, which clears the codes too.
    connect(List1, qOverload<int>(&QComboBox::activated), this, [this] { List1_Click(); });
    connect(Cmd1, &QPushButton::clicked, this, [this] { Buscar(1); });
    connect(Cmd2, &QPushButton::clicked, this, [this] { Buscar(2); });
    connect(cmdUnificar, &QPushButton::clicked, this, &frmUnificar::cmdUnificar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QWidget::close);
    resize(TsrTwips::toPixels(12000), TsrTwips::toPixels(7200));

    // Stays false without a session connection as well, and then only third parties are offered.
    bool conCombinados = false;
    if (dbaccess::TsrADO* ed = Sesion().fmED) conCombinados = RepararCombinados(*ed);
    // Without the archive table a product merge could not keep its record.
    if (conCombinados) List1->addItem(kProductos);
    List1->addItem(kTerceros);
    // A combo box selects its first entry as soon as one is added. Index -1 undoes that, so the
    // user has to choose; until then the current text is empty and both the look-ups and the merge
    // do nothing.
    List1->setCurrentIndex(-1);
}

frmUnificar::~frmUnificar() = default;

// Has to run before the window is asked for by name; each request then builds a new one.
void frmUnificar::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmUnificar"), [] { return std::make_unique<frmUnificar>(); });
}

// Makes three independent repairs, each only where the definition read from the server shows the
// need, so a table already in order is left alone. A repair that fails adds a note and does not
// stop the others, and the result is still true: false means only that the table was not found.
bool frmUnificar::RepararCombinados(dbaccess::TsrADO& ed) {
    scripts::Tablas tablas;
    tablas.CnADO = scripts::LectorDefinicion(ed);
    scripts::TablaPtr t = tablas.Add(kTablaCombinados);
    if (!t) return false;
    // Drops the definition held in `tablas` and reads it again, so that the next check sees the
    // altered table. If the new reading fails, `t` keeps the previous definition and never becomes
    // null.
    auto releer = [&] {
        tablas.Remove(kTablaCombinados);
        if (auto nueva = tablas.Add(kTablaCombinados)) t = nueva;
    };
    QStringList notas;
    if (!t->CamposBD().Existe(QStringLiteral("PrecioVenta05"))) {
        if (ed.ExecuteSQL(QStringLiteral("ALTER TABLE productos_combinados ADD COLUMN PrecioVenta05 decimal(19,4) "
                                         "DEFAULT '0.0000' AFTER PrecioVenta04")))
            releer();
        else
            notas << QStringLiteral("No existe el campo PrecioVenta05 en la tabla [productos_combinados] Consulte a Soporte tecnico");
    }
    scripts::CampoBDPtr sinc;
    // Existe also fills `sinc`, so it must stay to the left of the && that reads the column's
    // type.
    if (t->CamposBD().Existe(QStringLiteral("Sinc"), &sinc) && !sinc->TipoTsr.startsWith(QLatin1String("TEXTO"))) {
        // The values are emptied before the type changes, so no old one has to fit into char(1).
        // Existing rows keep NULL; the default 'N' applies to rows inserted later without a value.
        if (ed.ExecuteSQL(QStringLiteral("UPDATE productos_combinados SET Sinc = NULL")) &&
            ed.ExecuteSQL(QStringLiteral("ALTER TABLE productos_combinados MODIFY COLUMN Sinc char(1) DEFAULT 'N'")))
            releer();
        else
            notas << QStringLiteral("Hay un error en el campo [Sinc] en la tabla [productos_combinados] Consulte a Soporte tecnico");
    }
    // MySQL accepts an AUTO_INCREMENT column only if it is a key, so the column and its unique key
    // are added in one statement. Rows already in the table are numbered by it.
    if (!t->CamposBD().Existe(QStringLiteral("IdComb"))) {
        // The merge replaces rows by (ID, Estado), so that key stays; the number is unique beside it.
        if (ed.ExecuteSQL(QStringLiteral("ALTER TABLE productos_combinados ADD COLUMN IdComb int(10) unsigned NOT NULL "
                                         "AUTO_INCREMENT FIRST, ADD UNIQUE KEY IdComb (IdComb)")))
            releer();
        else
            notas << QStringLiteral("No fué posible crear el campo [IdComb] en la tabla [productos_combinados] Consulte a Soporte tecnico");
    }
    // The failures are gathered into one box instead of one for each repair.
    if (!notas.isEmpty())
        Ask::msgBox(QStringLiteral("Ocurrieron los siguientes erreores: ") + kCrLf + notas.join(kCrLf), vbInformation,
                    QStringLiteral("Combinar códigos"));
    return true;
}

// The codes belong to the kind chosen before, so a product's code must not stay behind when the
// user turns to third parties.
void frmUnificar::List1_Click() {
    Text1->clear();
    Text2->clear();
    Label1->clear();
    Label2->clear();
}

// The text already typed goes to the search as its starting value. When the search returns false,
// the code and its description stay as they were.
void frmUnificar::Buscar(int cual) {
    const QString tipo = List1->currentText();
    if (tipo.isEmpty()) return;
    QLineEdit* texto = cual == 1 ? Text1 : Text2;
    QLabel* etiqueta = cual == 1 ? Label1 : Label2;
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(QStringLiteral("1800; 6000"), texto->text(), 1, valor, ListaBusqueda(tipo), descripcion,
                                  registro, filas))
        return;
    // The label is written only here and when it is cleared: editing the code by hand afterwards
    // leaves the old description, and the merge reads only the text box.
    texto->setText(valor.toText());
    etiqueta->setText(descripcion);
}

// Gives a different message for empty codes, equal codes, a failed query, neither code found and
// just one found. It runs before the other checks, so these can count on two different, non-empty
// codes.
bool frmUnificar::CodigosValidos(dbaccess::TsrADO& ed, const QString& tabla, const QString& campo,
                                 const QString& correcto, const QString& errado) {
    if (correcto.isEmpty() || errado.isEmpty()) {
        Ask::msgBox(QStringLiteral("Los Códigos seleccionados no existen"));
        return false;
    }
    if (correcto == errado) {
        Ask::msgBox(QStringLiteral("Los dos códigos son iguales"));
        return false;
    }
    const QString ok = dbaccess::TsrADO::Literal(correcto), er = dbaccess::TsrADO::Literal(errado);
    // The four values go into a single arg() call, which replaces them in one pass; with chained
    // calls, a code containing "%2" would itself be expanded. For A1 and B2 on productos, the A1
    // row comes back as CodigoOk and the B2 row as CodigoEr.
    auto rs = ed.OpenRS(QStringLiteral("SELECT %2, IF(%2 = %3, 'CodigoOk', 'CodigoEr') AS Tipo FROM %1 WHERE %2 IN (%3, %4)")
                            .arg(tabla, campo, ok, er));
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió en error inesperado, ") + kCrLf + QStringLiteral("Si este error persiste consulte a Soporte"));
        return false;
    }
    // Counting the rows is enough only while `campo` is unique in `tabla`; with repeated codes,
    // two rows could both belong to the same one.
    const long long filas = rs->RecordCount();
    if (filas <= 0) {
        Ask::msgBox(QStringLiteral("Los Códigos seleccionados no existen"));
        return false;
    }
    // With a single row, Tipo tells which code was found, and the message names the other:
    // CodigoOk means that the wrong code is the one absent, as after an earlier merge.
    if (filas == 1) {
        rs->MoveFirst();
        if ((*rs)[QStringLiteral("Tipo")].Value().toText().toUpper() == QLatin1String("CODIGOOK"))
            Ask::msgBox(QStringLiteral("El Segundo Código no existe, es posible que ya hallan sido Combinados"));
        else
            Ask::msgBox(QStringLiteral("El Primer Código no existe"));
        return false;
    }
    return true;
}

// Without a connection or a chosen kind nothing happens and no message appears.
void frmUnificar::cmdUnificar_Click() {
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    // Blanks around a typed code are never part of it.
    const QString correcto = Text1->text().trimmed(), errado = Text2->text().trimmed();
    if (List1->currentText() == kProductos)
        UnificarProductos(*ed, correcto, errado);
    else if (List1->currentText() == kTerceros)
        UnificarTerceros(*ed, correcto, errado);
}

// Besides the checks shared with third parties, a product must be free of container billing lines.
// The refusals come before the question, so the user is not asked to confirm a merge that cannot
// run.
void frmUnificar::UnificarProductos(dbaccess::TsrADO& ed, const QString& correcto, const QString& errado) {
    if (!CodigosValidos(ed, QStringLiteral("productos"), QStringLiteral("IdProd"), correcto, errado)) return;
    if (!MesCerradoLibre(ed, "MesCerradoProducto", errado)) return;
    if (!LibreDeContenedores(ed, errado)) return;
    if (Ask::msgBox(QStringLiteral("Si continua el Codigo << ") + Text2->text() +
                        QStringLiteral(" >> desaparecera y todos sus \rmovimentos pasarán al código << ") + Text1->text() +
                        QStringLiteral(" >>\r¿Está seguro de lo que hace?"),
                    vbYesNo, kTituloConfirmar) != vbYes)
        return;
    auto& scripts = scripts::Scripts::Global();
    scripts::ScriptPtr scr = scripts.IdScr(QStringLiteral("12CombinarProductos"), QStringLiteral("RES"));
    // Stays false unless ExecuteScript sets it, so a script that is not found or cannot be
    // generated ends in the failure message too.
    bool ok = false;
    if (scr) {
        // The codes go in as values, so that no character of theirs reaches the statements' text.
        if (TsrParametro* p = scr->ObtenerParametro(QStringLiteral("CodNuevo"))) p->setValor(Variant(correcto));
        // CodNuevo is the code that stays and CodViejo the one that goes; exchanging them would
        // remove the correct code. Both must be set before GenerarSQL, since the text run below is
        // taken from the script after that call.
        if (TsrParametro* p = scr->ObtenerParametro(QStringLiteral("CodViejo"))) p->setValor(Variant(errado));
        if (scripts.GenerarSQL(*scr)) {
            QString texto = scr->StrSQL;
            ed.ExecuteScript(QString(), texto, ok, true, QString(), false, false, nullptr, QString());
        }
    }
    const QString mensaje = ok ? QStringLiteral("Proceso Terminado OK")
                               : QStringLiteral("No fué posible combinar los Codigos seleccionados");
    Ask::msgBox(mensaje);
    GeneralPRG::AvisoEstado(ok ? QStringLiteral("Proceso terminado OK") : mensaje);
}

// Unlike the product merge, this one opens its own transaction around a server procedure, and it
// does not need productos_combinados.
void frmUnificar::UnificarTerceros(dbaccess::TsrADO& ed, const QString& correcto, const QString& errado) {
    if (!CodigosValidos(ed, QStringLiteral("terceros"), QStringLiteral("IdTercero"), correcto, errado)) return;
    if (!MesCerradoLibre(ed, "MesCerradoTercero", errado)) return;
    if (Ask::msgBox(QStringLiteral("Si continua el Codigo ") + errado + QStringLiteral(" desaparecra y todos sus \r") +
                        QStringLiteral("movimentos pasaran al codigo << ") + correcto +
                        QStringLiteral(" >>\r¿Está seguoro de lo que hace?"),
                    vbYesNo, kTituloConfirmar) != vbYes)
        return;
    // Every movement moves and the wrong code goes, or nothing changes.
    bool ok = ed.BEGIN();
    // The correct code is the first argument and the wrong one the second. The `ok &&` chain keeps
    // the procedure from running outside a transaction when BEGIN fails, and COMMIT from running
    // after a failed call.
    ok = ok && ed.ExecuteSQL(QStringLiteral("CALL CambiarCliente(%1, %2)")
                                 .arg(dbaccess::TsrADO::Literal(correcto), dbaccess::TsrADO::Literal(errado)));
    ok = ok && ed.COMMIT();
    // A BEGIN that failed leaves no transaction open, so there may be nothing to roll back.
    if (!ok && ed.TransaccionIniciada()) ed.ROLLBACK();
    Ask::msgBox(ok ? QStringLiteral("Proceso terminado") : QStringLiteral("Ocurrió un error"));
}

// Works in twips and converts back through tw. For 12000 x 7200 the left frame runs from 120 to
// 5880 and the right one from 6120 to 11760, both from 1000 down to 5700.
void frmUnificar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int W = TsrTwips::toTwips(width()), H = TsrTwips::toTwips(height());
    FrameIzq->setGeometry(tw(120, 1000, W / 2 - 240, H - 2500));
    FrameDer->setGeometry(tw(W / 2 + 120, 1000, W / 2 - 360, H - 2500));
    // The buttons start 200 twips below the frames, which end at H - 1500. At a width of 12000,
    // Unificar spans 9600 to 11000 and Salir 11200 to 11900.
    const int abajo = H - 1300;
    cmdUnificar->setGeometry(tw(W - 2400, abajo, 1400, 500));
    cmdSalir->setGeometry(tw(W - 800, abajo, 700, 500));
    Cmd1->show();
    Cmd2->show();
    // Applies the same steps to both sides. In a frame 4700 high with its text at 600, the label
    // starts at 1200 and is 4700 - 600 - 1120 = 2980 high.
    for (auto [marco, texto, etiqueta, nota] :
         {std::tuple{FrameIzq, Text1, Label1, notaIzq_}, std::tuple{FrameDer, Text2, Label2, notaDer_}}) {
        const int arriba = TsrTwips::toTwips(texto->y());
        const int ancho = TsrTwips::toTwips(marco->width()), alto = TsrTwips::toTwips(marco->height());
        nota->setGeometry(tw(120, 240, ancho - 240, 300));
        etiqueta->setGeometry(tw(120, arriba + 600, ancho - 1000, alto - arriba - 1120));
    }
}

// Receives the keys that the focused control leaves unhandled. Enter therefore closes the window
// and does not start a merge.
void frmUnificar::keyPressEvent(QKeyEvent* e) {
    // Exit is the window's default and cancel button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cmdSalir->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The test for a QMdiSubWindow leaves the window's size alone when it is shown on its own, and one
// already maximised is not maximised again.
void frmUnificar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Opened maximised inside the main window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized()) sub->showMaximized();
}

// Removes this window's entry from the main window's BarraM while the window still exists to give
// its id. Without a main window or a bar it just closes.
void frmUnificar::closeEvent(QCloseEvent* e) {
    if (shell::Principal* p = shell::Principal::Instancia(); p && p->BarraM())
        p->BarraM()->Delete(shell::Principal::IdVentana(this));
    QWidget::closeEvent(e);
}

}  // namespace telvar::tools
