#include "dlgPermiso.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ColorFoco.h"
#include "GeneralBDDatos.h"
#include "SqlText.h"
#include "frmUsuarios.h"

namespace telvar::security {
namespace {

bool verdad(const Variant& v) { return !v.isNull() && !v.toText().isEmpty() && v.cBool(); }

struct Lista {
    const char* tipo;
    const char* sql;
    const char* anchos;
};
const Lista kListas[] = {
    {"ESCOGERCOMPROBANTE", "SELECT * FROM comprobantes WHERE IdComprobante like '%'", "800; 4000"},
    {"ESCOGERCOMPCXC", "SELECT * FROM comprobantes WHERE IdComprobante IN ('RC', 'DC', 'DE', 'ND', 'NC', 'CS', 'CA')",
     "800; 4000"},
    {"ESCOGERCOMPCXP", "SELECT * FROM comprobantes WHERE IdComprobante IN ('CE', 'DP', 'DS', 'ND', 'NC', 'CS', 'CA')",
     "800; 4000"},
    {"ESCOGERCOMPCONTE", "SELECT * FROM comprobantes WHERE IdComprobante IN ('GC', 'CC', 'CM', 'CS', 'CA')", "800; 4000"},
    {"ESCOGERTD",
     "SELECT * FROM comprobantes WHERE SubModulo IN ('ENTRADAS', 'CONTEOFISICO', 'INV_INI', 'SALIDAS', 'COTIZACIONES') AND "
     "(NOT FormEspecifico)",
     "800; 4000"},
    {"ESCOGERDE", "SELECT * FROM comprobantes WHERE SubModulo IN ('ENTRADAS', 'CONTEOFISICO', 'INV_INI') AND (NOT FormEspecifico)",
     "800; 4000"},
    {"ESCOGERDS", "SELECT * FROM comprobantes WHERE SubModulo IN ('SALIDAS', 'COTIZACIONES') AND (NOT FormEspecifico)",
     "800; 4000"},
    {"DEVCLT", "SELECT * FROM comprobantes WHERE CategoriaDoc = 'DEVCLT'", "800; 4000"},
    {"DEVPROV", "SELECT * FROM comprobantes WHERE CategoriaDoc = 'DEVPROV'", "800; 4000"},
    {"ESCOGERCTACXC", "SELECT Codigo as Cuenta, Descripcion FROM 06cuentas WHERE ManejaSaldosIniciales AND Codigo LIKE '1%' ",
     "1200; 4000"},
    {"ESCOGERCTACXP", "SELECT Codigo as Cuenta, Descripcion FROM 06cuentas WHERE ManejaSaldosIniciales AND Codigo LIKE '2%' ",
     "1200; 4000"},
    {"ESCOGERCUENTA", "SELECT Codigo as Cuenta, Descripcion FROM 06cuentas", "1200; 4000"},
};


}  // namespace

dlgPermiso::dlgPermiso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPermiso"));
    setWindowTitle(QStringLiteral("Asignar permiso..."));
    // No close box: only Aceptar and Cancelar end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    auto* datos = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        txt_[i] = new QLineEdit(this);
        txt_[i]->setEnabled(false);
    }
    datos->addWidget(new QLabel(QStringLiteral("Codigo:"), this), 0, 0);
    datos->addWidget(txt_[0], 0, 1);
    datos->addWidget(new QLabel(QStringLiteral("Titulo:"), this), 1, 0);
    datos->addWidget(txt_[1], 1, 1);
    v->addLayout(datos);
    chk_[0] = new QCheckBox(QStringLiteral("Ver en el Menu Principal"), this);
    v->addWidget(chk_[0]);
    auto* secciones = new QHBoxLayout;
    const char* titulos[] = {"Permisos Seccion Principal:  ", "Permisos Seccion Secundaria:  "};
    for (int s = 0; s < 2; ++s) {
        auto* g = new QGroupBox(QString::fromLatin1(titulos[s]), this);
        auto* gv = new QVBoxLayout(g);
        const char* marcas[] = {"Adicionar", "Modificar", "Eliminar"};
        for (int k = 0; k < 3; ++k) {
            QCheckBox*& c = chk_[1 + s * 3 + k];
            c = new QCheckBox(QString::fromLatin1(marcas[k]), g);
            c->setEnabled(false);
            gv->addWidget(c);
        }
        secciones->addWidget(g);
    }
    v->addLayout(secciones);
    fraFiltro_ = new QGroupBox(QStringLiteral("Filtro"), this);
    auto* fg = new QGridLayout(fraFiltro_);
    mas_ = new QPushButton(QStringLiteral("+"), fraFiltro_);
    menos_ = new QPushButton(QStringLiteral("-"), fraFiltro_);
    lista_ = new QListWidget(fraFiltro_);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    txt_[2]->setParent(fraFiltro_);
    fg->addWidget(txt_[2], 0, 0);
    fg->addWidget(mas_, 0, 1);
    fg->addWidget(lista_, 1, 0);
    fg->addWidget(menos_, 1, 1, Qt::AlignTop);
    for (QWidget* w : std::initializer_list<QWidget*>{txt_[2], lista_, mas_, menos_}) w->setEnabled(false);
    v->addWidget(fraFiltro_);
    auto* botones = new QHBoxLayout;
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cancelar);
    v->addLayout(botones);

    txt_[2]->installEventFilter(this);
    for (QCheckBox* c : chk_) c->installEventFilter(this);
    for (QLineEdit* t : txt_)
        connect(t, &QLineEdit::textChanged, this, [this] { mas_->setEnabled(!txt_[2]->text().trimmed().isEmpty()); });
    connect(mas_, &QPushButton::clicked, this, &dlgPermiso::CmdMas_Click);
    connect(menos_, &QPushButton::clicked, this, &dlgPermiso::CmdMenos_Click);
    connect(lista_, &QListWidget::itemClicked, this, &dlgPermiso::ListaF_Click);
    connect(aceptar, &QPushButton::clicked, this, &dlgPermiso::cmdAceptar_Click);
    connect(cancelar, &QPushButton::clicked, this, &dlgPermiso::cmdCancelar_Click);
}

dlgPermiso::~dlgPermiso() = default;

void dlgPermiso::setFrmPadre(frmUsuarios* padre) {
    padre_ = padre;
    if (!padre_ || !padre_->RsPriv || padre_->RsPriv->isEOF() || padre_->RsPriv->isBOF()) return;
    ado::Recordset& rs = *padre_->RsPriv;
    txt_[0]->setText(rs.Fields().Item(QStringLiteral("CodForm")).Value().toText().toUpper());
    const char* capacidades[] = {"PriAdd", "PriEdit", "PriDelete", "SecAdd", "SecEdit", "SecDelete"};
    for (int i = 0; i < 6; ++i) chk_[1 + i]->setEnabled(verdad(rs.Fields().Item(QString::fromLatin1(capacidades[i])).Value()));
    const Variant filtro = rs.Fields().Item(QStringLiteral("Filtro")).Value();
    const bool conFiltro = !filtro.isNull() && !filtro.toText().trimmed().isEmpty();
    fraFiltro_->setEnabled(conFiltro);
    for (QWidget* w : std::initializer_list<QWidget*>{txt_[2], lista_}) w->setEnabled(conFiltro);
}

QString dlgPermiso::Filtro() const {
    QStringList partes;
    for (int i = 0; i < lista_->count(); ++i) {
        const QString t = lista_->item(i)->text();
        if (t.trimmed().isEmpty()) continue;
        // The stored text is data the form-opening step re-quotes: quotes doubled, nothing more.
        partes << QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    return partes.join(QStringLiteral(", "));
}

void dlgPermiso::setFiltro(const QString& texto) {
    lista_->clear();
    QString t = texto;
    t.remove(QLatin1Char('\''));
    for (const QString& p : t.toUpper().split(QLatin1Char(',')))
        if (!p.trimmed().isEmpty()) lista_->addItem(p.trimmed());
}

QString dlgPermiso::GenerarSQL(const QString& CodUser) const {
    auto lit = [](const QString& s) { return ado::sqlLiteral(s, ado::SqlQuote::Doubled); };
    auto marca = [this](int i, bool contarHabilitada) {
        return chk_[i]->isChecked() && (!contarHabilitada || chk_[i]->isEnabled()) ? QStringLiteral("-1") : QStringLiteral("0");
    };
    const QString cod = txt_[0]->text().trimmed();
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("UPDATE privilegios SET CodForm = ") + lit(cod) + QLatin1Char(',') + crlf;
    s += QStringLiteral("Ver = ") + marca(0, false) + QLatin1Char(',') + crlf;
    s += QStringLiteral("PriInsertar = ") + marca(1, true) + QLatin1Char(',') + crlf;
    s += QStringLiteral("PriEditar = ") + marca(2, true) + QLatin1Char(',') + crlf;
    s += QStringLiteral("PriEliminar = ") + marca(3, true) + QLatin1Char(',') + crlf;
    s += QStringLiteral("Filtro = ") + lit(Filtro()) + QLatin1Char(',') + crlf;
    s += QStringLiteral("SecInsertar = ") + marca(4, true) + QLatin1Char(',') + crlf;
    s += QStringLiteral("SecEditar = ") + marca(5, true) + QLatin1Char(',') + crlf;
    s += QStringLiteral("SecEliminar = ") + marca(6, true) + crlf;
    s += QStringLiteral("WHERE CodUser = ") + lit(CodUser) + QStringLiteral(" AND CodForm = ") + lit(cod) + QLatin1Char(';');
    return s;
}

void dlgPermiso::CmdMas_Click() {
    const QString v = txt_[2]->text().trimmed();
    bool hay = false;
    for (int i = 0; i < lista_->count() && !hay; ++i) hay = lista_->item(i)->text() == v;
    if (!hay && !v.isEmpty()) {
        lista_->addItem(v);
        txt_[2]->clear();
    }
    txt_[2]->setFocus();
}

void dlgPermiso::CmdMenos_Click() {
    QListWidgetItem* item = lista_->currentItem();
    const QString t = item && item->isSelected() ? item->text() : QString();
    if (item && item->isSelected()) delete lista_->takeItem(lista_->row(item));
    txt_[2]->setText(t);
    txt_[2]->setFocus();
}

void dlgPermiso::ListaF_Click() { menos_->setEnabled(lista_->count() > 0); }

void dlgPermiso::BuscarValor() {
    const QString tipo = txt_[2]->property("tag").toString().toUpper();
    for (const Lista& l : kListas) {
        if (tipo != QLatin1String(l.tipo)) continue;
        Variant valor;
        QString descripcion, registro;
        long long filas = 0;
        if (GeneralBD::BuscarEnLista(QString::fromLatin1(l.anchos), QString(), 0, valor, QString::fromLatin1(l.sql),
                                     descripcion, registro, filas))
            txt_[2]->setText(valor.toText().toUpper());
        return;
    }
    txt_[2]->clear();
}

bool dlgPermiso::eventFilter(QObject* o, QEvent* e) {
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::FocusIn) ColorFoco(w, true);
    if (e->type() == QEvent::FocusOut) ColorFoco(w, false);
    if (o == txt_[2] && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F11) {
            BuscarValor();
            return true;
        }
        const QString c = k->text();
        if (c.size() == 1 && c[0].isPrint() && c != c.toUpper()) {
            txt_[2]->insert(c.toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void dlgPermiso::cmdAceptar_Click() {
    Ok = true;
    hide();
    done(Accepted);
}

void dlgPermiso::cmdCancelar_Click() {
    Ok = false;
    hide();
    done(Rejected);
}

void dlgPermiso::reject() { cmdCancelar_Click(); }

}  // namespace telvar::security
