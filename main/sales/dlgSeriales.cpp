/*
 * Captures the serial numbers of one item line and writes each one to the database as soon as it
 * is added or removed. setTablaPadre chooses the serial table and its key column, and the first
 * show loads the parameter fields and the serials already stored. Two lists go together: lista_
 * holds the accepted serials and answers the duplicate test, while listaF_ shows them. An added
 * serial passes ValidarSerial, is saved, and only then appears; a removed one leaves both lists
 * only after its row is deleted. The parameters and the parent table must be set before the dialog
 * is shown, because the load reads both.
 */
#include "dlgSeriales.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "ClassFactory.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "frmDocumentosES.h"

namespace telvar::sales {

namespace {
// Origin given to typed serials, compared without regard to case. Any other origin, such as "BD"
// for stored rows, skips the stock and count queries.
const QString kUsuario = QStringLiteral("USER");
}  // namespace

// Lets the dialog be created by its name through the class factory; each request builds a new
// instance that the receiver owns.
void dlgSeriales::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("dlgSeriales"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<dlgSeriales>(); });
}

// Builds the controls at fixed positions given in twips. The parameter set starts empty but not
// null, so a caller can add to it straight away or put its own in its place.
dlgSeriales::dlgSeriales(QWidget* parent) : QDialog(parent), prmts(std::make_shared<TsrParametros>()) {
    setObjectName(QStringLiteral("dlgSeriales"));
    setWindowTitle(QStringLiteral("Seriales"));
    // No control box: Aceptar or Cancelar (Esc) end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TsrTwips::toPixels(7400), TsrTwips::toPixels(7300));
    // Three parameter fields are prepared hidden, at 120, 600 and 1080 twips from the top.
    // Form_Load shows as many as there are parameters and makes further ones if needed.
    for (int i = 0; i < 3; ++i) {
        auto* c = new dataforms::TsrCampo(this);
        c->setObjectName(QStringLiteral("Campos(%1)").arg(i));
        c->setAnchoTit(1500);
        c->setAnchoTxt(2800);
        c->setAnchoDes(0);
        c->moverTw(120, 120 + i * 480);
        c->hide();
        campos_.push_back(c);
    }
    okButton_ = new QPushButton(QStringLiteral("Aceptar"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(TsrTwips::toPixels(5700), TsrTwips::toPixels(120), TsrTwips::toPixels(1500), TsrTwips::toPixels(375));
    cancelButton_ = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setGeometry(TsrTwips::toPixels(5700), TsrTwips::toPixels(600), TsrTwips::toPixels(1500), TsrTwips::toPixels(375));
    // Enter belongs to the serial box.
    for (QPushButton* b : {okButton_, cancelButton_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* filtro = new QGroupBox(QStringLiteral("Filtro"), this);
    filtro->setObjectName(QStringLiteral("Frame1"));
    filtro->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(1600), TsrTwips::toPixels(7100), TsrTwips::toPixels(4900));
    txtSerial_ = new QLineEdit(filtro);
    txtSerial_->setObjectName(QStringLiteral("txtSerial"));
    txtSerial_->setAlignment(Qt::AlignCenter);
    txtSerial_->setFont(QFont(QStringLiteral("Arial"), 20));
    txtSerial_->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(300), TsrTwips::toPixels(5500), TsrTwips::toPixels(600));
    auto* mas = new QPushButton(QStringLiteral("+"), filtro);
    mas->setObjectName(QStringLiteral("CmdMas"));
    mas->setGeometry(TsrTwips::toPixels(5700), TsrTwips::toPixels(300), TsrTwips::toPixels(600), TsrTwips::toPixels(600));
    auto* menos = new QPushButton(QStringLiteral("-"), filtro);
    menos->setObjectName(QStringLiteral("CmdMenos"));
    menos->setGeometry(TsrTwips::toPixels(6350), TsrTwips::toPixels(300), TsrTwips::toPixels(600), TsrTwips::toPixels(600));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the serial box
    // would also click one of them.
    for (QPushButton* b : {mas, menos}) b->setAutoDefault(false);
    listaF_ = new QListWidget(filtro);
    listaF_->setObjectName(QStringLiteral("ListaF"));
    QFont fl = listaF_->font();
    fl.setPointSize(12);
    listaF_->setFont(fl);
    listaF_->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(1000), TsrTwips::toPixels(6830), TsrTwips::toPixels(3780));
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    QFont fs(QStringLiteral("Times New Roman"), 18);
    fs.setBold(true);
    fs.setItalic(true);
    lblStatus_->setFont(fs);
    lblStatus_->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(6600), TsrTwips::toPixels(7100), TsrTwips::toPixels(500));

    connect(okButton_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(mas, &QPushButton::clicked, this, [this] { CmdMas_Click(); });
    connect(menos, &QPushButton::clicked, this, [this] { CmdMenos_Click(); });
    // Enter in the box does the same as the "+" button, so a scanner that ends each code with
    // Enter can fill the list unaided.
    connect(txtSerial_, &QLineEdit::returnPressed, this, [this] { CmdMas_Click(); });
}

dlgSeriales::~dlgSeriales() = default;

// Read from the session at each call instead of being kept. It can be null, and the methods that
// use it test for that first.
dbaccess::TsrADO* dlgSeriales::ED() const { return Sesion().fmED; }

// A refused name leaves the key column and the table as they were. On a new dialog both are then
// empty, and Form_Load reads no serials.
void dlgSeriales::setTablaPadre(const QString& tabla) {
    if (tabla.isEmpty()) {
        Ask::msgBox(QStringLiteral("Ocurrió un error inesperado, consulte a ") + documents::Soporte());
        return;
    }
    const QString t = tabla.toLower();
    if (t == QStringLiteral("itemsentradas")) {
        llave_ = QStringLiteral("IdEntrada");
        tabla_ = QStringLiteral("seriales_entradas");
    } else if (t == QStringLiteral("itemssalidas")) {
        llave_ = QStringLiteral("IdSalida");
        tabla_ = QStringLiteral("seriales_salidas");
    } else {
        Ask::msgBox(QStringLiteral("Este formulario solo se usa para registrar seriales, consulte a ") + documents::Soporte());
    }
}

// Gives an empty text both for a missing parameter and for one with an empty value; callers can't
// tell the two apart.
QString dlgSeriales::Parametro(const QString& nombre) const {
    const TsrParametro* p = prmts ? prmts->Buscar(nombre) : nullptr;
    return p ? p->Valor().toText() : QString();
}

// The line's key is the parameter that bears the key column's own name, so it can be found only
// after setTablaPadre has set llave_.
QString dlgSeriales::Llave() const { return Parametro(llave_); }

void dlgSeriales::MostrarTotal() {
    lblStatus_->setText(QStringLiteral("Se han digitado << ") + QString::number(TotalSeriales) + QStringLiteral(" >> Seriales"));
}

void dlgSeriales::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The load waits for the first show because the caller fills in the parameters and the table
    // after construction. The flag keeps a later show from listing the serials twice.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    txtSerial_->setFocus();
}

void dlgSeriales::Form_Load() {
    dbaccess::TsrADO* ed = ED();
    if (ed) tablas_.CnADO = scripts::LectorDefinicion(*ed);
    // The serial table is the one table added here, which is why CmdMas_Click takes it as Item(1).
    if (ed && !tabla_.isEmpty()) tablas_.Add(tabla_);
    const int n = prmts ? prmts->Count() : 0;
    // Parameters count from 1 and the fields from 0, so parameter 1 goes to campos_[0].
    for (int i = 1; i <= n; ++i) {
        if (int(campos_.size()) < i) {
            auto* c = new dataforms::TsrCampo(this);
            c->setObjectName(QStringLiteral("Campos(%1)").arg(i - 1));
            c->setAnchoTit(1500);
            c->setAnchoTxt(2800);
            c->setAnchoDes(0);
            c->moverTw(120, campos_.back()->TopTw() + 375 + 90);
            campos_.push_back(c);
        }
        dataforms::TsrCampo* c = campos_[i - 1];
        TsrParametro& p = prmts->Item(i);
        c->NombreCampo = p.Nombre();
        c->setTitulo(p.Nombre());
        c->setTexto(p.Valor());
        c->setLocked(p.Locked());
        c->NuevoEditado = !p.Locked();
        // Cleared after the text is set, so that filling the field does not count as an edit:
        // OKButton_Click copies back just the fields with this flag.
        c->HuboCambios = false;
        c->show();
    }
    int filas = 0;
    if (ed && !tabla_.isEmpty()) {
        auto rs = ed->OpenRS(QStringLiteral("SELECT * FROM ") + tabla_ + QStringLiteral(" WHERE ") + llave_ +
                             QStringLiteral(" = ") + ado::sqlLiteral(Llave()) + QStringLiteral(" ORDER BY ID"));
        if (rs)
            for (; !rs->isEOF(); rs->MoveNext()) {
                ++filas;
                const QString serial = (*rs)["Serial"].Value().toText();
                // Stored rows skip the stock and count queries, but blank or repeated ones are
                // still left out. The call also adds the serial to lista_, so nothing more is
                // needed here.
                if (ValidarSerial(serial, QStringLiteral("BD"))) listaF_->addItem(serial);
            }
    }
    TotalSeriales = filas;
    MostrarTotal();
}

// An exception during the check becomes a plain refusal, so a failed query can't escape into the
// Qt slot that started it.
bool dlgSeriales::ValidarSerial(const QString& serial, const QString& origen) {
    try {
        return Validar(serial, origen);
    } catch (const std::exception&) {
        return false;
    }
}

// This is more than a test: an accepted serial is appended to lista_, so a second call with the
// same serial returns false. A blank serial is refused without a message.
bool dlgSeriales::Validar(const QString& serial, const QString& origen) {
    if (serial.trimmed().isEmpty()) return false;
    const bool usuario = origen.compare(kUsuario, Qt::CaseInsensitive) == 0;
    dbaccess::TsrADO* ed = ED();
    if (usuario && ed && tabla_ == QStringLiteral("seriales_salidas")) {
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed);
        dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("01SerialesSalVal"), QStringLiteral("VISTA"));
        TsrParametro* codigo = v ? v->ObtenerParametro(QStringLiteral("Codigo")) : nullptr;
        TsrParametro* pSerial = v ? v->ObtenerParametro(QStringLiteral("Serial")) : nullptr;
        if (codigo && pSerial) {
            codigo->setValor(Variant(Parametro(QStringLiteral("CodProducto"))));
            codigo->setOk(true);
            pSerial->setValor(Variant(serial));
            pSerial->setOk(true);
        }
        // A view that cannot be prepared leaves the stock unchecked.
        if (codigo && pSerial && vistas.GenerarSQL(v)) {
            // A view that was prepared but can't be opened refuses the serial, unlike one that
            // could not be prepared, which lets it through to the duplicate test.
            if (!vistas.ABRIR(v) || !v->Rs1) {
                Ask::msgBox(QStringLiteral("Ocurrió un error mientras consultaba disponibilidad de este serial << ") + serial +
                            QStringLiteral(" >>"));
                return false;
            }
            if (v->Rs1->isEOF()) {
                Ask::msgBox(QStringLiteral("Este serial no está en inventario o pertenece a otro producto"));
                return false;
            }
            const Variant saldo = (*v->Rs1)["Saldo"].Value();
            // A null or blank balance counts as 0. A balance of 1 passes, while 0 or -1 means that
            // the serial has already left stock.
            if ((saldo.isNull() || saldo.toText().trimmed().isEmpty() ? 0 : saldo.cLng()) <= 0) {
                Ask::msgBox(QStringLiteral("Este serial ya salió del Inventario"));
                return false;
            }
        }
    } else if (usuario && ed && tabla_ == QStringLiteral("seriales_entradas") && fnt &&
               fnt->ID().compare(QStringLiteral("CF"), Qt::CaseInsensitive) == 0) {
        // Looks for the serial on other lines of counts still in process. The line's own key is
        // excluded, since a repeat within this line is caught by the list test below.
        auto rs = ed->OpenRS(QStringLiteral("SELECT d.TipoDocumento, d.NumeroDoc, d.Fecha, s.* FROM seriales_entradas s "
                                            "JOIN itemsentradas i ON i.IdEntrada = s.IdEntrada "
                                            "JOIN documentosentrada d ON d.IdDocEnt = i.DocRelacionado "
                                            "WHERE s.Serial = ") +
                             ado::sqlLiteral(serial) + QStringLiteral(" AND d.TipoDocumento = 'CF' AND d.Estado = 'PROCESO' AND s.IdEntrada <> ") +
                             ado::sqlLiteral(Llave()));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrió un error mientras consultaba los seriales guardados"));
            return false;
        }
        if (!rs->isEOF()) {
            Ask::msgBox(QStringLiteral("Este serial ya fué usado en este Conteo Fisico"));
            return false;
        }
    }
    // Runs for stored and typed serials alike and ignores case: with "AB1" in the list, "ab1" is
    // refused.
    const bool aceptado = !SerialEnLista(serial);
    if (aceptado) lista_ << serial;
    if (usuario) txtSerial_->setFocus();
    return aceptado;
}

bool dlgSeriales::SerialEnLista(const QString& serial) const { return lista_.contains(serial, Qt::CaseInsensitive); }

// Removing the first match is enough, because Validar lets no two serials that differ just in case
// into the list.
bool dlgSeriales::QuitarSerialLista(const QString& serial) {
    for (int i = 0; i < lista_.size(); ++i)
        if (lista_[i].compare(serial, Qt::CaseInsensitive) == 0) {
            lista_.removeAt(i);
            return true;
        }
    return false;
}

// Validation has already put the serial in lista_ before the row is written, so each way the save
// can fail ends in the branch that takes it out again.
void dlgSeriales::CmdMas_Click() {
    const QString serial = txtSerial_->text();
    if (ValidarSerial(serial, kUsuario)) {
        scripts::TablaPtr t = tablas_.Count() > 0 ? tablas_.Item(1) : nullptr;
        bool guardado = false;
        if (t && ED()) {
            t->Nuevo();
            auto poner = [&](const QString& campo, const QString& valor) {
                scripts::CampoBDPtr c;
                // A column that the table definition lacks is passed over, so the statement
                // carries just the fields the table really has.
                if (t->CamposBD().Existe(campo, &c) && c) c->setValorNew(Variant(valor));
            };
            poner(llave_, Llave());
            poner(QStringLiteral("CodProducto"), Parametro(QStringLiteral("CodProducto")));
            poner(QStringLiteral("Serial"), serial);
            txtSerial_->clear();
            const QString sql = t->Generar();
            // An empty statement counts as a failed save, the same as one the database rejects.
            guardado = !sql.isEmpty() && ED()->ExecuteSQL(sql);
            t->Cancelar();
        }
        if (!guardado) {
            QuitarSerialLista(serial);
            Ask::msgBox(QStringLiteral("No se pudo guardar el serial << ") + serial + QStringLiteral(" >>"));
            return;
        }
        TotalSeriales = int(lista_.size());
        MostrarTotal();
        listaF_->addItem(serial);
    } else {
        txtSerial_->selectAll();
    }
    // Selecting the last row, after a refusal too, makes "-" act on the newest serial.
    if (listaF_->count() > 0) listaF_->setCurrentRow(listaF_->count() - 1);
    txtSerial_->selectAll();
    txtSerial_->setFocus();
}

void dlgSeriales::CmdMenos_Click() {
    QListWidgetItem* item = listaF_->currentItem();
    // Asks for a row that is both current and selected: a list can keep a current item that is no
    // longer highlighted.
    if (!item || !item->isSelected() || !SerialEnLista(item->text()) || !ED()) return;
    const QString serial = item->text();
    // The key is part of the condition so that the same serial stored for another line stays in
    // place.
    if (ED()->ExecuteSQL(QStringLiteral("DELETE FROM ") + tabla_ + QStringLiteral(" WHERE Serial = ") + ado::sqlLiteral(serial) +
                         QStringLiteral(" AND ") + llave_ + QStringLiteral(" = ") + ado::sqlLiteral(Llave()))) {
        QuitarSerialLista(serial);
        // takeItem hands over ownership of the item, so it must be deleted here. The serial was
        // copied earlier because the item's text goes with it.
        delete listaF_->takeItem(listaF_->row(item));
        txtSerial_->setText(serial);
        txtSerial_->setFocus();
    } else {
        Ask::msgBox(QStringLiteral("No fué posible eliminar el Serial << ") + serial + QStringLiteral(" >> de la base de datos"));
    }
    TotalSeriales = int(lista_.size());
    MostrarTotal();
}

// Saves no serials, since each was stored when typed. It copies the edited fields back to the
// parameters and hides the dialog, which ends a modal run with FinOk readable.
void dlgSeriales::OKButton_Click() {
    for (dataforms::TsrCampo* c : campos_) {
        if (c->NombreCampo.isEmpty() || !c->HuboCambios || !prmts) continue;
        if (TsrParametro* p = prmts->Buscar(c->NombreCampo)) p->setValor(c->Texto());
    }
    FinOk = true;
    hide();
}

// Undoes nothing in the database: serials added or removed so far stay that way, and just the
// edits to the parameter fields are dropped. Esc comes here too, through reject().
void dlgSeriales::CancelButton_Click() {
    FinOk = false;
    hide();
}

}  // namespace telvar::sales
