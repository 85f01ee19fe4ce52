/*
 * Shows the form and report definitions of a support database in a list and a tree, and lets the
 * user download, upload and delete them. Reading goes through ed_, which must be set before the
 * window is first shown; writing goes through a second connection that ConexionMantenimiento opens
 * on demand. A double click saves a definition to a file and opens it, dropped files are stored,
 * and an entry dropped on the bin is deleted after authorization. OrigenDrag links the two ends of
 * a drag: the source sets it, the drop handler reads it and the end of the drag clears it.
 */
#include "frmSoporte.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <functional>

#include "Ask.h"
#include "Cifrar.h"
#include "ClassFactory.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "InicioSesion.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "TsrParametros.h"
#include "TsrSistemaArchivos.h"
#include "TsrTwips.h"
#include "VbDate.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VersionApp.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

constexpr int kClave = Qt::UserRole;       // the node's or item's key
constexpr int kTag = Qt::UserRole + 1;     // "RPT" on a report node
constexpr int kIcono = Qt::UserRole + 2;   // the picture number of the tree's image list

QString Soporte() { return shell::AjustesLogin::DeInstalacion().soporte; }

// Drops carry local files (desktop files as URLs) or the text of a drag from the window.
void LeerSoltado(const QMimeData* m, QStringList& archivos, QString& texto) {
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) archivos << u.toLocalFile();
    texto = m->text();
}

// A list or tree that tells the window where a drag starts and what is dropped on it.
class ArbolArrastre : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // The window fills these hooks in for the controls that take part in dragging. A control may
    // leave them empty, because each is tested before it is called.
    std::function<void()> alIniciar, alTerminar;
    std::function<void(const QStringList&, const QString&)> alSoltar;

protected:
    // Replaces the base method, which may remove the dragged rows after a move. Here a row
    // disappears only when the window takes it out itself, after the database has accepted the
    // deletion.
    void startDrag(Qt::DropActions) override {
        if (alIniciar) alIniciar();
        auto* datos = new QMimeData;
        // The first column travels as text: the code in the forms list, but the title in the
        // report tree.
        if (QTreeWidgetItem* it = currentItem()) datos->setText(it->text(0));
        auto* d = new QDrag(this);
        d->setMimeData(datos);
        // exec returns when the drag is over, so a drop inside this window has already run its
        // handler, with OrigenDrag still set, when alTerminar is called.
        d->exec(Qt::CopyAction | Qt::MoveAction);
        // A drag that ended anywhere leaves no origin behind for a later drop of files.
        if (alTerminar) alTerminar();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    // The base class decides by the item under the pointer. Accepting everywhere lets files be
    // dropped on the empty part of a list too.
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        QStringList archivos;
        QString texto;
        LeerSoltado(e->mimeData(), archivos, texto);
        e->acceptProposedAction();
        if (alSoltar) alSoltar(archivos, texto);
    }
};

// A QLabel starts no drag of its own, so this one remembers where the left button went down and
// starts a drag once the pointer has moved far enough.
class Papelera : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> alIniciar, alTerminar;
    std::function<void(const QString&)> alSoltar;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) inicio_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The Manhattan length adds both axes. With a start distance of 10, a move of 6 across and
        // 5 down gives 11 and starts the drag, while 4 and 5 give 9 and do not.
        if (!(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - inicio_).manhattanLength() < QApplication::startDragDistance())
            return;
        if (alIniciar) alIniciar();
        auto* d = new QDrag(this);
        // The bin carries no data; a target can recognise it only by OrigenDrag.
        d->setMimeData(new QMimeData);
        d->exec(Qt::MoveAction);
        if (alTerminar) alTerminar();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        QStringList archivos;
        QString texto;
        LeerSoltado(e->mimeData(), archivos, texto);
        e->acceptProposedAction();
        if (alSoltar) alSoltar(texto);
    }

private:
    QPoint inicio_;
};

// Number 1 is used for the root, 2 for modules, and 6 and 7 for menu items and reports. Any number
// without a case, such as the 3 of a first tab, gets the open folder.
QIcon IconoArbol(int numero) {
    const QStyle* s = QApplication::style();
    switch (numero) {
    case 1: return s->standardIcon(QStyle::SP_ComputerIcon);
    case 2: return s->standardIcon(QStyle::SP_DirIcon);
    case 6: return s->standardIcon(QStyle::SP_FileIcon);
    case 7: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return s->standardIcon(QStyle::SP_DirOpenIcon);
    }
}

// A code or report ID names a file of its own inside the download folder, nothing else.
bool NombreArchivoValido(const QString& nombre) {
    // Codes and IDs become part of a path, so a name that could lead to another folder is refused.
    // Uploads apply the same test as downloads, so a name stored from here can also be downloaded
    // again.
    return !nombre.trimmed().isEmpty() && !nombre.contains(u'/') && !nombre.contains(u'\\') &&
           !nombre.contains(QStringLiteral(".."));
}

// The value for the Fecha column of an upload; it is computed in the program and not by the
// database server.
QString Hoy() { return GeneralPRG::FechaSQL(VbDate::today()); }

}  // namespace

frmSoporte::frmSoporte(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSoporte"));
    setWindowTitle(QStringLiteral("Forms"));
    resize(TsrTwips::toPixels(11000), TsrTwips::toPixels(7500));

    auto* marco = new QWidget(this);
    marco->setObjectName(QStringLiteral("marcoSstAct"));
    SstAct = new QTabBar(marco);
    SstAct->setObjectName(QStringLiteral("SstAct"));
    for (const char* t : {"Formularios", "Reportes", "Vistas", "Archivo de Recursos"}) SstAct->addTab(QString::fromLatin1(t));

    auto lista = [marco](const char* nombre, const QStringList& columnas) {
        auto* l = new ArbolArrastre(marco);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setColumnCount(int(columnas.size()));
        l->setHeaderLabels(columnas);
        l->setRootIsDecorated(false);
        return l;
    };
    auto* forms = lista("LstForms", {"Codigo", "Titulo", "Fecha", "Nota"});
    LstForms = forms;
    LstReportes = lista("LstReportes", {"Cod", "Titulo"});
    ListVistas = lista("ListVistas", {"Cod", "Titulo"});
    auto* arbol = new ArbolArrastre(marco);
    arbol->setObjectName(QStringLiteral("tv"));
    arbol->setHeaderHidden(true);
    tv = arbol;
    // Only the forms list and the report tree drag and accept drops. An item view receives its
    // drag events through its viewport, so the viewport has to accept drops as well.
    for (ArbolArrastre* a : {forms, arbol}) {
        a->setDragEnabled(true);
        a->setAcceptDrops(true);
        a->viewport()->setAcceptDrops(true);
        a->setDragDropMode(QAbstractItemView::DragDrop);
        a->alTerminar = [this] { OrigenDrag.clear(); };
    }
    forms->alIniciar = [this] { LstForms_OLEStartDrag(); };
    // The dropped text is ignored because only files can be stored. An entry dragged over from the
    // tree brings no files, so the upload loop has nothing to do.
    forms->alSoltar = [this](const QStringList& a, const QString&) { LstForms_OLEDragDrop(a); };
    arbol->alIniciar = [this] { tv_OLEStartDrag(); };
    arbol->alSoltar = [this](const QStringList& a, const QString&) { tv_OLEDragDrop(a); };
    connect(LstForms, &QTreeWidget::itemDoubleClicked, this, [this] { LstForms_DblClick(); });
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { tv_DblClick(); });

    fraMantenimiento = new QGroupBox(marco);
    fraMantenimiento->setObjectName(QStringLiteral("fraMantenimiento"));
    const char* botones[3] = {"Exportar << forms >> del Archivo de recursos", "Exportar << vistas >> del Archivo de recursos",
                              "Exportar << Carpeta/Item >> del Archivo de recursos"};
    for (int i = 0; i < 3; ++i) {
        cmdExportar[i] = new QPushButton(QString::fromLatin1(botones[i]), fraMantenimiento);
        cmdExportar[i]->setObjectName(QStringLiteral("cmdExportar%1").arg(i));
        // The buttons start at 480, 1080 and 1680 twips; with a height of 450 that leaves 150
        // between them.
        cmdExportar[i]->setGeometry(TsrTwips::toPixels(360, 480 + i * 600, 5400, 450));
        connect(cmdExportar[i], &QPushButton::clicked, this, [this, i] { cmdExportar_Click(i); });
    }

    auto* bin = new Papelera(marco);
    bin->setObjectName(QStringLiteral("picPapelera"));
    bin->setFixedSize(TsrTwips::toPixels(1800), TsrTwips::toPixels(1800));
    bin->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(bin->size() * 3 / 4));
    bin->setAlignment(Qt::AlignCenter);
    bin->setAcceptDrops(true);
    bin->alIniciar = [this] { picPapelera_OLEStartDrag(); };
    bin->alTerminar = [this] { OrigenDrag.clear(); };
    bin->alSoltar = [this](const QString& texto) { picPapelera_OLEDragDrop(texto); };
    picPapelera = bin;

    // Connected only now: adding the first tab already emits currentChanged, and SstAct_Click
    // needs all the pages and the bin to exist.
    connect(SstAct, &QTabBar::currentChanged, this, [this] { SstAct_Click(); });
    // Resizing a hidden window sends no event until it is shown, so the first layout is done by
    // hand. SstAct_Click reads no data here because cargada_ is still false.
    Form_Resize();
    SstAct_Click();
}

frmSoporte::~frmSoporte() = default;

void frmSoporte::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmSoporte"), [] { return std::make_unique<frmSoporte>(); });
}

QObject* frmSoporte::EDObjeto() const { return ed_; }
// An object that is not a TsrADO turns into null, which the other methods treat as having no
// connection.
void frmSoporte::setEDObjeto(QObject* ed) { ed_ = qobject_cast<TsrADO*>(ed); }

QString frmSoporte::TablaForms() const { return shell::VersionApp().TablaForms; }
QString frmSoporte::TablaReportes() const { return shell::VersionApp().TablaReportes; }
QString frmSoporte::TipoEmpresa() const { return QString::number(Sesion().numTipoEmpresa); }

// The opener sets ED after creating the window: it loads when first shown.
void frmSoporte::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The flag is raised before loading, so a load that fails is not repeated when the window is
    // shown again. The connection therefore has to be in place before the first show.
    if (cargada_) return;
    cargada_ = true;
    Form_Load();
}

void frmSoporte::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmSoporte::Form_Resize() {
    QWidget* marco = SstAct->parentWidget();
    // The arithmetic is in twips: a margin of 60 on each side takes 120 off the width and height.
    // Inside the frame the tab bar takes 360 and the lower margin 60, which makes the 420
    // subtracted for the pages.
    const QRect m = TsrTwips::toPixels(60, 60, TsrTwips::toTwips(width()) - 120, TsrTwips::toTwips(height()) - 120);
    marco->setGeometry(m);
    SstAct->setGeometry(0, 0, m.width(), TsrTwips::toPixels(360));
    const QRect dentro = TsrTwips::toPixels(60, 360, TsrTwips::toTwips(m.width()) - 120, TsrTwips::toTwips(m.height()) - 420);
    for (QWidget* w : std::initializer_list<QWidget*>{LstForms, LstReportes, tv, ListVistas, fraMantenimiento})
        w->setGeometry(dentro);
    picPapelera->move(m.width() - picPapelera->width() - TsrTwips::toPixels(360),
                      m.height() - picPapelera->height() - TsrTwips::toPixels(480));
    AlFrente();
}

// The pages share one rectangle, so a page is chosen by raising it and not by hiding the others.
// It has to run after each change of tab or layout.
void frmSoporte::AlFrente() {
    picPapelera->raise();
    switch (SstAct->currentIndex()) {
    case 0: LstForms->raise(); break;
    case 1: tv->raise(); break;
    case 2: ListVistas->raise(); break;
    case 3:
        fraMantenimiento->raise();
        picPapelera->lower();
        break;
    default: break;
    }
}

// A tab change also forgets any drag origin. The test of cargada_ keeps the constructor's call,
// made before a connection can be set, from querying.
void frmSoporte::SstAct_Click() {
    OrigenDrag.clear();
    // The tree is read again from the centre at every visit of its tab.
    if (SstAct->currentIndex() == 1 && cargada_) CargarReportes();
    AlFrente();
}

void frmSoporte::Form_Load() {
    SstAct->setCurrentIndex(0);
    if (!ed_) {
        Ask::msgBox(QStringLiteral("No se ha establecido conexion com ") + Soporte());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ed_->VariablesEntorno();
    // @TipEmp is a MySQL user variable that lives in this one connection, so it must be set
    // through ed_ before the query that reads it.
    ed_->ExecuteSQL(QStringLiteral("SET @TipEmp = ") + TipoEmpresa() + u';');
    // A code longer than five characters ends in its company type. With type 3, F12013 gives TE =
    // 3 and is listed, F12014 is left out, and the five characters of F1201 take TE from @TipEmp,
    // so it is listed for every type. The module is the second and third characters, 12 in these
    // examples.
    const QString f = ado::sqlIdentifier(TablaForms());
    RsForms = ed_->OpenRS(QStringLiteral("SELECT * FROM (SELECT ") + f + QStringLiteral(" .*, MID(CodForm, 2,2) Modulo, "
                                                                                     "IF(LENGTH(CodForm)>5, RIGHT(CodForm,1), @TipEmp) TE FROM ") +
                          f + QStringLiteral(" ) f WHERE TE = @TipEmp  ORDER BY Modulo, CodForm"));
    // Restored before the result is tested, so the message below does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!RsForms) {
        Ask::msgBox(QStringLiteral("No se ha podido conectar a ") + Soporte());
        return;
    }
    GeneralPRG::LlenarLista(LstForms, RsForms, QStringLiteral("CodForm"));
}

// Without a parent the node goes to the top level of tv. The roles stored on column 0 are what
// ObtenerNodo, IdReporte and the drag handlers read back later, so nodes should be created through
// this method.
QTreeWidgetItem* frmSoporte::NuevoNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto, int icono,
                                       const QString& tag) {
    auto* n = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(tv);
    n->setText(0, texto);
    n->setData(0, kClave, clave);
    n->setData(0, kTag, tag);
    n->setData(0, kIcono, icono);
    n->setIcon(0, IconoArbol(icono));
    return n;
}

// Rebuilds the whole tree, so node pointers obtained earlier are invalid afterwards. arbolCargado_
// stays false when the menu cannot be read, which keeps SubirReporte from adding nodes to a tree
// without items.
void frmSoporte::CargarReportes() {
    if (!ed_) return;
    tv->clear();
    arbolCargado_ = false;
    QTreeWidgetItem* raiz = NuevoNodo(nullptr, QStringLiteral("Root"), QStringLiteral("Menu Principal"), 1);
    const QString tipo = TipoEmpresa(), r = ado::sqlIdentifier(TablaReportes());
    ed_->ExecuteSQL(QStringLiteral("SET @TipEmp = '") + tipo + QStringLiteral("';"));
    // With company type 3, a row whose DistinguirTE is set turns NombreRpt Ventas into Ventas3;
    // otherwise the name stays as it is. The left join keeps modules and tabs that have no row in
    // menup, and the test on Tipo lets them through although their usos is then null.
    RsMenu = ed_->OpenRS(
        QStringLiteral("SELECT IdItem, IF(m.Tipo = 'MOD', IdItem, m.CodForm) CodForm, m.Titulo, IF(p.DistinguirTE, "
                       "CONCAT(m.NombreRpt, '") +
        tipo + QStringLiteral("'), m.NombreRpt) NombreRpt, m.Tipo, p.DistinguirTE, p.usos \r\nFROM menu m LEFT JOIN menup p ON "
                              "m.CodForm = p.CodForm WHERE (p.usos LIKE '%") +
        tipo + QStringLiteral("%' OR Tipo IN('MOD', 'TAB') ) ORDER BY IdItem"));
    if (!RsMenu) {
        Ask::msgBox(QStringLiteral("Ocurrio un error abriendo el DataSet ") + TablaReportes() + u' ');
        return;
    }
    arbolCargado_ = true;
    // Rows come numbered so that a module precedes its tabs and a tab its items; a row without
    // its parent hangs from the nearest node there is.
    QTreeWidgetItem *modulo = nullptr, *pestana = nullptr;
    for (RsMenu->MoveFirst(); !RsMenu->isEOF(); RsMenu->MoveNext()) {
        auto campo = [&](const char* c) { return RsMenu->Fields().Item(QString::fromLatin1(c)).Value().toText(); };
        const QString id = campo("IdItem"), tipoFila = campo("Tipo"), titulo = campo("Titulo");
        if (tipoFila == QLatin1String("MOD")) {
            // Keys are the row's IdItem behind a letter: M for modules, T for tabs, F for items.
            // Clearing pestana below keeps the items of a new module from hanging under the last
            // tab of the previous one.
            modulo = NuevoNodo(raiz, QStringLiteral("M") + id, titulo, 2);
            pestana = nullptr;
        } else if (tipoFila == QLatin1String("TAB")) {
            const QString clave = (QStringLiteral("T") + id).trimmed();
            // The picture follows the last digit of the key: T1201 gives 1 + 2 = 3. A key that
            // ends in something other than a digit counts as 0 and gives 2.
            pestana = NuevoNodo(modulo ? modulo : raiz, clave, titulo, clave.right(1).toInt() + 2);
        } else {
            const QString clave = QStringLiteral("F") + id;
            QTreeWidgetItem* item = NuevoNodo(pestana ? pestana : (modulo ? modulo : raiz), clave, titulo,
                                              tipoFila.toUpper() == QLatin1String("RPT") ? 7 : 6);
            // Each menu item has its own query for the reports whose NombreBase is its report
            // name. If it fails, the item stays without children and loading goes on. A report's
            // key is the item's key followed by its ID, the form that IdReporte takes apart.
            ado::RecordsetPtr rs = ed_->OpenRS(QStringLiteral("SELECT * FROM ") + r + QStringLiteral("  WHERE NombreBase = ") +
                                               ado::sqlLiteral(campo("NombreRpt")) + QStringLiteral(" ORDER BY ID"));
            if (!rs) continue;
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
                NuevoNodo(item, clave + rs->Fields().Item(QStringLiteral("ID")).Value().toText().trimmed(),
                          rs->Fields().Item(QStringLiteral("Titulo")).Value().toText(), 7, QStringLiteral("RPT"));
        }
    }
    raiz->setExpanded(true);
}

// Gives the bare name up to the first dot, not the last: C:\tmp\F1201.v2.txt becomes F1201. Either
// kind of slash ends the folder part, and a path without one is taken whole. A name that begins
// with a dot comes out empty, and the callers skip it.
QString frmSoporte::ObtenerNombre(const QString& Ruta) {
    if (Ruta.isEmpty()) return QString();
    QString nombre = Ruta.mid(std::max(Ruta.lastIndexOf(u'\\'), Ruta.lastIndexOf(u'/')) + 1);
    const int punto = nombre.indexOf(u'.');
    return punto >= 0 ? nombre.left(punto) : nombre;
}

// Walks the whole tree from the top, parents before children, and returns the first node with
// exactly this key, or null. The tree keeps ownership of the node.
QTreeWidgetItem* frmSoporte::ObtenerNodo(QTreeWidget* oTv, const QString& ClaveNodo) {
    for (QTreeWidgetItemIterator it(oTv); *it; ++it)
        if ((*it)->data(0, kClave).toString() == ClaveNodo) return *it;
    return nullptr;
}

// Removes the parent's key from the front of the node's own: F1203VENTAS1 under F1203 gives
// VENTAS1. A key that does not start with its parent's is returned whole.
QString frmSoporte::IdReporte(QTreeWidgetItem* nodo) const {
    const QString clave = nodo->data(0, kClave).toString();
    const QString padre = nodo->parent() ? nodo->parent()->data(0, kClave).toString() : QString();
    return clave.startsWith(padre) ? clave.mid(padre.size()) : clave;
}

// The subfolder is the module: mid counts from 0, so F1201 gives 12, the same characters
// MID(CodForm, 2, 2) yields in SQL, where counting starts at 1. A refused code gives an empty
// path, which Descargar takes as nothing to do.
QString frmSoporte::ArchivoForm(const QString& codigo) {
    if (!NombreArchivoValido(codigo)) return QString();
    return ProgramFolder::filePath(QStringLiteral("\\FormsBD\\") + codigo.mid(1, 2) + u'\\' + codigo + QStringLiteral(".txt"));
}

QString frmSoporte::ArchivoReporte(const QString& id) {
    if (!NombreArchivoValido(id)) return QString();
    return ProgramFolder::filePath(QStringLiteral("\\ReportesBD\\") + id + QStringLiteral(".ini"));
}

namespace {

// Writes a definition column into its file and opens it; nothing when the name may not be used.
void Descargar(ado::Recordset& rs, const QString& columna, const QString& archivo) {
    if (archivo.isEmpty()) return;
    const QFileInfo f(archivo);
    // BlobToFile takes folder and name apart, hence the slash added to the path. An empty result
    // means there is no file to open.
    const QString escrito = TsrAdoBL::BlobToFile(rs, columna, f.absolutePath() + u'/', f.fileName());
    if (!escrito.isEmpty()) Cifrar::AbrirArchivo(escrito);
}

}  // namespace

void frmSoporte::LstForms_DblClick() {
    QTreeWidgetItem* item = LstForms->currentItem();
    if (!ed_ || !RsForms || !item) return;
    const QString clave = item->data(0, kClave).toString();
    // Requeried so that the file gets the definition as it is now and not as it was when the list
    // was filled. A form deleted in the meantime is not found, and nothing is opened.
    RsForms->Requery();
    if (RsForms->RecordCount() < 1) return;
    for (RsForms->MoveFirst(); !RsForms->isEOF(); RsForms->MoveNext())
        if (RsForms->Fields().Item(QStringLiteral("CodForm")).Value().toText() == clave) {
            Descargar(*RsForms, QStringLiteral("form"), ArchivoForm(clave));
            return;
        }
}

void frmSoporte::tv_DblClick() {
    QTreeWidgetItem* nodo = tv->currentItem();
    // The tag tells a report from the menu item above it; the picture cannot, since number 7 is
    // used for both.
    if (!ed_ || !nodo || nodo->data(0, kTag).toString() != QLatin1String("RPT")) return;
    const QString id = IdReporte(nodo);
    ado::RecordsetPtr rs = ed_->OpenRS(QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(TablaReportes()) +
                                       QStringLiteral(" WHERE ID = ") + ado::sqlLiteral(id));
    if (!rs || rs->RecordCount() < 1) return;
    Descargar(*rs, QStringLiteral("rpt"), ArchivoReporte(id));
}

void frmSoporte::LstForms_OLEStartDrag() { OrigenDrag = QStringLiteral("LSTFORMS"); }

void frmSoporte::tv_OLEStartDrag() {
    QTreeWidgetItem* nodo = tv->currentItem();
    // Dragging a node that is not a report leaves the origin empty, so the bin ignores the drop.
    OrigenDrag = nodo && nodo->data(0, kTag).toString() == QLatin1String("RPT") ? QStringLiteral("TVRPTS") : QString();
}

void frmSoporte::picPapelera_OLEStartDrag() { OrigenDrag = QStringLiteral("PAPELERA"); }

// Returns the connection used for writing, or null if the user cancels or it cannot be opened. The
// window owns it and keeps it once it has opened, so the account is asked for once; after a
// failure the next write asks again. Callers must test for null and must not delete it.
TsrADO* frmSoporte::ConexionMantenimiento() {
    if (mantenimiento_) return mantenimiento_.get();
    if (!ed_) return nullptr;
    // The guest only reads the centre: root signs the writes with the maintenance account.
    TsrParametros p;
    // The values are read below by position, counting from 1, so the account has to be added
    // before the password.
    p.Add(QStringLiteral("Cuenta de mantenimiento"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("Contraseña"), QStringLiteral("TEXTO"), QStringLiteral("PASSWORD"));
    if (!DialogoParametros(p)) return nullptr;
    auto cuenta = std::make_unique<TsrADO>();
    ado::ConnectionPtr cn;
    bool ok = false;
    try {
        // Server, database and port are those of the reading connection, so writes reach the same
        // tables the window shows. An empty port becomes 3306, the usual one for MySQL.
        ok = cuenta->AbrirCN(cn, dbaccess::MYSQL50, ed_->DireccionIP(), ed_->BaseDatosActiva(), p.Item(1).Valor().toText(),
                             p.Item(2).Valor().toText(), ed_->Puerto().isEmpty() ? QStringLiteral("3306") : ed_->Puerto());
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Ask::msgBox(QStringLiteral("No se pudo establecer la conexion de mantenimiento con ") + Soporte());
        return nullptr;
    }
    // Stored only after a successful open, so a failed attempt is never handed out by the first
    // line of this method.
    mantenimiento_ = std::move(cuenta);
    return mantenimiento_.get();
}

// Both drop handlers ask here first and store nothing on false. propio is the origin the calling
// control sets for its own drags. Files from the desktop arrive with an empty origin and pass.
bool frmSoporte::SubirSoltados(const QString& propio) {
    if (!ed_) return false;
    // A control dropped on itself, or the bin dropped anywhere, stores nothing.
    if (OrigenDrag == propio) {
        OrigenDrag.clear();
        return false;
    }
    if (OrigenDrag == QLatin1String("PAPELERA")) {
        Ask::msgBox(QStringLiteral("La opcion de Deshacer Eleminar esta en desarrolo"));
        return false;
    }
    return true;
}

QString frmSoporte::SentenciaDefinicion(const QString& tabla, bool existe, const QList<QPair<QString, QString>>& valores) {
    // The first pair is the key; every value goes as a literal, so the text is stored as it is.
    const QString t = ado::sqlIdentifier(tabla);
    QStringList columnas, literales, asignaciones;
    // With the pairs ID = A1 and Titulo = Ventas, an existing row gives UPDATE t SET ID = 'A1',
    // Titulo = 'Ventas' WHERE ID = 'A1', and a new one gives INSERT INTO t (ID, Titulo) VALUES
    // ('A1', 'Ventas'). Column names go in unquoted, so they must be fixed names from the code,
    // and the list must not be empty.
    for (const auto& [columna, valor] : valores) {
        columnas << columna;
        literales << ado::sqlLiteral(valor);
        asignaciones << columna + QStringLiteral(" = ") + ado::sqlLiteral(valor);
    }
    if (existe)
        return QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + asignaciones.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE ") + asignaciones.first();
    return QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + literales.join(QStringLiteral(", ")) + u')';
}

// Each file is stored by itself: one with an unusable name is skipped, while a missing title or
// note, no connection or a failed write ends the batch. Files stored before that point stay
// stored.
void frmSoporte::LstForms_OLEDragDrop(const QStringList& archivos) {
    if (!SubirSoltados(QStringLiteral("LSTFORMS"))) return;
    for (const QString& archivo : archivos) {
        const QString codigo = ObtenerNombre(archivo);
        if (!NombreArchivoValido(codigo)) continue;
        bool existe = false;
        if (RsForms) {
            // Read again for each file, so a form stored earlier in the same batch, or by someone
            // else, is seen as existing and gets updated.
            RsForms->Requery();
            for (RsForms->MoveFirst(); !existe && !RsForms->isEOF(); RsForms->MoveNext())
                existe = RsForms->Fields().Item(QStringLiteral("CodForm")).Value().toText() == codigo;
        }
        const QString texto = TsrSistemaArchivos::LeerTextoCompleto(archivo);
        // Title and note come from the GENERAL section of the file itself, while the code comes
        // from the file name. The whole text goes into the form column.
        const TsrDividirSeccion general(TsrCadenas::MidSeccion(texto, QStringLiteral("GENERAL")));
        const QString titulo = general.ValorClave(QStringLiteral("Titulo"), QString());
        const QString nota = general.ValorClave(QStringLiteral("Nota"), QString());
        if (titulo.isEmpty() || nota.isEmpty()) {
            Ask::msgBox(QStringLiteral("Es necesario definir las Variables Titulo y Nota en la Seccion General"));
            return;
        }
        TsrADO* escritura = ConexionMantenimiento();
        if (!escritura) return;
        const QString sql = SentenciaDefinicion(TablaForms(), existe,
                                                {{QStringLiteral("CodForm"), codigo},
                                                 {QStringLiteral("Titulo"), titulo},
                                                 {QStringLiteral("Fecha"), Hoy()},
                                                 {QStringLiteral("Nota"), nota},
                                                 {QStringLiteral("form"), texto}});
        QString sentencia = sql;
        if (!escritura->ExecuteSQL(sentencia)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error inesperado el regsitro no se guardó"));
            return;
        }
        // The list is brought up to date without reading it again: an existing row is reused, and
        // a new code is appended at the end, outside the module order of the query.
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < LstForms->topLevelItemCount() && !item; ++i)
            if (LstForms->topLevelItem(i)->data(0, kClave).toString() == codigo) item = LstForms->topLevelItem(i);
        if (!item) {
            item = new QTreeWidgetItem(LstForms);
            item->setData(0, kClave, codigo);
            item->setText(0, codigo);
        }
        item->setText(1, titulo);
        item->setText(2, VbFormat::format(Variant::fromDate(VbDate::today()), QStringLiteral("Short Date")));
        item->setText(3, nota);
    }
}

void frmSoporte::tv_OLEDragDrop(const QStringList& archivos) {
    if (!SubirSoltados(QStringLiteral("TVRPTS"))) return;
    for (const QString& archivo : archivos)
        if (!SubirReporte(archivo)) return;
}

// The result speaks for the batch and not for the file: false stops the remaining files, true goes
// on. A skipped name and a refused write therefore also return true.
bool frmSoporte::SubirReporte(const QString& archivo) {
    // Each step of a report upload is guarded: an unexpected failure is told and the upload goes
    // on with the next step (in debug mode it reaches the program's handling).
    auto paso = [](const std::function<void()>& fn) {
        if (Sesion().modoDepuracion) return fn();
        try {
            fn();
        } catch (const VbError& e) {
            Ask::msgBox(QStringLiteral("Ocurrio un error inesperado. [") + QString::number(e.number()) + QStringLiteral(": ") +
                        e.description() + u']');
        } catch (const std::exception& e) {
            Ask::msgBox(QStringLiteral("Ocurrio un error inesperado. [0: ") + QString::fromUtf8(e.what()) + u']');
        }
    };
    const QString id = ObtenerNombre(archivo);
    if (!NombreArchivoValido(id)) return true;
    const QString texto = TsrSistemaArchivos::LeerTextoCompleto(archivo);
    const TsrDividirSeccion general(TsrCadenas::MidSeccion(texto, QStringLiteral("GENERAL")));
    const QString nombreBase = general.ValorClave(QStringLiteral("NombreBase"), QString());
    const QString titulo = general.ValorClave(QStringLiteral("TituloMenu"), QStringLiteral("Estandard"));
    if (titulo.isEmpty() || nombreBase.isEmpty()) {
        Ask::msgBox(QStringLiteral("Es necesario definir las Variables Titulo y NombreBase en la Seccion General del Reporte ") +
                    id);
        return false;
    }
    const QString r = ado::sqlIdentifier(TablaReportes());
    // The search by ID decides between UPDATE and INSERT. It runs before the maintenance account
    // is requested, so a failed read ends the upload without asking for it.
    ado::RecordsetPtr busqueda = ed_->OpenRS(QStringLiteral("SELECT * FROM ") + r + QStringLiteral(" WHERE ID = ") + ado::sqlLiteral(id));
    if (!busqueda) return false;
    const bool existe = busqueda->RecordCount() > 0;
    TsrADO* escritura = ConexionMantenimiento();
    if (!escritura) return false;
    QString sql = SentenciaDefinicion(TablaReportes(), existe,
                                      {{QStringLiteral("ID"), id},
                                       {QStringLiteral("NombreBase"), nombreBase},
                                       {QStringLiteral("Titulo"), titulo},
                                       {QStringLiteral("Fecha"), Hoy()},
                                       {QStringLiteral("rpt"), texto}});
    if (!escritura->ExecuteSQL(sql)) return true;
    paso([&] {
        // The menu rows are refreshed because the step further down searches them for the item
        // this report belongs to.
        if (arbolCargado_ && RsMenu) RsMenu->Requery();
    });
    QTreeWidgetItem* nodo = nullptr;
    QString idItem;
    try {
        // Finds the menu item by the report name as the menu table holds it. Any failure here is
        // swallowed on purpose: nodo stays null and the next step searches the rows of RsMenu
        // instead.
        idItem = ed_->ObtenerDato(QStringLiteral("menu"), QStringLiteral("NombreRpt"), nombreBase, QStringLiteral("IdItem"),
                                  QStringLiteral("'"), QString());
        if (idItem == QLatin1String("Error")) idItem.clear();
        if (existe && !idItem.isEmpty()) nodo = ObtenerNodo(tv, QStringLiteral("F") + idItem + id);
        if (nodo) nodo->setText(0, titulo);
    } catch (const std::exception&) {
    }
    // Covers new reports and names with a company type. The menu table may hold Ventas while the
    // report's NombreBase is Ventas3; the lookup above then finds nothing, but RsMenu has the type
    // already appended and matches. The first matching row decides, even if its item is not in the
    // tree.
    paso([&] {
        if (nodo || !arbolCargado_ || !RsMenu) return;
        for (RsMenu->MoveFirst(); !RsMenu->isEOF(); RsMenu->MoveNext()) {
            if (RsMenu->Fields().Item(QStringLiteral("NombreRpt")).Value().toText() != nombreBase) continue;
            const QString item = QStringLiteral("F") + RsMenu->Fields().Item(QStringLiteral("IdItem")).Value().toText();
            QTreeWidgetItem* padre = ObtenerNodo(tv, item);
            if (!padre) return;
            // A company-type variant's node is found by its whole key; none is added twice.
            nodo = ObtenerNodo(tv, item + id.trimmed());
            if (nodo)
                nodo->setText(0, titulo);
            else
                nodo = NuevoNodo(padre, item + id.trimmed(), titulo, 7, QStringLiteral("RPT"));
            return;
        }
    });
    if (nodo) {
        tv->scrollToItem(nodo);
        tv->setCurrentItem(nodo);
    }
    return true;
}

void frmSoporte::picPapelera_OLEDragDrop(const QString& texto) {
    // Taken over and cleared before anything else, so that no return below leaves an origin behind
    // for a later drop.
    const QString origen = OrigenDrag;
    OrigenDrag.clear();
    if (!ed_) return;
    auto autorizar = [](QString mensaje) {
        QString accion = QStringLiteral("FORZARAUT"), usuario;
        return GeneralPRG::Autorizar(QStringLiteral("12\u00AC800"), QStringLiteral("forms"), 5, QStringLiteral("root"), accion,
                                     mensaje, QStringLiteral("BD"), usuario);
    };
    if (origen == QLatin1String("LSTFORMS")) {
        // The first column of the list is the code, so the dragged text names the form. It is
        // upper-cased here, which is why QuitarForm compares the list keys without regard to case.
        const QString codigo = texto.trimmed().toUpper();
        if (codigo.isEmpty()) return;
        if (autorizar(QStringLiteral("Si esta seguro que desea Eliminar el Form << ") + codigo +
                      QStringLiteral(" >>\r\nDigite Nombre de Usuario y Contraseña")))
            QuitarForm(codigo);
    } else if (origen == QLatin1String("TVRPTS")) {
        // A report node shows its title, so the dragged text does not identify it. The ID is taken
        // from the current node, the same one startDrag worked on.
        QTreeWidgetItem* nodo = tv->currentItem();
        if (!nodo || nodo->data(0, kTag).toString().toUpper() != QLatin1String("RPT")) return;
        const QString id = IdReporte(nodo);
        if (autorizar(QStringLiteral("Si esta seguro que desea Eliminar el Reporte << ") + id +
                      QStringLiteral(" >>\r\nDigite Nombre de Usuario y Contraseña")))
            QuitarRpt(nodo->data(0, kClave).toString(), id);
    }
}

// The database comes first: without a connection, or when the DELETE fails, the row stays in the
// list, which so keeps showing what is stored.
void frmSoporte::QuitarForm(const QString& IdKey) {
    TsrADO* escritura = ConexionMantenimiento();
    if (!escritura) return;
    QString sql = QStringLiteral("DELETE FROM ") + ado::sqlIdentifier(TablaForms()) + QStringLiteral(" WHERE CodForm = ") +
                  ado::sqlLiteral(IdKey);
    if (!escritura->ExecuteSQL(sql)) return;
    for (int i = 0; i < LstForms->topLevelItemCount(); ++i)
        if (LstForms->topLevelItem(i)->data(0, kClave).toString().compare(IdKey, Qt::CaseInsensitive) == 0) {
            // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
            delete LstForms->takeTopLevelItem(i);
            return;
        }
}

// IdKey is the key of the node in the tree and IdRpt the ID in the table: F1203VENTAS1 and VENTAS1
// for the same report.
void frmSoporte::QuitarRpt(const QString& IdKey, const QString& IdRpt) {
    TsrADO* escritura = ConexionMantenimiento();
    if (!escritura) return;
    QString sql =
        QStringLiteral("DELETE FROM ") + ado::sqlIdentifier(TablaReportes()) + QStringLiteral(" WHERE ID = ") + ado::sqlLiteral(IdRpt);
    if (!escritura->ExecuteSQL(sql)) return;
    // Deleting a tree item also removes it from its tree, and deleting null does nothing, so a
    // node that is not found needs no test.
    delete ObtenerNodo(tv, IdKey);
}

void frmSoporte::cmdExportar_Click(int Index) {
    if (Index == 0) {
        // This button reads menup through the session's own connection and not through ed_, so it
        // does not depend on the support server. A missing connection and a failed query end in
        // the same message.
        TsrADO* ses = Sesion().fmED;
        ado::RecordsetPtr rs =
            ses ? ses->OpenRS(QStringLiteral("SELECT menup.*, MID(CodForm, 2, 2) Modulo FROM menup ORDER BY MID(CodForm, 2, 2)+0 , "
                                             "CodForm"))
                : nullptr;
        if (!rs) {
            Ask::msgBox(QStringLiteral("No se pudo abrir la tabla [menup]"));
            return;
        }
        if (rs->RecordCount() < 1) return;
        Cifrar::AbrirArchivo(ProgramFolder::filePath(QStringLiteral("\\AR")));
    } else if (Index == 1) {
        Cifrar::AbrirArchivo(ProgramFolder::filePath(QStringLiteral("\\AR\\Vistas")));
    } else if (Index == 2) {
        TsrParametros p;
        for (const char* n : {"Tipo", "Item", "NombreArchivo", "Extension"}) p.Add(QString::fromLatin1(n), QStringLiteral("TEXTO"));
        if (!DialogoParametros(p)) return;
        const QString texto = Provisional::LeerRecursoTexto(p.Item(QStringLiteral("Item")).Valor().toText(),
                                                            p.Item(QStringLiteral("Tipo")).Valor().toText());
        // Text that is empty or only blanks opens no window.
        if (!texto.trimmed().isEmpty()) DlgPersonal::MostrarTexto(texto, QString());
    }
}

}  // namespace telvar::schema
