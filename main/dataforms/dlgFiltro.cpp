/*
 * Turns a field, an operator and a typed value into a SQL condition, adds it to the conditions
 * already in filtro_, and gives the host a record set opened on the section's source with that
 * WHERE. Cargar runs at the first show and fills the lists from the host's definition, so
 * frmOrigen has to be set before then. CmdFiltrarEsp_Click relies on the list positions matching
 * the definition's fields and Operadores(). The view generator is one static value shared by all
 * dialogs of this class.
 */
#include "dlgFiltro.h"
#include "SentenciasDefinicion.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "cFormulario.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

namespace telvar::dataforms {

namespace {

// Being local to the function, it is built on first use, whatever the order of static
// initialisation. It stays empty until setGeneradorVista is called, which is why the VISTA branch
// tests it.
dlgFiltro::GeneradorVista& generador() {
    static dlgFiltro::GeneradorVista g;
    return g;
}

// Makes a statement fit to stand between parentheses, where a closing semicolon would break the
// outer SELECT. Trimming first exposes a semicolon followed by blanks: "SELECT A FROM T;; "
// becomes "SELECT A FROM T".
QString sinPuntoYComa(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(u';')) sql.chop(1);
    return sql;
}

}  // namespace

void dlgFiltro::setGeneradorVista(GeneradorVista g) { generador() = std::move(g); }

// The order matters: the combo box is filled in this order, its index is used to look the operator
// up again, and Cargar preselects by position. The last two texts go before and after the value,
// and only for text fields.
const QList<OperadorFiltroForm>& dlgFiltro::Operadores() {
    static const QList<OperadorFiltroForm> ops = {
        {QStringLiteral("Mayor Que"), QStringLiteral(">"), {}, {}},
        {QStringLiteral("Menor Que"), QStringLiteral("<"), {}, {}},
        {QStringLiteral("Mayor o Igual"), QStringLiteral(">="), {}, {}},
        {QStringLiteral("Menor o Igual"), QStringLiteral("<="), {}, {}},
        {QStringLiteral("Igual"), QStringLiteral("="), {}, {}},
        {QStringLiteral("Diferente"), QStringLiteral("<>"), {}, {}},
        {QStringLiteral("Contiene"), QStringLiteral("LIKE"), QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral("Comienza Por"), QStringLiteral("LIKE"), {}, QStringLiteral("%")},
    };
    return ops;
}

std::optional<QString> dlgFiltro::Condicion(const QString& campo, const QString& tipo, const OperadorFiltroForm& op,
                                            const QString& valor) {
    const QString t = tipo.toUpper();
    QString literal;
    if (t == QStringLiteral("TEXTO") || t == QStringLiteral("TEXTOSL") || t == QStringLiteral("TEXTOML")) {
        // Trimming comes after the wildcards are joined, so blanks inside them survive. Typing "
        // ana " gives "ana" with Igual but "% ana %" with Contiene.
        literal = dbaccess::TsrADO::Literal((op.antes + valor + op.despues).trimmed());
    } else if (t == QStringLiteral("FECHA")) {
        const auto fecha = VbConvert::parseDate(valor.trimmed());
        if (!fecha) return std::nullopt;
        literal = dbaccess::TsrADO::Literal(GeneralPRG::FechaSQL(*fecha));
    } else {
        // Every type that is neither text nor date is compared as a number. QString::number writes
        // a decimal point whatever the locale, so a decimal comma cannot reach the SQL.
        literal = QString::number(GeneralPRG::LecturaPlana(valor), 'g', 15);
    }
    return campo + u' ' + op.operador + u' ' + literal;
}

dlgFiltro::dlgFiltro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgFiltro"));
    setWindowTitle(QStringLiteral("Opciones"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(TsrTwips::toPixels(9525), TsrTwips::toPixels(4530));
    fraFiltroEsp_ = new QFrame(this);
    fraFiltroEsp_->setObjectName(QStringLiteral("FraFiltroEsp"));
    fraFiltroEsp_->setGeometry(TsrTwips::toPixels(120, 120, 9255, 3495));
    fraFiltroEsp_->hide();
    auto* titulo = new QLabel(QStringLiteral("Opciones de filtro"), fraFiltroEsp_);
    titulo->setGeometry(TsrTwips::toPixels(120, 0, 3000, 300));
    auto* lblCampos = new QLabel(QStringLiteral("Campos"), fraFiltroEsp_);
    lblCampos->setGeometry(TsrTwips::toPixels(120, 360, 3015, 255));
    listaCampos_ = new QListWidget(fraFiltroEsp_);
    listaCampos_->setObjectName(QStringLiteral("ListaCampos"));
    listaCampos_->setGeometry(TsrTwips::toPixels(120, 660, 3015, 2580));
    QFont f12 = listaCampos_->font();
    f12.setPointSize(12);
    listaCampos_->setFont(f12);
    auto* lblOp = new QLabel(QStringLiteral("Operador"), fraFiltroEsp_);
    lblOp->setGeometry(TsrTwips::toPixels(3360, 360, 2500, 255));
    listaOperadores_ = new QComboBox(fraFiltroEsp_);
    listaOperadores_->setObjectName(QStringLiteral("ListaOperadores"));
    listaOperadores_->setEditable(false);
    listaOperadores_->setGeometry(TsrTwips::toPixels(3360, 660, 2700, 480));
    QFont f14 = listaOperadores_->font();
    f14.setPointSizeF(14.25);
    listaOperadores_->setFont(f14);
    auto* lblValor = new QLabel(QStringLiteral("Valor"), fraFiltroEsp_);
    lblValor->setGeometry(TsrTwips::toPixels(3360, 1260, 2500, 255));
    valor_ = new QLineEdit(fraFiltroEsp_);
    valor_->setObjectName(QStringLiteral("Valor"));
    valor_->setFont(f14);
    valor_->setStyleSheet(QStringLiteral("background: #FFFFC0;"));
    valor_->setGeometry(TsrTwips::toPixels(3360, 1560, 5700, 480));
    cmdFiltrarEsp_ = new QPushButton(QStringLiteral("A&plicar"), fraFiltroEsp_);
    cmdFiltrarEsp_->setObjectName(QStringLiteral("CmdFiltrarEsp"));
    cmdFiltrarEsp_->setGeometry(TsrTwips::toPixels(3360, 2280, 1455, 495));
    cmdQuitarFil_ = new QPushButton(QStringLiteral("&Quitar"), fraFiltroEsp_);
    cmdQuitarFil_->setObjectName(QStringLiteral("CmdQuitarFil"));
    cmdQuitarFil_->setGeometry(TsrTwips::toPixels(4920, 2280, 1455, 495));
    command1_ = new QPushButton(QStringLiteral(">>"), fraFiltroEsp_);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(TsrTwips::toPixels(6480, 2280, 615, 495));
    boton0_ = new QPushButton(QStringLiteral("Aceptar"), this);
    boton0_->setObjectName(QStringLiteral("Boton0"));
    boton0_->setGeometry(TsrTwips::toPixels(7800, 3840, 1455, 495));
    // A focused auto-default button takes Enter away from the dialog's default button; with this
    // off, Enter stays with boton0_.
    for (QPushButton* b : {cmdFiltrarEsp_, cmdQuitarFil_, command1_}) b->setAutoDefault(false);
    connect(cmdFiltrarEsp_, &QPushButton::clicked, this, [this] { CmdFiltrarEsp_Click(); });
    connect(boton0_, &QPushButton::clicked, this, [this] { Boton_Click(); });
}

void dlgFiltro::showEvent(QShowEvent* e) {
    // Only the first show loads, so reopening the same dialog keeps its lists and the conditions
    // gathered so far.
    if (!cargado_) Cargar();
    QDialog::showEvent(e);
}

void dlgFiltro::Cargar() {
    // Set before the test for a definition, so a load without a host also counts; a host assigned
    // later needs an explicit call to Cargar.
    cargado_ = true;
    filtro_.clear();
    fraFiltroEsp_->show();
    boton0_->setDefault(true);  // Enter; Escape reaches reject(), which closes the same way
    appdef::cFormulario* cfg = frmOrigen ? frmOrigen->FrmCfg() : nullptr;
    if (!cfg) return;
    static const QRegularExpression where(QStringLiteral("WHERE"), QRegularExpression::CaseInsensitiveOption);
    // The statements built later write their own WHERE, so the word is taken out here, in any
    // case: "where Activo = 1" leaves " Activo = 1". The work is done on a copy, and the
    // definition keeps its text.
    filtro_ = QString(cfg->FiltroWhere).remove(where);
    auto& campos = cfg->SeccionM().Campos();
    listaCampos_->clear();
    for (int i = 1; i <= campos.Count(); ++i) listaCampos_->addItem(campos.Item(i)->Titulo);
    if (listaCampos_->count() > 0) listaCampos_->setCurrentRow(0);
    listaOperadores_->clear();
    for (const auto& op : Operadores()) listaOperadores_->addItem(op.nombre);
    // Position 4, counted from 0, is "Igual".
    listaOperadores_->setCurrentIndex(4);
}

// Every early return comes before filtro_ and sentencia_ are written, so an attempt that stops,
// for example on a text that is no date, leaves the earlier filter in force.
void dlgFiltro::CmdFiltrarEsp_Click() {
    appdef::cFormulario* cfg = frmOrigen ? frmOrigen->FrmCfg() : nullptr;
    const int fila = listaCampos_->currentRow();
    const int nop = listaOperadores_->currentIndex();
    if (!cfg || fila < 0 || nop < 0) return;
    // The list counts from 0 and the collection from 1: row 2 is Item(3).
    const auto campo = cfg->SeccionM().Campos().Item(fila + 1);
    if (!campo) return;
    if (valor_->text().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Especifique Palabra Clave"), vbInformation, QStringLiteral("Buscar..."));
        return;
    }
    const auto cond = Condicion(campo->Nombre, campo->Tipo(), Operadores()[nop], valor_->text());
    if (!cond) return;
    // "A > 1" followed by "B = 2" gives " A > 1 AND (B = 2) "; a third condition is appended to
    // that in the same way.
    const QString filtro = filtro_.isEmpty() ? *cond : u' ' + filtro_ + QStringLiteral(" AND (") + *cond + QStringLiteral(") ");

    appdef::cSeccion& sec = cfg->SeccionM();
    const QString tipo = sec.TipoSQL.toUpper();
    QString sql;
    if (tipo == QStringLiteral("VISTA")) {
        if (!generador()) return;
        const auto vista = generador()(sec.ObjetoSQL);
        if (!vista) return;
        // The source becomes a derived table named z, a name many SQL dialects demand. The outer
        // WHERE can then use any column the inner statement returns, computed ones included.
        sql = SentenciasDefinicion::Envolver(QStringLiteral("SELECT * FROM ("), sinPuntoYComa(*vista),
                                             QStringLiteral(") z\r\nWHERE ") + filtro);
    } else if (tipo == QStringLiteral("SQL")) {
        sql = QStringLiteral("SELECT * FROM (") + sinPuntoYComa(sec.SQL) + QStringLiteral(") z") + QStringLiteral("\r\n") +
              QStringLiteral("WHERE ") + filtro;
    } else if (tipo == QStringLiteral("VIEW")) {
        // Here sec.SQL stands directly after FROM, without parentheses, so it has to be something
        // that can be selected from by name.
        sql = QStringLiteral("SELECT * FROM ") + sec.SQL + QStringLiteral("\r\n") + QStringLiteral("WHERE ") + filtro;
    } else {
        return;
    }
    filtro_ = filtro;
    sentencia_ = sql;
    ado::RecordsetPtr rs;
    // Without an fmED in the session rs stays empty, and the host is still given it and told to
    // show.
    if (auto* ed = telvar::Sesion().fmED) rs = ed->OpenRS(sql, 1, 3, false, true);
    frmOrigen->setConjuntoDatos(rs);
    frmOrigen->Mostrar();
}

// Filters are applied by the other button as they are entered, so closing has nothing left to do.
void dlgFiltro::Boton_Click() { accept(); }

}  // namespace telvar::dataforms
