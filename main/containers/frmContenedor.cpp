/*
 * Shows containers in a tree on the left and the documents of a clicked group in a list on the
 * right. Buscar reads the matching containers and builds the tree; a click goes through NodoClick,
 * which makes the container current in conte_, picks a query with ConsultaGrupo and hands the
 * recordset to Recordset_a_ListView. Toolbar captions lead through BarraClick to printing or to
 * the transfer runs, which work on the container held in conte_, not on the text in the search
 * box. The session connection may be null, so the methods that query it test it first.
 */
#include "frmContenedor.h"
#include "FinLinea.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "Principal.h"
#include "Reportes.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "TsrTwips.h"
#include "UnansweredQuestion.h"
#include "VbFormat.h"
#include "cContenedor.h"
#include "cModulo.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace telvar::containers {

namespace {

// Item data role that holds a node's key. NodoClick compares it with "Root" to ignore the top
// node; the group nodes are recognised by their text, not by this key.
constexpr int kLlave = Qt::UserRole;

// Positions in this window are written in twips. Twips and Px turn them into pixels, and Tw goes
// the other way so that resizeEvent can calculate in the same unit.
QRect Twips(int x, int y, int w, int h) { return TsrTwips::toPixels(x, y, w, h); }
int Px(int twips) { return TsrTwips::toPixels(twips); }
int Tw(int pixels) { return TsrTwips::toTwips(pixels); }

// The pictures of the tree, by their place in the image list.
QIcon Imagen(const QWidget* w, int indice) {
    switch (indice) {
    case 1: return w->style()->standardIcon(QStyle::SP_DirHomeIcon);
    case 2: return w->style()->standardIcon(QStyle::SP_ArrowRight);
    case 4: return w->style()->standardIcon(QStyle::SP_DriveHDIcon);
    case 5: return w->style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 7: return w->style()->standardIcon(QStyle::SP_DialogApplyButton);
    default: return w->style()->standardIcon(QStyle::SP_FileIcon);
    }
}

QString Sql(std::initializer_list<const char*> lineas) {
    QString s;
    for (const char* l : lineas) s += (s.isEmpty() ? QString() : kCrLf) + QString::fromUtf8(l);
    return s;
}

// The group lists of a container; the number goes in as one literal.
QString ConsultaGrupo(const QString& grupo, const QString& conte) {
    // grupo must arrive in upper case, as NodoClick passes it: the comparisons are exact, and a
    // name that passes neither test gets the last query. GROUP BY folds the item lines of a
    // document into one row, with their quantities added up as Bultos.
    const QString c = ado::sqlLiteral(conte);
    if (grupo == QStringLiteral("GUIASENV"))
        return Sql({"SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, c.Codigo Marca, c.Nombre, p.Nombre Proveedor, SUM(Cant) Bultos, IdDocSal",
                    "FROM ((documentossalida d JOIN itemssalidas i ON d.IdDocSal = i.DocRelacionado)",
                    "LEFT JOIN terceros c ON c.IdTercero = d.CodTercero)", "LEFT JOIN terceros p ON d.Tercero2 = p.IdTercero",
                    "WHERE d.TipoDocumento = 'SB' AND d.Contenedor = "}) +
               c + Sql({"", "GROUP BY DocRelacionado", "ORDER BY c.Codigo, p.Nombre, d.Orden"});
    if (grupo == QStringLiteral("TRASLADOS"))
        return Sql({"SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, c.Codigo Marca, c.Nombre, p.Nombre Proveedor, SUM(Cant) Bultos, IdDocEnt",
                    "FROM ((documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado)",
                    "LEFT JOIN terceros c ON c.IdTercero = d.CodTercero)", "LEFT JOIN terceros p ON d.Tercero2 = p.IdTercero",
                    "WHERE d.TipoDocumento = 'TR' AND d.Contenedor = "}) +
               c + Sql({"", "GROUP BY DocRelacionado", "ORDER BY c.Codigo, p.Nombre, d.Orden"});
    // This query starts from the same 'TR' documents as TRASLADOS and adds their accounting entry.
    // Since r.Cuenta is tested in WHERE, a document without a ledger line on an account starting
    // with 13050 drops out in spite of the LEFT JOINs. Moving the test into the ON clause would
    // bring those documents back with a null Valor.
    return Sql({"SELECT t.TipoComprobante, t.NumeroComp, t.Fecha, c.Codigo Marca, c.Nombre, SUM(Cant) Bultos, ROUND(SUM(r.Debito), 0) Valor, "
                "d.Transaccion, IdDocEnt",
                "FROM (((documentosentrada d JOIN itemsentradas i ON d.IdDocEnt = i.DocRelacionado)",
                "LEFT JOIN terceros c ON c.IdTercero = d.CodTercero)",
                "LEFT JOIN transacciones t ON d.Transaccion = t.IdTransaccion)",
                "LEFT JOIN diario r ON t.IdTransaccion = r.CodTransaccion",
                "WHERE d.TipoDocumento = 'TR' AND r.Cuenta LIKE '13050%' AND d.Contenedor = "}) +
           c + Sql({"", "GROUP BY DocRelacionado, CodTransaccion", "ORDER BY c.Codigo, d.Orden"});
}

}  // namespace

// Sizes 5, 30 and 60 become weights 10, 30 and 60 with sum 100, so the shares are 0.1, 0.3 and
// 0.6. The result keeps the order of the fields.
QList<double> ProporcionesColumnas(const QList<long long>& tamanos) {
    QList<double> pesos;
    double suma = 0;
    for (long long t : tamanos) {
        pesos << double(t > 9 ? t : 10);
        suma += pesos.last();
    }
    // Each weight is at least 10, so the sum cannot be zero when there is something to divide. An
    // empty list skips both loops and comes back empty.
    for (double& p : pesos) p /= suma;
    return pesos;
}

// The field descriptions are read first, then the rows are built as loose items and added to the
// list in one call. Database errors end in a message box with the recordset released, so the
// caller need not handle them.
void Recordset_a_ListView(ado::RecordsetPtr& rs, QTreeWidget* lista, const QString& sValue, const QColor& lColor) {
    try {
        // The old rows and columns go before the recordset is looked at, so a null, closed or
        // empty one leaves a blank list instead of the previous group's rows.
        lista->clear();
        lista->setColumnCount(0);
        lista->setHeaderLabels({});
        // BOF and EOF both true means there are no rows. The test keeps MoveFirst from running on
        // an empty recordset.
        if (rs && rs->State() != 0 && !(rs->isBOF() && rs->isEOF())) {
            const auto& campos = rs->Fields();
            const int n = campos.Count();
            QList<long long> tamanos;
            QList<int> tipos;
            QStringList nombres;
            for (int i = 0; i < n; ++i) {
                tamanos << campos.Item(i).DefinedSize();
                tipos << campos.Item(i).Type();
                nombres << campos.Item(i).Name();
            }
            const QList<double> partes = ProporcionesColumnas(tamanos);
            lista->setColumnCount(n);
            lista->setHeaderLabels(nombres);
            for (int i = 0; i < n; ++i) lista->setColumnWidth(i, int(lista->width() * partes[i]));
            const QString buscado = sValue.trimmed().toLower();
            // Reads a field of the row the recordset is on now, so it must be called before
            // MoveNext. A null truth value counts as "NO", and a number other than zero, such as
            // -1 or 1, gives "YES"; nulls of other types become an empty text.
            auto texto = [&](int i) -> QString {
                const Variant v = rs->Fields().Item(i).Value();
                if (tipos[i] == ado::adBoolean) return v.isNull() || v.cDbl() == 0 ? QStringLiteral("NO") : QStringLiteral("YES");
                return v.isNull() ? QString() : VbFormat::columnNumber(v);   // amounts grouped, codes as they are
            };
            QList<QTreeWidgetItem*> filas;
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                auto* item = new QTreeWidgetItem;
                item->setText(0, texto(0));
                bool resaltar = false;
                // The comparison starts at the second field, so a first field equal to sValue does
                // not colour the row. Null fields give an empty text and are left out, otherwise
                // an empty sValue would match them.
                for (int i = 1; i < n; ++i) {
                    const QString t = texto(i);
                    item->setText(i, t);
                    if (!t.isEmpty() && t.trimmed().toLower() == buscado) resaltar = true;
                }
                if (resaltar)
                    for (int i = 0; i < n; ++i) item->setForeground(i, lColor);
                filas << item;
            }
            lista->addTopLevelItems(filas);
            // The items hold text, so the first column is compared as text and "10" comes before
            // "9". This runs once after loading, since the list has automatic sorting turned off.
            lista->sortItems(0, Qt::AscendingOrder);
        }
        rs.reset();
    } catch (const UnansweredQuestion&) {
        // Passed on to the caller before the std::exception handler below can turn it into a
        // message box. On this path rs keeps its reference.
        throw;
    } catch (const VbError& e) {
        rs.reset();
        Ask::msgBox(QString::number(e.number()) + QStringLiteral(" ") + e.description(), vbCritical);
        return;
    } catch (const std::exception& e) {
        rs.reset();
        // A plain C++ exception carries no error number, so 0 stands in its place to keep the
        // number-then-text form of the message above.
        Ask::msgBox(QStringLiteral("0 ") + QString::fromUtf8(e.what()), vbCritical);
        return;
    }
    // The widths that fit the contents replace the proportional ones set before the rows were
    // read. The error handlers return earlier and do not get here.
    for (int i = 0; i < lista->columnCount(); ++i) lista->resizeColumnToContents(i);
}

void frmContenedor::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmContenedor"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmContenedor>(); });
}

// conte_ exists before the controls whose events use it. crearControles must come before resize,
// because resizeEvent uses the panels, tree, toolbar and list without testing them for null.
frmContenedor::frmContenedor(QWidget* parent) : QWidget(parent), conte_(std::make_unique<cContenedor>()) {
    setObjectName(QStringLiteral("frmContenedor"));
    setWindowTitle(QStringLiteral("Contenedor"));
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setProperty("UnaInstancia", true);
    conte_->ED = Sesion().fmED;
    crearControles();
    resize(Px(11835), Px(7125));
}

// Defined here and not in the header because cContenedor is only declared there, and unique_ptr
// needs the complete type to delete it.
frmContenedor::~frmContenedor() = default;

// The controls belong to their Qt parents, so the raw pointers are never deleted by hand. Much of
// the geometry given here is only a start, which resizeEvent replaces. The tree, toolbar and list
// must exist before the closing lines, which already fill the tree.
void frmContenedor::crearControles() {
    panelIzq_ = new QWidget(this);
    panelIzq_->setGeometry(Twips(240, 360, 4095, 7095));
    label1_ = new QLabel(QStringLiteral("Contenedor"), panelIzq_);
    label1_->setGeometry(Twips(120, 240, 3495, 375));
    txtConte_ = new QLineEdit(panelIzq_);
    txtConte_->setObjectName(QStringLiteral("txtConte"));
    txtConte_->setGeometry(Twips(120, 600, 3255, 520));
    txtConte_->setAlignment(Qt::AlignCenter);
    txtConte_->setFont(QFont(QStringLiteral("Times New Roman"), 18));
    QPalette pal = txtConte_->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    txtConte_->setPalette(pal);
    // Typed letters go in upper case; Enter searches.
    connect(txtConte_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited reports typing and not setText, so the call below does not start this handler
        // again. setText moves the cursor to the end; putting it back lets the user go on typing
        // in the middle of a number.
        const QString mayus = t.toUpper();
        if (mayus == t) return;
        const int pos = txtConte_->cursorPosition();
        txtConte_->setText(mayus);
        txtConte_->setCursorPosition(pos);
    });
    connect(txtConte_, &QLineEdit::returnPressed, this, [this] { StepRunner::guardEvent(QStringLiteral("txtConte"), [this] { Buscar(); }); });
    cmdBuscar_ = new QToolButton(panelIzq_);
    cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar_->setGeometry(Twips(3480, 600, 495, 520));
    cmdBuscar_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(cmdBuscar_, &QToolButton::clicked, this, [this] { StepRunner::guardEvent(QStringLiteral("cmdBuscar"), [this] { Buscar(); }); });

    tv_ = new QTreeWidget(panelIzq_);
    tv_->setObjectName(QStringLiteral("tv"));
    tv_->setGeometry(Twips(0, 1920, 4050, 3450));
    tv_->setHeaderHidden(true);
    connect(tv_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        StepRunner::guardEvent(QStringLiteral("tv"), [this, i] { NodoClick(i); });
    });

    panelCen_ = new QWidget(this);
    panelCen_->setGeometry(Twips(4680, 360, 7095, 5415));
    barraM_ = new shell::cModulo(panelCen_);
    barraM_->setObjectName(QStringLiteral("BarraM"));
    barraM_->setGeometry(Twips(0, 360, 7095, 615));
    barraM_->Descargar();
    barraM_->setTipo(QStringLiteral("BARRACT"));
    barraM_->setTitulo(QStringLiteral("SALIDA #: "));
    barraM_->ActivarTAB(2);
    for (const char* c : {"Imprimir", "Exportar", "Trasladar", "Generar", "Revisar"})
        barraM_->Add(QString::fromLatin1(c), QString(), QString::fromLatin1(c));
    barraM_->Mostrar();
    connect(barraM_, &shell::cModulo::Click, this, [this](int, const shell::cOpcion& o) {
        // The caption is copied into the inner lambda, so the handler does not depend on the
        // option object the signal refers to.
        const QString caption = o.Caption;
        StepRunner::guardEvent(QStringLiteral("BarraM"), [this, caption] { BarraClick(caption); });
    });

    lista_ = new QTreeWidget(panelCen_);
    lista_->setObjectName(QStringLiteral("Lista"));
    lista_->setGeometry(Twips(120, 2160, 3975, 3255));
    lista_->setRootIsDecorated(false);
    lista_->setSortingEnabled(false);
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("Lista"), [this] { ListaDobleClick(); });
    });

    // The window opens on the containers there are, as a search with an empty box lists them.
    if (Sesion().fmED) Buscar();
    else AgregarNodo(nullptr, QStringLiteral("Root"), QStringLiteral("Contenedores"), 1);
}

// A null padre makes a top-level node of tv_; either way the tree owns the new item. The editable
// flag only permits renaming, and whether a click opens the editor depends on the triggers that
// Buscar sets.
QTreeWidgetItem* frmContenedor::AgregarNodo(QTreeWidgetItem* padre, const QString& llave, const QString& texto, int imagen) {
    auto* n = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(tv_);
    n->setText(0, texto);
    n->setData(0, kLlave, llave);
    n->setIcon(0, Imagen(this, imagen));
    n->setFlags(n->flags() | Qt::ItemIsEditable);
    return n;
}

void frmContenedor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    tv_->setVisible(true);
    int barra = 0;
    if (shell::Principal* p = shell::Principal::Instancia(); p && p->statusBar()) barra = Tw(p->statusBar()->height());
    // The usable height in twips: a window of 7125 with a status bar of 300 leaves 7125 - 300 -
    // 120 = 6705, and the tree then gets 6705 - 1200 - 60 = 5445. Without a main window or status
    // bar, barra stays 0.
    const int alto = Tw(height()) - barra - 120;
    panelIzq_->setGeometry(0, 0, panelIzq_->width(), Px(alto));
    panelCen_->setGeometry(panelIzq_->width(), 0, width() - panelIzq_->width() - Px(60), Px(alto));
    // In a very low window the panels are still sized but the controls inside keep their last
    // geometry, which avoids tiny or negative heights for the tree and list.
    if (alto < 2000) return;
    tv_->setGeometry(Twips(60, 1260, 4000, alto - 1200 - 60));
    barraM_->setGeometry(Px(60), Px(60), panelCen_->width(), Px(1200));
    lista_->setGeometry(Px(60), barraM_->height() + Px(60), panelCen_->width() - Px(120),
                        panelCen_->height() - barraM_->height() - Px(60));
}

// Rebuilds the tree from nothing. The root node is added before the connection is tested, so the
// tree has its root even when no query can run.
void frmContenedor::Buscar() {
    tv_->clear();
    tv_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    QTreeWidgetItem* raiz = AgregarNodo(nullptr, QStringLiteral("Root"), QStringLiteral("Contenedores"), 1);
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    // The text is used as a prefix: "12" becomes LIKE '12%' and finds 12, 120 and 1234, while an
    // empty box gives '%' and lists the containers without a filter.
    const QString sql = QStringLiteral("SELECT Salida, Fecha, Tamano FROM contenedores WHERE Salida LIKE ") +
                        ado::sqlLiteral(txtConte_->text().trimmed() + QStringLiteral("%"));
    auto rs = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // One second attempt, made only for error 100 and only if the connection could be reopened.
    // Other errors go straight to the message.
    if (!rs && ed->LastErrorNumber() == 100 && ed->ReAbrirCN()) rs = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error abriendo el DataSet Contenedores"), vbOKOnly);
        return;
    }
    if (rs->isEOF()) return;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString salida = rs->Fields()[QStringLiteral("Salida")].Value().toText();
        // Container 125 gets the key K1-125 and its groups K1-125-1 to K1-125-4. The captions
        // matter more than the keys: NodoClick compares them in upper case, so changing one here
        // needs the same change there and in ConsultaGrupo.
        const QString llave = QStringLiteral("K1-") + salida;
        QTreeWidgetItem* c = AgregarNodo(raiz, llave, salida, 4);
        AgregarNodo(c, llave + QStringLiteral("-1"), QStringLiteral("GiuasRec"), 5);
        AgregarNodo(c, llave + QStringLiteral("-2"), QStringLiteral("GuiasEnv"), 5);
        AgregarNodo(c, llave + QStringLiteral("-3"), QStringLiteral("Traslados"), 2);
        AgregarNodo(c, llave + QStringLiteral("-4"), QStringLiteral("Cuentas de Cobro"), 7);
    }
    raiz->setExpanded(true);
}

// A click on a container only makes it current; a click on one of the handled groups also lists
// its documents. The level is told from the parent's text, which is "Contenedores" for a container
// and the container number for a group.
void frmContenedor::NodoClick(QTreeWidgetItem* nodo) {
    if (!nodo || nodo->data(0, kLlave).toString() == QStringLiteral("Root") || !nodo->parent()) return;
    const QString padre = nodo->parent()->text(0);
    const bool esContenedor = padre.toUpper() == QStringLiteral("CONTENEDORES");
    // Clicking "Traslados" under 125 while another container is current switches to 125 first, so
    // the title, conte_ and the list do not mix two containers. If 125 is already current, the
    // switch is skipped.
    if (esContenedor || padre != conte_->IdConte()) {
        conte_->ED = Sesion().fmED;
        const QString id = esContenedor ? nodo->text(0) : padre;
        conte_->setIdConte(id);
        txtConte_->setText(id);
        barraM_->setTitulo(QStringLiteral("SALIDA: ") + id);
        lista_->clear();
    }
    const QString grupo = nodo->text(0).toUpper();
    // A container node ends here too, since its text is a number and not a group name.
    if (grupo != QStringLiteral("GUIASENV") && grupo != QStringLiteral("TRASLADOS") && grupo != QStringLiteral("CUENTAS DE COBRO"))
        return;
    txtConte_->setText(padre);
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    auto rs = ed->OpenRS(ConsultaGrupo(grupo, padre.trimmed()), ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        lista_->clear();
        lista_->setColumnCount(0);
        Ask::msgBox(QString::number(ed->LastErrorNumber()) + QStringLiteral(" ") + ed->LastErrorDesc(), vbCritical);
        return;
    }
    // Rows with a field equal to this fixed text are shown in blue. rs is released inside the call
    // and must not be used afterwards.
    Recordset_a_ListView(rs, lista_, QStringLiteral("Representante de ventas"), QColor(0, 0, 255));
}

// Replaces the search result with a root and one node that carries the first column of the chosen
// row. The list itself is left alone, and a new Buscar brings the containers back.
void frmContenedor::ListaDobleClick() {
    QTreeWidgetItem* sel = lista_->currentItem();
    if (!sel) return;
    const QString texto = sel->text(0);
    tv_->clear();
    QTreeWidgetItem* raiz = AgregarNodo(nullptr, QStringLiteral("Root"), QStringLiteral("Contenedores"), 2);
    AgregarNodo(raiz, QStringLiteral("root"), texto, 5);
}

// Captions are compared in upper case, so they must match the ones added to the toolbar in
// crearControles. Both transfer captions use the same routine and differ only in the code they
// pass.
void frmContenedor::BarraClick(const QString& caption) {
    const QString c = caption.toUpper();
    if (c == QStringLiteral("IMPRIMIR")) Imprimir();
    else if (c == QStringLiteral("TRASLADAR")) Trasladar(QStringLiteral("TR"));
    else if (c == QStringLiteral("GENERAR")) Trasladar(QStringLiteral("CO"));
}

void frmContenedor::Imprimir() {
    // The window may have been built before the session had a connection, so it is picked up here
    // if it has appeared since.
    if (!conte_->ED) conte_->ED = Sesion().fmED;
    if (!conte_->ED) return;
    auto rs = conte_->ED->OpenRS(QStringLiteral("SELECT * FROM contenedores WHERE SALIDA = ") + ado::sqlLiteral(conte_->IdConte()),
                                 ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return;
    long destino = 1;
    QString nombre, carpeta;
    std::uint8_t tipo = 0;
    bool excel = false, enumerar = false;
    // The report group name ends in the company type, for example 07Contenedores1 for type 1. The
    // choices come back through the arguments, and a false result ends the printing without a
    // message.
    if (!reports::Reportes::SeleccionarReporte(destino, QStringLiteral("07Contenedores") + QString::number(Sesion().numTipoEmpresa),
                                               nombre, tipo, carpeta, objectName(), excel, enumerar))
        return;
    // Lets waiting events, such as repaints after the selection, run before the report takes over
    // the thread.
    QApplication::processEvents();
    reports::TsrImpresora impresora;
    impresora.CNN = conte_->ED;
    impresora.GenRpt(nombre, rs, destino, carpeta, excel);
}

// The log is started before the transfer and finished after it, so the order of these calls must
// stay. The locals receive what the run hands back and are dropped here.
void frmContenedor::Trasladar(const QString& tipo) {
    conte_->IniciarLog();
    QString td = tipo;
    bool cancelar = false;
    ado::RecordsetPtr huerfanos;
    conte_->Trasladar(td, cancelar, huerfanos);
    conte_->FinalizarLog(true);
}

}  // namespace telvar::containers
