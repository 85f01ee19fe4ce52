#include "frmUsuarios.h"

#include <algorithm>

#include "CuentaUsuario.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "Ask.h"
#include "ColorFoco.h"
#include "BD_ADO.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "CuentasServidor.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "InstallationSettings.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbError.h"
#include "button/TsrButton.h"
#include "dlgPermiso.h"

namespace telvar::security {

using dbaccess::TsrADO;
using shell::CuentasServidor;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

frmUsuarios::AbridorPermiso& abridorPermiso() {
    static frmUsuarios::AbridorPermiso a;
    return a;
}

QString lit(const QString& s) { return TsrADO::Literal(s); }

void poner(QWidget* w, int l, int t, int a, int h) { w->setGeometry(TsrTwips::toPixels(l, t, a, h)); }
int tw(int px) { return TsrTwips::toTwips(px); }

void estado(const QString& texto) {
    try {
        GeneralPRG::MensajeEstado(texto, 1);
    } catch (const VbError&) {
        // Without the main window's status bar there is nowhere to write.
    }
}


// The number at the start of a text (0 when none), as the level box is read.
int numeroInicial(const QString& s) {
    const QString t = s.trimmed();
    int i = 0;
    while (i < t.size() && t[i].isDigit()) ++i;
    return t.left(i).toInt();
}

bool esAdministradorCodigo(const QString& codigo) {
    const QString u = codigo.toUpper();
    return u == QLatin1String("ROOT") || u == QLatin1String("ADMIN");
}

// Item of a list by its key (Qt::UserRole of column 0).
QTreeWidgetItem* itemPorLlave(QTreeWidget* l, const QString& llave) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->data(0, Qt::UserRole).toString().compare(llave, Qt::CaseInsensitive) == 0)
            return l->topLevelItem(i);
    return nullptr;
}

bool verdad(const Variant& v) { return !v.isNull() && !v.toText().isEmpty() && v.cBool(); }

bool buscarFila(ado::Recordset& rs, const QString& campo, const QString& valor) {
    if (rs.RecordCount() < 1) return false;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
        if (rs.Fields().Item(campo).Value().toText().compare(valor, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

void frmUsuarios::setAbridorPermiso(AbridorPermiso a) { abridorPermiso() = std::move(a); }

void frmUsuarios::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmUsuarios"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmUsuarios>(); });
}

frmUsuarios::frmUsuarios(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));
    // No control box: the window is closed from the main window's window bar.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowState(Qt::WindowMaximized);
    // The main window opens it once; a second request brings this one forward.
    setProperty("UnaInstancia", true);
    crearControles();
    Cargar();
}

frmUsuarios::~frmUsuarios() {
    if (ed_ && ed_->CN()) {
        if (ed_->TransaccionIniciada()) ed_->ROLLBACK();
        ed_->CerrarCN();
    }
}

void frmUsuarios::crearControles() {
    panelIzq_ = new QWidget(this);
    image1_ = new QLabel(panelIzq_);
    image1_->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(48, 48));
    image1_->setAlignment(Qt::AlignCenter);
    fraMenu_ = new QGroupBox(panelIzq_);
    toolbarMenu_ = new QToolBar(fraMenu_);
    toolbarMenu_->setOrientation(Qt::Vertical);
    toolbarMenu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* aUsuarios = toolbarMenu_->addAction(QStringLiteral("Usuarios     "));
    aUsuarios->setToolTip(QStringLiteral("Crear / Modificar Usuarios"));
    auto* aConfig = toolbarMenu_->addAction(QStringLiteral("Configuracion"));
    aConfig->setToolTip(QStringLiteral("Establecer configuracion general del Sistema"));
    connect(toolbarMenu_, &QToolBar::actionTriggered, this, [this](QAction* a) { ToolbarMenu_ButtonClick(a->text()); });
    fraLista_ = new QGroupBox(QStringLiteral("Lista  de Usuarios: "), panelIzq_);
    lstUsuarios_ = new QTreeWidget(fraLista_);
    lstUsuarios_->setHeaderLabels({QStringLiteral("Usuario"), QStringLiteral("Nombre")});
    lstUsuarios_->setRootIsDecorated(false);
    lstUsuarios_->setColumnWidth(0, 70);
    connect(lstUsuarios_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { LstUsuarios_ItemClick(i); });

    sst_ = new QTabWidget(this);
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    auto* tab2 = new QWidget;
    sst_->addTab(tab0, QStringLiteral("Informacion Basica"));
    sst_->addTab(tab1, QStringLiteral("Privilegios"));
    sst_->addTab(tab2, QStringLiteral("Perfil de Correo Electronico"));

    frame1_ = new QGroupBox(QStringLiteral("Inicio de Sesion: "), tab0);
    frame1_->setToolTip(QStringLiteral("Esta informacion se utiliza para Logearse en el Servidor"));
    frame2_ = new QGroupBox(QStringLiteral("Informacion Adicional: "), tab0);
    const char* etiquetas[] = {"Usuario:",           "Password",          "Confirme Password", "Nombre Completo:", "Nivel de Seguridad:",
                               "Grupo de Usuario:", "Puesto o Bodega", "No. de Caja",         "Email"};
    for (int i = 0; i < 9; ++i) {
        QGroupBox* marco = i < 3 ? frame1_ : frame2_;
        const int fila = i < 3 ? i : i - 3;
        auto* l = new QLabel(QString::fromLatin1(etiquetas[i]), marco);
        poner(l, 240, 360 + fila * 420, 2000, 300);
        txtUser_[i] = new QLineEdit(marco);
        poner(txtUser_[i], 2300, 330 + fila * 420, i == 8 || i == 3 ? 4500 : 2800, 330);
        txtUser_[i]->setReadOnly(true);
        txtUser_[i]->installEventFilter(this);
        connect(txtUser_[i], &QLineEdit::textChanged, this, [this, i] { cambioTexto(i); });
    }
    txtUser_[1]->setEchoMode(QLineEdit::Password);
    txtUser_[2]->setEchoMode(QLineEdit::Password);
    poner(frame1_, 240, 240, 7400, 1680);
    poner(frame2_, 240, 2040, 7400, 2940);
    buscarPto_ = new QToolButton(frame2_);
    buscarCaja_ = new QToolButton(frame2_);
    for (QToolButton* b : {buscarPto_, buscarCaja_}) b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    poner(buscarPto_, 5160, 330 + 3 * 420, 330, 330);
    poner(buscarCaja_, 5160, 330 + 4 * 420, 330, 330);
    connect(buscarPto_, &QToolButton::clicked, this, &frmUsuarios::BuscarPto_Click);
    connect(buscarCaja_, &QToolButton::clicked, this, &frmUsuarios::BuscarCaja_Click);

    auto lista = [this](QWidget* padre, const QStringList& columnas) {
        auto* l = new QTreeWidget(padre);
        l->setHeaderLabels(columnas);
        l->setRootIsDecorated(false);
        l->viewport()->installEventFilter(this);
        l->viewport()->setAcceptDrops(true);
        return l;
    };
    lstModulos_ = new QTreeWidget(tab1);
    lstModulos_->setHeaderLabels({QStringLiteral("Modulos")});
    lstModulos_->setRootIsDecorated(false);
    lstModulos_->header()->hide();
    connect(lstModulos_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { LstModulos_ItemClick(i); });
    lstPrivAsig_ = lista(tab1, {QStringLiteral("Cod"), QStringLiteral("Titulo"), QStringLiteral("Ver"), QStringLiteral("Add"),
                                QStringLiteral("Edit"), QStringLiteral("Del"), QStringLiteral("Filtro"), QStringLiteral("AddS"),
                                QStringLiteral("EditS"), QStringLiteral("DeleteS")});
    for (int c : {2, 3, 4, 5, 7, 8, 9}) {
        lstPrivAsig_->headerItem()->setData(c, Qt::UserRole, QStringLiteral("LOGICO"));
        lstPrivAsig_->setColumnWidth(c, 44);
    }
    lstPrivAsig_->setColumnWidth(0, 80);
    lstPrivAsig_->setColumnWidth(1, 160);
    lstPrivDisp_ = lista(tab1, {QStringLiteral("Cod"), QStringLiteral("Titulo")});
    lstPrivDisp_->setColumnWidth(0, 80);
    connect(lstPrivAsig_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
        if (i && lstPrivAsig_->isEnabled()) Interface(i);
    });
    const char* titulos[] = {"Modulos", "Privilegios Asignados", "Privilegios Disponibles"};
    for (int i = 0; i < 3; ++i) lblPriv_[i] = new QLabel(QString::fromLatin1(titulos[i]), tab1);
    const char* flechas[] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        cmdPasar_[i] = new TsrButton(tab1);
        cmdPasar_[i]->setCaption(QString::fromLatin1(flechas[i]));
        connect(cmdPasar_[i], &QAbstractButton::clicked, this, [this, i] { cmdPasar_Click(i); });
    }
    cmdPasar_[0]->hide();
    cmdPasar_[3]->hide();

    frame3_ = new QGroupBox(QStringLiteral("Parametros Cta: "), tab2);
    poner(frame3_, 240, 240, 7400, 3300);
    const char* correo[] = {"Servidor SMTP:", "Puerto:", "Cuenta:", "Clave:", "Confirme Clave:", "Enviado Por:"};
    for (int i = 0; i < 6; ++i) {
        const int fila = i < 5 ? i : 6;
        auto* l = new QLabel(QString::fromLatin1(correo[i]), frame3_);
        poner(l, 240, 360 + fila * 420, 2000, 300);
        txtMail_[i] = new QLineEdit(frame3_);
        poner(txtMail_[i], 2300, 330 + fila * 420, 4500, 330);
        txtMail_[i]->installEventFilter(this);
    }
    // The installation's public SMTP host, a setting.
    txtMail_[0]->setText(InstallationSettings::read(QStringLiteral("Correo"), QStringLiteral("ServidorSMTP")));
    txtMail_[1]->setText(QStringLiteral("465"));
    txtMail_[3]->setEchoMode(QLineEdit::Password);
    txtMail_[4]->setEchoMode(QLineEdit::Password);
    chkMail_[0] = new QCheckBox(QStringLiteral("Requiere Autenticacion"), frame3_);
    chkMail_[1] = new QCheckBox(QStringLiteral("Contraseña Segura"), frame3_);
    poner(chkMail_[0], 2300, 330 + 5 * 420, 2400, 330);
    poner(chkMail_[1], 4800, 330 + 5 * 420, 2400, 330);
    for (QCheckBox* c : chkMail_) c->installEventFilter(this);

    fraCmd_ = new QWidget(this);
    const char* comandos[] = {"Editar", "Nuevo Usuario", "Guardar", "Cancelar", "Eliminar Usuario", "Copiar privilegios..."};
    for (int i = 0; i < 6; ++i) {
        cmdUser_[i] = new TsrButton(fraCmd_);
        cmdUser_[i]->setCaption(QString::fromLatin1(comandos[i]));
        poner(cmdUser_[i], i * 2160, 0, 2100, 450);
        connect(cmdUser_[i], &QAbstractButton::clicked, this, [this, i] { CmdUser_Click(i); });
    }
    poner(fraCmd_, 0, 0, 6 * 2160 - 60, 450);
    connect(sst_, &QTabWidget::currentChanged, this, &frmUsuarios::cambioPestana);
    resize(TsrTwips::toPixels(15000), TsrTwips::toPixels(9000));
}

void frmUsuarios::Trampa(const QString& nombre, const std::function<void()>& cuerpo) {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    run.setTitle(QStringLiteral("Error Inesperado"));
    run.step(nombre, cuerpo);
}

QString frmUsuarios::BaseDatos() const {
    if (!ed_ || !ed_->CN()) return QString();
    try {
        return ed_->CN()->scalar(QStringLiteral("SELECT DATABASE()"));
    } catch (const std::exception&) {
        return QString();
    }
}

void frmUsuarios::Cargar() {
    SesionPrg& s = Sesion();
    ed_ = std::make_unique<TsrADO>();
    if (!s.fmED || !s.fmED->AbrirGemela(*ed_)) {
        const shell::DatosConexion& c = shell::ConexionPrg();
        Ask::msgBox(QStringLiteral("No se pudo establecer conexion a << ") + c.Host + QStringLiteral(" >> La Base de Datos << ") +
                    c.BaseDatosCompleta() + QStringLiteral(" >> No se Abrio"));
        ModoBotones(QStringLiteral("NAVEGACION"));
        for (TsrButton* b : cmdUser_) b->setEnabled(false);
        return;
    }
    conectado_ = true;
    if (s.nivelUsuario < 4) sst_->setTabVisible(1, false);
    // An administrator's session may hold the account rights itself; others are asked when a
    // step needs them.
    ConexionCuentas(false);
    if (s.nivelUsuario == 5) ed_->ExecuteSQL(QStringLiteral("UPDATE privilegios SET Filtro = '' WHERE ISNULL(Filtro); "));
    emailExiste_ = ed_->ExisteCampo(QStringLiteral("Usuarios"), QStringLiteral("Email")) ||
                   ed_->ExecuteSQL(QStringLiteral("ALTER TABLE Usuarios ADD COLUMN Email VarChar(60) DEFAULT '';"));
    TablasTemporales();
    CargarUsuarios();
    rsModulos_ = ed_->OpenRS(QStringLiteral("SELECT Titulo, IdMod FROM telvar_temporal.modudisp"));
    GeneralPRG::LlenarLista(lstModulos_, rsModulos_, QStringLiteral("Titulo"), QString(), QStringLiteral("Modulo"));
    ModoBotones(QStringLiteral("NAVEGACION"));
    cmdUser_[0]->setEnabled(false);
    EstablecerUsuario(s.usuario);
}

void frmUsuarios::TablasTemporales() {
    const SesionPrg& s = Sesion();
    auto quieto = [this](const QString& sql) { ed_->ExecuteSQL(sql); };
    quieto(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS telvar_temporal.privdisp;"));
    quieto(QStringLiteral("CREATE TEMPORARY TABLE telvar_temporal.privdisp SELECT p.CodForm, p.Titulo, p.VerEnMenu, p.PriAdd, p.PriEdit, "
                          "p.PriDelete, p.SecAdd, p.SecEdit, p.SecDelete, m.Tipo, p.DistinguirTE, "
                          "ROUND(LEFT(m.IdItem, 2)) AS Modulo, (MID(m.IdItem, 4, 1) + 0) AS SubModulo, p.Filtro, "
                          "p.Informacion FROM menu m INNER JOIN menup p ON p.CodForm = m.CodForm "
                          "WHERE m.Replica = 0 AND INSTR(p.Usos, ") +
           lit(QString::number(s.numTipoEmpresa)) + QStringLiteral(") > 0;"));
    quieto(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS telvar_temporal.modudisp;"));
    quieto(QStringLiteral("CREATE TEMPORARY TABLE telvar_temporal.modudisp SELECT DISTINCT ROUND(m.IdItem) AS IdMod, m.Titulo FROM menu m "
                          "WHERE m.Tipo = 'MOD' AND ROUND(m.IdItem) IN (SELECT Modulo FROM telvar_temporal.privdisp);"));
}

bool frmUsuarios::LeeDigestos() const {
    // Root's and Admin's sessions and an administrator's connection; no user's own account.
    return edAdministrador_ || esAdministradorCodigo(Sesion().usuario);
}

bool frmUsuarios::ConexionEscritura() {
    // The shared accounts of levels 0 to 3 may not write users or permissions: the window's
    // edits move to an administrator's connection, asked once.
    if (edAdministrador_ || ConexionAdministrador::SesionEscribeUsuarios()) return true;
    TsrADO* adm = ConexionCuentas();
    if (!adm) return false;
    auto gemela = std::make_unique<TsrADO>();
    if (!adm->AbrirGemela(*gemela)) return false;
    if (ed_ && ed_->CN()) ed_->CerrarCN();
    ed_ = std::move(gemela);
    edAdministrador_ = true;
    TablasTemporales();
    return true;
}

// --- modes and display ---

void frmUsuarios::ModoBotones(const QString& modo) {
    const QString m = modo.toUpper();
    if (m != QLatin1String("EDICION") && m != QLatin1String("NAVEGACION")) return;
    const bool ed = m == QLatin1String("EDICION");
    lstPrivDisp_->setEnabled(ed);
    lstPrivAsig_->setEnabled(ed);
    for (int i = 1; i <= 3; ++i) cmdPasar_[i]->setEnabled(ed);
    for (int i : {2, 3, 5}) cmdUser_[i]->setEnabled(ed);
    for (int i : {0, 1, 4}) cmdUser_[i]->setEnabled(!ed);
    // Only what the session's level may finish is offered: a new user needs the level box
    // (level 3), a deletion level 4.
    cmdUser_[1]->setVisible(Sesion().nivelUsuario >= 3);
    cmdUser_[4]->setVisible(Sesion().nivelUsuario >= 4);
    for (int i = 0; i < 3; ++i) txtUser_[i]->setReadOnly(!ed);
    for (int i = 3; i < 9; ++i) txtUser_[i]->setReadOnly(!(ed && Sesion().nivelUsuario > 2));
}

void frmUsuarios::CargarUsuarios() {
    if (!ed_ || !ed_->CN()) return;
    const SesionPrg& s = Sesion();
    const bool digest = LeeDigestos();
    QString sql = QStringLiteral("SELECT IdUsuario, IFNULL(Nombre, '') AS Nombre, IFNULL(Puesto, 0) AS Puesto, ") +
                  (digest ? QStringLiteral("PassWord") : QStringLiteral("'' AS PassWord")) + QStringLiteral(", "
                                 "IFNULL(Nivel, 0) AS Nivel, IFNULL(GrupoUser, '') AS GrupoUser, IFNULL(Caja, 0) AS Caja, "
                                 "IFNULL(Activo, 0) AS Activo");
    if (emailExiste_) sql += QStringLiteral(", Email");
    sql += QStringLiteral(" FROM usuarios");
    if (s.usuario != QLatin1String("root"))
        sql += QStringLiteral(" WHERE (IdUsuario <> 'root' AND Nivel < ") + QString::number(s.nivelUsuario) +
               QStringLiteral(") OR IdUsuario = ") + lit(s.usuario);
    rsUsuarios_ = ed_->OpenRS(sql);
    GeneralPRG::LlenarLista(lstUsuarios_, rsUsuarios_, QStringLiteral("IdUsuario"), QString(), QStringLiteral("UserList"),
                            QStringLiteral("User1"), QStringLiteral("U"));
    // Each user's code and name whole: the left panel widens to the list's columns.
    for (int c = 0; c < 2; ++c)
        lstUsuarios_->setColumnWidth(c, std::max({70, static_cast<QAbstractItemView*>(lstUsuarios_)->sizeHintForColumn(c),
                                                  lstUsuarios_->header()->sectionSizeHint(c)}));
    Acomodar();
}

void frmUsuarios::seleccionar(const QString& codigo) {
    if (QTreeWidgetItem* it = itemPorLlave(lstUsuarios_, QStringLiteral("U") + codigo)) {
        lstUsuarios_->scrollToItem(it);
        lstUsuarios_->setCurrentItem(it);
    }
}

bool frmUsuarios::EstablecerUsuario(const QString& codigo) {
    usuario_ = codigo;
    CargarUsuarios();
    if (!rsUsuarios_ || !buscarFila(*rsUsuarios_, QStringLiteral("IdUsuario"), codigo)) {
        // The window keeps what it shows; the user is told on the status line.
        estado(QStringLiteral("No se encontró el Usuario << ") + codigo + QStringLiteral(" >>"));
        return false;
    }
    ado::Recordset& rs = *rsUsuarios_;
    auto valor = [&](const char* campo) {
        const Variant v = rs.Fields().Item(QString::fromLatin1(campo)).Value();
        return v.isNull() ? QString() : v.toText();
    };
    cargando_ = true;
    txtUser_[0]->setText(valor("IdUsuario"));
    txtUser_[1]->setText(valor("PassWord"));
    txtUser_[2]->setText(txtUser_[1]->text());
    txtUser_[3]->setText(valor("Nombre"));
    txtUser_[4]->setText(valor("Nivel"));
    txtUser_[5]->setText(valor("GrupoUser"));
    txtUser_[6]->setText(valor("Puesto"));
    txtUser_[7]->setText(valor("Caja"));
    txtUser_[8]->setText(emailExiste_ ? valor("Email") : QString());
    cargando_ = false;
    lstPrivAsig_->clear();
    lstPrivDisp_->clear();
    if (!nuevo_ && !edicion_) cmdUser_[0]->setEnabled(true);
    seleccionar(codigo);
    lstUsuarios_->setFocus();
    return true;
}

void frmUsuarios::LstUsuarios_ItemClick(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->data(0, Qt::UserRole).toString().compare(QStringLiteral("U") + usuario_, Qt::CaseInsensitive) == 0) return;
    if (cambios_) {
        const int r = Ask::msgBox(QStringLiteral("Desea guardar los cambios efectuado al Usuario: ") + usuario_,
                                  vbYesNoCancel, QStringLiteral("Cambios en iformacion Basica"));
        if (r == vbCancel) {
            seleccionar(usuario_);
            return;
        }
        CmdUser_Click(r == vbYes ? 2 : 3);
        // A save stopped by its checks keeps the edit open on this user: the click is dropped,
        // so that nothing typed for him is saved onto another.
        if (nuevo_ || edicion_) {
            seleccionar(usuario_);
            return;
        }
    }
    EstablecerUsuario(item->text(0));
}

void frmUsuarios::cambioTexto(int i) {
    if (cargando_ || !(nuevo_ || edicion_)) return;
    cambios_ = true;
    if (i == 1 || i == 2) claveCambiada_ = true;
}

bool frmUsuarios::eventFilter(QObject* o, QEvent* e) {
    // Drag and drop between the form lists.
    for (QTreeWidget* l : {lstPrivAsig_, lstPrivDisp_}) {
        if (!l || o != l->viewport()) continue;
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            QTreeWidgetItem* it = l->currentItem();
            if ((m->buttons() & Qt::LeftButton) && it && l->isEnabled()) {
                IniciarArrastre(l);
                auto* drag = new QDrag(l);
                auto* datos = new QMimeData;
                datos->setText(it->text(0));
                drag->setMimeData(datos);
                drag->exec(Qt::MoveAction);
                return true;
            }
        } else if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData()->hasText()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            Soltar(l, d->mimeData()->text());
            d->acceptProposedAction();
            return true;
        }
        return QWidget::eventFilter(o, e);
    }
    auto* w = qobject_cast<QWidget*>(o);
    int caja = -1;
    for (int i = 0; i < 9; ++i)
        if (o == txtUser_[i]) caja = i;
    if (w && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        ColorFoco(w, e->type() == QEvent::FocusIn);
        if (auto* t = qobject_cast<QLineEdit*>(w); t && e->type() == QEvent::FocusIn) t->setSelection(0, 100);
    }
    if (caja >= 0 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString c = k->text();
        const bool tecla = (c.size() == 1 && c[0].isPrint()) || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (caja == 0 && !nuevo_ && tecla) return true;
        if (caja == 4 && tecla) {
            if (txtUser_[4]->isReadOnly()) return true;
            // One digit, not above the session user's own level; anything else is refused.
            txtUser_[4]->clear();
            if (c.size() == 1 && c[0].isDigit() && c.toInt() <= Sesion().nivelUsuario) txtUser_[4]->setText(c);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- pick buttons, tabs, toolbar, layout, closing ---

void frmUsuarios::elegir(const QString& sql, int caja) {
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    // The list opens in any mode; only an edit takes the choice.
    if (!GeneralBD::BuscarEnLista(QStringLiteral("800; 4000"), QString(), 0, valor, sql, descripcion, registro, filas) ||
        !(nuevo_ || edicion_))
        return;
    txtUser_[caja]->setText(valor.toText());
    txtUser_[caja]->setToolTip(descripcion);
}

void frmUsuarios::BuscarPto_Click() { elegir(QStringLiteral("SELECT * FROM puestos"), 6); }

void frmUsuarios::BuscarCaja_Click() { elegir(QStringLiteral("SELECT * FROM cajas"), 7); }

void frmUsuarios::cambioPestana(int indice) {
    if ((indice == 1 || indice == 2) && cambios_)
        Ask::msgBox(QStringLiteral("Hay Cambios sin Guardar en Información Básica. Se recomienda Guardar antes de Continuar"));
    pestana_ = indice;
    Acomodar();
}

void frmUsuarios::ToolbarMenu_ButtonClick(const QString& caption) {
    const QString c = caption.trimmed().toUpper();
    if (c != QLatin1String("USUARIOS") && c != QLatin1String("CONFIGURACION")) return;
    const bool ver = c == QLatin1String("USUARIOS");
    fraLista_->setVisible(ver);
    sst_->setVisible(ver);
    fraCmd_->setVisible(ver);
}

void frmUsuarios::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // As a child of the main window: maximised, without a control box (the main window's
    // close button closes it).
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized()) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        sub->showMaximized();
    }
}

void frmUsuarios::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Acomodar();
}

void frmUsuarios::Acomodar() {
    // Small windows give negative sizes: they are left as they come.
    const int ancho = tw(width()), alto = tw(height());
    // The list's columns, frame and margins; the panel keeps at least its own width and leaves
    // the window two thirds of it.
    const int lista = lstUsuarios_->columnWidth(0) + lstUsuarios_->columnWidth(1) + 2 * lstUsuarios_->frameWidth() +
                      lstUsuarios_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int panel = std::max(2550, std::min(tw(lista) + 80 + 90 + 30, ancho / 3));
    const auto pos = [](QWidget* w, int l, int t, int a, int h) {
        if (a > 0 && h > 0) poner(w, l, t, a, h);
    };
    pos(sst_, panel, 30, ancho - panel - 60, alto - 760);
    pos(panelIzq_, 0, 0, panel, alto);
    pos(image1_, 40, 60, panel - 100, 900);
    pos(fraMenu_, 40, 1000, panel - 80, 1200);
    pos(toolbarMenu_, 60, 120, panel - 200, 1000);
    pos(fraLista_, 40, 2260, panel - 80, alto - 60 - 2260);
    pos(lstUsuarios_, 30, 360, panel - 80 - 90, alto - 60 - 2260 - 420);
    // The pages are the tab control less its tab bar and frame (the pages themselves are laid
    // out later than this).
    const int tabAncho = tw(sst_->width()) - 60, tabAlto = tw(sst_->height() - sst_->tabBar()->height()) - 60;
    if (pestana_ == 0) {
        const QRect f2 = frame2_->geometry();
        pos(frame2_, tw(f2.left()), tw(f2.top()), tabAncho - tw(f2.left()) - 300, tw(f2.height()));
    } else if (pestana_ == 1) {
        const int izq = 300, ancMod = 2000;
        pos(lstModulos_, izq, 1000, ancMod, tabAlto - 1300);
        const int libre = tabAncho - ancMod - izq - 600;
        const int izqAsig = ancMod + 2 * izq, ancAsig = libre * 5 / 8 - 400;
        const int izqDisp = izqAsig + ancAsig + izq + 400, ancDisp = libre * 3 / 8 - 400;
        pos(lstPrivAsig_, izqAsig, 1000, ancAsig, tabAlto - 1300);
        pos(lstPrivDisp_, izqDisp, 1000, ancDisp, tabAlto - 1300);
        pos(lblPriv_[0], izq, 660, ancMod, 300);
        pos(lblPriv_[1], izqAsig, 660, ancAsig, 300);
        pos(lblPriv_[2], izqDisp, 660, ancDisp, 300);
        const int hueco = izqAsig + ancAsig, centro = hueco + (izqDisp - hueco) / 2;
        for (int i = 0; i < 4; ++i) pos(cmdPasar_[i], centro - 300, 1600 + i * 600, 600, 450);
    }
    const QRect c = fraCmd_->geometry();
    pos(fraCmd_, ancho - tw(c.width()) - 200, alto - tw(c.height()) - 60, tw(c.width()), tw(c.height()));
}

void frmUsuarios::closeEvent(QCloseEvent* e) {
    if (ed_ && ed_->TransaccionIniciada()) {
        Ask::msgBox(QStringLiteral("Primero debe Cancelar o Guardar"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// --- record commands ---

void frmUsuarios::CmdUser_Click(int index) {
    if (txtUser_[0]->text().isEmpty() && index != 1 && index != 3) return;
    switch (index) {
    case 0: Trampa(QStringLiteral("Editar"), [this] { Editar(); }); break;
    case 1: Trampa(QStringLiteral("Nuevo Usuario"), [this] { NuevoUsuario(); }); break;
    case 2: Trampa(QStringLiteral("Guardar"), [this] { Guardar(); }); break;
    case 3: Trampa(QStringLiteral("Cancelar"), [this] { Cancelar(); }); break;
    case 4: Trampa(QStringLiteral("Eliminar Usuario"), [this] { Eliminar(); }); break;
    case 5: Trampa(QStringLiteral("Copiar privilegios"), [this] { CopiarPrivilegios(); }); break;
    default: break;
    }
}

void frmUsuarios::Editar() {
    if (!ConexionEscritura() || !ed_->BEGIN()) return;
    ModoBotones(QStringLiteral("EDICION"));
    edicion_ = true;
    claveCambiada_ = false;
    txtUser_[1]->setFocus();
    cambios_ = false;
}

void frmUsuarios::NuevoUsuario() {
    if (Sesion().nivelUsuario < 3) {
        Ask::msgBox(QStringLiteral("Usted no tiene privilegios Suficientes para Crear Usuarios"));
        return;
    }
    if (!ConexionEscritura()) return;
    cargando_ = true;
    for (QLineEdit* t : txtUser_) t->clear();
    cargando_ = false;
    cambios_ = false;
    if (ed_->BEGIN()) {
        ModoBotones(QStringLiteral("EDICION"));
        nuevo_ = true;
        claveCambiada_ = false;
        txtUser_[0]->setFocus();
        return;
    }
    if (ed_->LastErrorNumber() == 180)
        Ask::msgBox(ed_->LastErrorDesc());
    else
        Ask::msgBox(QStringLiteral("Ocurrio el eror ") + QString::number(ed_->LastErrorNumber()) + QStringLiteral(": ") +
                    ed_->LastErrorDesc());
}

void frmUsuarios::Guardar() {
    if (cambios_) {
        if (nuevo_) usuario_ = txtUser_[0]->text().trimmed();
        if (nuevo_ && CuentasServidor::NombreReservado(usuario_)) {
            Ask::msgBox(QStringLiteral("El nombre << ") + usuario_ +
                            QStringLiteral(" >> está reservado para las cuentas del Servidor. Escoja otro nombre de usuario"),
                        vbInformation);
            return;
        }
        // The server's account names hold no character beyond the basic plane (an emoji).
        if (nuevo_ && std::any_of(usuario_.cbegin(), usuario_.cend(), [](QChar c) { return c.isSurrogate(); })) {
            Ask::msgBox(QStringLiteral("El nombre << ") + usuario_ +
                            QStringLiteral(" >> tiene caracteres (como emojis) que el Servidor no admite en el nombre de una "
                                           "cuenta. Escoja otro nombre de usuario"),
                        vbInformation);
            return;
        }
        if (claveCambiada_ && txtUser_[1]->text() != txtUser_[2]->text()) {
            Ask::msgBox(QStringLiteral("El PassWord y la Confirmación no concuerdan. Se distingue entre Mayusculas y Minusculas"),
                        vbInformation);
            return;
        }
        const QString clave = txtUser_[1]->text();
        const int nivel = numeroInicial(txtUser_[4]->text());
        if (nivel > Sesion().nivelUsuario) {
            Ask::msgBox(QStringLiteral("No puede crear una Cuenta con un nivel superior al Suyo"), vbInformation);
            return;
        }
        QString grupo = txtUser_[5]->text().trimmed();
        if (grupo.contains(QLatin1String("SOPORTE")) && Sesion().usuario.toUpper() != QLatin1String("ROOT")) {
            Ask::msgBox(QStringLiteral("Usted no esta Autorizado a Crear usuarios en el Grupo Soporte"));
            grupo = grupo.remove(QStringLiteral("SOPORTE")).trimmed();
            txtUser_[5]->setText(grupo);
        }
        if (!VbConvert::isNumeric(Variant(txtUser_[6]->text()))) {
            Ask::msgBox(QStringLiteral("Debe digitar un valor numerico para la variable Puesto o Bodega"));
            return;
        }
        const int puesto = Variant(txtUser_[6]->text()).cLng();
        Variant caja = Variant::null();
        if (VbConvert::isNumeric(Variant(txtUser_[7]->text()))) {
            const int n = Variant(txtUser_[7]->text()).cLng();
            if (n != 255) caja = Variant(n);
        } else if (!txtUser_[7]->text().trimmed().isEmpty()) {
            Ask::msgBox(QStringLiteral("Debe digitar un valor numerico para la variable Caja"));
            return;
        }
        const QString nombre = txtUser_[3]->text().trimmed();
        const QString email = txtUser_[8]->text();
        // A new user's password travels bound (the server makes its digest); a changed one as its digest.
        QList<ado::ParamValue> valores;
        QString sql;
        if (nuevo_) {
            sql = QStringLiteral("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, GrupoUser, Puesto, Caja") +
                  (emailExiste_ ? QStringLiteral(", Email") : QString()) + QStringLiteral(") VALUES (?, PASSWORD(?)") +
                  QStringLiteral(", ?, ?, ?, ?, ?") + (emailExiste_ ? QStringLiteral(", ?") : QString()) + QStringLiteral(")");
            valores << ado::ParamValue::of(Variant(usuario_));
        } else {
            sql = QStringLiteral("UPDATE usuarios SET ") +
                  QStringLiteral("Nombre = ?, Nivel = ?, GrupoUser = ?, Puesto = ?, Caja = ?") +
                  (emailExiste_ ? QStringLiteral(", Email = ?") : QString()) + QStringLiteral(" WHERE IdUsuario = ?");
        }
        if (nuevo_) valores << ado::ParamValue::of(Variant(clave));
        valores << ado::ParamValue::of(Variant(nombre))
                << ado::ParamValue::of(Variant(nivel)) << ado::ParamValue::of(Variant(grupo))
                << ado::ParamValue::of(Variant(puesto)) << ado::ParamValue::of(caja);
        if (emailExiste_) valores << ado::ParamValue::of(Variant(email));
        if (!nuevo_) valores << ado::ParamValue::of(Variant(usuario_));
        bool ok = true;
        try {
            ed_->CN()->executePrepared(sql, valores);
        } catch (const std::exception&) {
            ok = false;
        }
        // The stored digest is written again only when a new password was typed.
        if (ok && !nuevo_ && claveCambiada_) ok = CuentasServidor::GuardarClaveUsuario(*ed_, usuario_, clave);
        if (!ok) {
            Ask::msgBox(QStringLiteral("Ocurrio un error no se guardaron los Datos"));
            return;
        }
    }
    if (!ed_->COMMIT()) {
        Ask::msgBox(QStringLiteral("La sentencia [COMMIT] no se pudo ejecutar"));
        return;
    }
    if (cambios_) {
        // The row is committed by now; only an administrator's connection reads its digest.
        QString leida;
        if (LeeDigestos()) {
            ado::ConnectionPtr cn = ed_->CN();
            leida = scripts::BD_ADO::BuscarValor(QStringLiteral("usuarios"), QStringLiteral("IdUsuario"), usuario_,
                                                 QStringLiteral("PassWord"), QStringLiteral("'"), std::nullopt, &cn);
        }
        cargando_ = true;
        txtUser_[1]->setText(leida);
        txtUser_[2]->setText(leida);
        cargando_ = false;
    }
    DespuesDeGuardar();
    ModoBotones(QStringLiteral("NAVEGACION"));
    const bool eraNuevo = nuevo_;
    nuevo_ = edicion_ = claveCambiada_ = cambios_ = false;
    if (eraNuevo) {
        CargarUsuarios();
        EstablecerUsuario(usuario_);
    }
}

void frmUsuarios::Cancelar() {
    nuevo_ = edicion_ = claveCambiada_ = cambios_ = false;
    ed_->ROLLBACK();
    ModoBotones(QStringLiteral("NAVEGACION"));
    if (ed_->LastErrorNumber() == 180) Ask::msgBox(ed_->LastErrorDesc());
}

// --- server accounts ---

TsrADO* frmUsuarios::ConexionCuentas(bool preguntar) {
    return admin_.Abrir(preguntar, ed_ ? ed_->DireccionIP() : QString(), BaseDatos());
}

void frmUsuarios::DespuesDeGuardar() {
    const QString codigo = txtUser_[0]->text().trimmed();
    usuario_ = codigo;
    const int nivel = Variant(txtUser_[4]->text().trimmed().isEmpty() ? QStringLiteral("0") : txtUser_[4]->text()).cLng();
    const bool administrador = esAdministradorCodigo(codigo);
    const bool propia = nivel > 3 || administrador;
    // Only a session that may see such accounts has anything to bring in line.
    if (!propia && Sesion().nivelUsuario < 4) return;
    TsrADO* ed = ConexionCuentas();
    if (!ed) return;
    CuentaUsuario::Actualizar(*ed, codigo, nivel, claveCambiada_, BaseDatos());
}

// --- deletion and copy ---

bool frmUsuarios::EliminarUsuario(const QString& codigo, TsrADO& ed) {
    bool ok = false;
    try {
        if (!ed.BEGIN()) return false;
        ok = ed.ExecuteSQL(QStringLiteral("DELETE FROM privilegios WHERE CodUser = ") + lit(codigo)) &&
             ed.ExecuteSQL(QStringLiteral("DELETE FROM usuarios WHERE IdUsuario = ") + lit(codigo)) &&
             ed.ExecuteSQL(QStringLiteral("UPDATE permisos_especiales SET UsuariosPermitidos = REPLACE(UsuariosPermitidos, ") +
                           lit(QLatin1Char('{') + codigo + QLatin1Char('}')) + QStringLiteral(", '')")) &&
             ed.COMMIT();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok && ed.TransaccionIniciada()) ed.ROLLBACK();
    return ok;
}

void frmUsuarios::Eliminar() {
    const QString codigo = usuario_;
    const SesionPrg& s = Sesion();
    if (esAdministradorCodigo(codigo)) {
        Ask::msgBox(QStringLiteral("Esta cuenta no se puede Eliminar"));
        return;
    }
    if (s.nivelUsuario < 4) {
        Ask::msgBox(QStringLiteral("Usted no tiene privilegios Suficientes para Eliminar Usuarios"));
        return;
    }
    if (numeroInicial(txtUser_[4]->text()) >= s.nivelUsuario && !esAdministradorCodigo(s.usuario)) {
        Ask::msgBox(QStringLiteral("No se le permite Eliminar una cuenta de un Nivel Superior o Igual al Suyo"));
        return;
    }
    if (Ask::msgBox(QStringLiteral("Está seguro que desea Eliminar el Usuario << ") + codigo + QStringLiteral(" >>"), vbYesNo) !=
        vbYes)
        return;
    if (!EliminarUsuario(codigo, *ed_)) return;
    delete itemPorLlave(lstUsuarios_, QStringLiteral("U") + codigo);
    TsrADO* ed = ConexionCuentas();
    QStringList hosts;
    if (!ed || !CuentasServidor::HostsCuenta(*ed, codigo, hosts) || hosts.isEmpty()) {
        EstablecerUsuario(s.usuario);
        return;
    }
    const QString servidor = ed_->DireccionIP();
    const QString texto =
        QStringLiteral("El Usuario << ") + codigo + QStringLiteral(" >> ha sido eliminado exitosamente de esta Empresa ") + kCrLf +
        QStringLiteral("Si desea puede eliminarlo tambien del Servidor << ") + servidor +
        QStringLiteral(" >>, pero tenga en cuenta que si hay mas de una Empresa instalada en el Servidor el usuario << ") +
        codigo + QStringLiteral(" >> perderá Acceso a todas las Empresas") + kCrLf + kCrLf +
        QStringLiteral("¿Desea eliminarlo tambien del Servidor << ") + servidor + QStringLiteral(" >>?");
    if (Ask::msgBox(texto, vbYesNo, QStringLiteral("ADVERTENCIA")) == vbYes) {
        // DROP USER takes every grant of the account with it.
        CuentasServidor::EliminarCtaMySQL(*ed, codigo);
    }
    EstablecerUsuario(s.usuario);
}

void frmUsuarios::CopiarPrivilegios() {
    if (!(nuevo_ || edicion_)) return;
    const QString destino = txtUser_[0]->text().trimmed();
    if (esAdministradorCodigo(destino)) {
        Ask::msgBox(QStringLiteral("Esta opción NO está permitida para el usuario [") + destino + QLatin1Char(']'));
        return;
    }
    if (!VbConvert::isNumeric(Variant(txtUser_[4]->text()))) {
        Ask::msgBox(QStringLiteral("No ha especificado un Nivel de Seguridad válido para este Usuario"));
        return;
    }
    const double nivel = Variant(txtUser_[4]->text()).cDbl();
    if (nivel < 0 || nivel > 5) {
        Ask::msgBox(QStringLiteral("El Nivel de Seguridad debe ser un valor entre 0 y 5"));
        return;
    }
    Variant elegido;
    QString descripcion, registro;
    long long filas = 0;
    const QString sql = QStringLiteral("SELECT IdUsuario AS Codigo, Nombre, Nivel, GrupoUser FROM usuarios WHERE IdUsuario <> "
                                       "'root' AND IdUsuario <> ") +
                        lit(destino) + QStringLiteral(" AND Nivel <= ") + QString::number(int(nivel)) +
                        QStringLiteral(" ORDER BY IdUsuario");
    if (!GeneralBD::BuscarEnLista(QStringLiteral("1200; 6000; 600; 3000"), QString(), 0, elegido, sql, descripcion, registro,
                                  filas)) {
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return;
    }
    const QString origen = elegido.toText();
    const QString texto =
        QStringLiteral("Esta opción le permite copiar todos los privilegios del Usuario [") + origen +
        QStringLiteral("] al Usuario [") + destino + QLatin1Char(']') + kCrLf + kCrLf +
        QStringLiteral("ADICIONAR: Adiciona a [") + destino + QStringLiteral("] los permisos de [") + origen +
        QStringLiteral("] que no tenga ") + kCrLf + QStringLiteral("REEMPLAZAR: Quita los privilegios actuales de [") + destino +
        QStringLiteral("] y le establece los de [") + origen + QLatin1Char(']') + kCrLf + kCrLf +
        QStringLiteral("¿Que desea hacer?");
    const int r = DlgPersonal::MensajePersonal(QStringLiteral("Copiar privilegios desde ..."), texto,
                                               QStringLiteral("Adicionar; Reemplazar; Solo Permisos Esp.; Cancelar"), 0, 3, 2500);
    const QString llaveOrigen = QLatin1Char('{') + origen + QLatin1Char('}');
    const QString llaveDestino = QLatin1Char('{') + destino + QLatin1Char('}');
    if (r == 3) return;
    if (r == 2) {
        // Set-based: every list that has the source and not yet the target.
        if (!ed_->ExecuteSQL(QStringLiteral("UPDATE permisos_especiales SET UsuariosPermitidos = REPLACE(UsuariosPermitidos, ") +
                             lit(llaveOrigen) + QStringLiteral(", ") + lit(llaveOrigen + QLatin1Char(' ') + llaveDestino) +
                             QStringLiteral(") WHERE INSTR(UsuariosPermitidos, ") + lit(llaveOrigen) +
                             QStringLiteral(") > 0 AND INSTR(UsuariosPermitidos, ") + lit(llaveDestino) +
                             QStringLiteral(") = 0"))) {
            Ask::msgBox(QStringLiteral("No fué posible copiar permisos especiales desde [") + origen + QLatin1Char(']'));
            return;
        }
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return;
    }
    if (r == 1 && !ed_->ExecuteSQL(QStringLiteral("DELETE FROM privilegios WHERE CodUser = ") + lit(destino))) {
        Ask::msgBox(QStringLiteral("No fué posible quitar los privilegios actuales del usuario [") + destino + QLatin1Char(']'));
        return;
    }
    if (!ed_->ExecuteSQL(QStringLiteral("REPLACE INTO privilegios (CodUser, CodForm, Ver, Buscar, PriInsertar, PriEditar, "
                                        "PriEliminar, SecInsertar, SecEditar, SecEliminar, Filtro) SELECT ") +
                         lit(destino) +
                         QStringLiteral(", CodForm, Ver, Buscar, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, "
                                        "SecEliminar, Filtro FROM privilegios WHERE CodUser = ") +
                         lit(origen))) {
        Ask::msgBox(QStringLiteral("No fué posible reemplazar los privilegios del usuario [") + destino +
                        QStringLiteral("] a partir del usuario [") + origen + QStringLiteral("]") + kCrLf +
                        QStringLiteral("Se recomienda << Cancelar >> antes de hacer mas cambios"),
                    vbCritical, QStringLiteral("ADVERTENCIA..."));
        return;
    }
    Ask::msgBox(QStringLiteral("Proceso terminado"));
}

// --- per-form privileges ---

void frmUsuarios::LstModulos_ItemClick(QTreeWidgetItem* item) {
    if (!item || !rsModulos_) return;
    const QString titulo = item->data(0, Qt::UserRole).toString();
    if (!buscarFila(*rsModulos_, QStringLiteral("Titulo"), titulo)) return;
    const QString modulo = QString::number(rsModulos_->Fields().Item(QStringLiteral("IdMod")).Value().cLng());
    if (!rsUsuarios_ || !buscarFila(*rsUsuarios_, QStringLiteral("IdUsuario"), usuario_)) {
        Ask::msgBox(QStringLiteral("Primero debe seleccionar usuario"));
        return;
    }
    const QString usuario = lit(rsUsuarios_->Fields().Item(QStringLiteral("IdUsuario")).Value().toText());
    if (auto rs = ed_->OpenRS(QStringLiteral("SELECT CodForm, Titulo FROM telvar_temporal.privdisp WHERE Modulo = ") + modulo +
                              QStringLiteral(" AND CodForm NOT IN (SELECT CodForm FROM privilegios WHERE CodUser = ") +
                              usuario + QLatin1Char(')')))
        GeneralPRG::LlenarLista(lstPrivDisp_, rs, QStringLiteral("CodForm"), QString(), QStringLiteral("Form"),
                                QStringLiteral("Form"));
    if (auto rs = ed_->OpenRS(
            QStringLiteral("SELECT d.CodForm, d.Titulo, IF(d.VerEnMenu = 0, 0, IF(d.VerEnMenu = 1, -1, p.Ver)) AS Ver, "
                           "p.PriInsertar, p.PriEditar, p.PriEliminar, IFNULL(p.Filtro, '') AS Filtro, p.SecInsertar, "
                           "p.SecEditar, p.SecEliminar FROM privilegios p INNER JOIN telvar_temporal.privdisp d ON d.CodForm = p.CodForm "
                           "WHERE p.CodUser = ") +
            usuario + QStringLiteral(" AND d.Modulo = ") + modulo))
        GeneralPRG::LlenarLista(lstPrivAsig_, rs, QStringLiteral("CodForm"), QString(), QStringLiteral("Form"),
                                QStringLiteral("Form"));
    RsPriv = ed_->OpenRS(QStringLiteral("SELECT CodForm, Titulo, VerEnMenu, PriAdd, PriEdit, PriDelete, SecAdd, SecEdit, "
                                        "SecDelete, Filtro FROM telvar_temporal.privdisp WHERE Modulo = ") +
                         modulo);
}

void frmUsuarios::AsignarPermiso(const QString& codigo) {
    if (!RsPriv || !buscarFila(*RsPriv, QStringLiteral("CodForm"), codigo)) return;
    if (!ed_->ExecuteSQL(QStringLiteral("INSERT INTO privilegios (CodUser, CodForm) VALUES (") + lit(usuario_) +
                         QStringLiteral(", ") + lit(codigo) + QLatin1Char(')')))
        return;
    QTreeWidgetItem* viejo = itemPorLlave(lstPrivDisp_, codigo);
    auto* nuevo = new QTreeWidgetItem(lstPrivAsig_);
    nuevo->setText(0, viejo ? viejo->text(0) : codigo);
    nuevo->setData(0, Qt::UserRole, viejo ? viejo->data(0, Qt::UserRole) : QVariant(codigo));
    if (viejo) nuevo->setIcon(0, viejo->icon(0));
    delete viejo;
    ado::Recordset& rs = *RsPriv;
    const QString textos[] = {rs.Fields().Item(QStringLiteral("Titulo")).Value().toText(),
                              QStringLiteral("Si"),
                              QStringLiteral("No"),
                              QStringLiteral("No"),
                              QStringLiteral("No"),
                              QString(),
                              QStringLiteral("No"),
                              QStringLiteral("No"),
                              QStringLiteral("No")};
    for (int i = 0; i < 9; ++i) nuevo->setText(i + 1, textos[i]);
    const Variant filtro = rs.Fields().Item(QStringLiteral("Filtro")).Value();
    bool abrir = !filtro.isNull() && !filtro.toText().isEmpty();
    for (const char* c : {"PriAdd", "PriEdit", "PriDelete", "SecAdd", "SecEdit", "SecDelete"})
        abrir = abrir || verdad(rs.Fields().Item(QString::fromLatin1(c)).Value());
    lstPrivAsig_->setCurrentItem(nuevo);
    if (abrir) Interface(nuevo);
}

void frmUsuarios::QuitarPermiso(const QString& codigo) {
    if (!ed_->ExecuteSQL(QStringLiteral("DELETE FROM privilegios WHERE CodUser = ") + lit(usuario_) +
                         QStringLiteral(" AND CodForm = ") + lit(codigo)))
        return;
    QTreeWidgetItem* viejo = itemPorLlave(lstPrivAsig_, codigo);
    if (!viejo) return;
    auto* nuevo = new QTreeWidgetItem(lstPrivDisp_);
    nuevo->setText(0, viejo->text(0));
    nuevo->setData(0, Qt::UserRole, viejo->data(0, Qt::UserRole));
    nuevo->setIcon(0, viejo->icon(0));
    nuevo->setText(1, viejo->text(1));
    delete viejo;
}

void frmUsuarios::Interface(QTreeWidgetItem* item) {
    if (!item || !RsPriv || RsPriv->RecordCount() < 1) return;
    if (!buscarFila(*RsPriv, QStringLiteral("CodForm"), item->text(0))) return;
    dlgPermiso dlg(this);
    dlg.setFrmPadre(this);
    dlg.txtCampo(0)->setText(item->text(0));
    dlg.txtCampo(1)->setText(item->text(1));
    dlg.setFiltro(item->text(6));
    const Variant tipoFiltro = RsPriv->Fields().Item(QStringLiteral("Filtro")).Value();
    if (!tipoFiltro.isNull()) dlg.txtCampo(2)->setProperty("tag", tipoFiltro.toText());
    const int ver = RsPriv->Fields().Item(QStringLiteral("VerEnMenu")).Value().cLng();
    const auto si = [&](int col) { return item->text(col).toUpper() == QLatin1String("SI"); };
    dlg.ChkP(0)->setEnabled(ver != 0 && ver != 1);
    dlg.ChkP(0)->setChecked(ver == 1 || (ver != 0 && si(2)));
    for (int i = 1; i <= 3; ++i) dlg.ChkP(i)->setChecked(si(i + 2));
    for (int i = 4; i <= 6; ++i) dlg.ChkP(i)->setChecked(si(i + 3));
    if (abridorPermiso())
        abridorPermiso()(dlg);
    else
        dlg.exec();
    if (!dlg.Ok) return;
    if (!ed_->ExecuteSQL(dlg.GenerarSQL(usuario_))) return;
    const auto texto = [&](int i) { return dlg.ChkP(i)->isChecked() ? QStringLiteral("Si") : QStringLiteral("No"); };
    for (int i = 0; i <= 3; ++i) item->setText(i + 2, texto(i));
    item->setText(6, dlg.Filtro());
    for (int i = 4; i <= 6; ++i) item->setText(i + 3, texto(i));
}

void frmUsuarios::cmdPasar_Click(int index) {
    if (index == 1 && lstPrivDisp_->topLevelItemCount() > 0 && lstPrivDisp_->currentItem())
        AsignarPermiso(lstPrivDisp_->currentItem()->text(0));
    else if (index == 2 && lstPrivAsig_->topLevelItemCount() > 0 && lstPrivAsig_->currentItem())
        QuitarPermiso(lstPrivAsig_->currentItem()->text(0));
}

void frmUsuarios::IniciarArrastre(QTreeWidget* origen) {
    marcaArrastre_ = origen == lstPrivAsig_ ? QStringLiteral("LSTPRIVASIG")
                     : origen == lstPrivDisp_ ? QStringLiteral("LSTPRIVDISP")
                                              : QString();
}

void frmUsuarios::Soltar(QTreeWidget* destino, const QString& texto) {
    const QString marca = marcaArrastre_.toUpper();
    marcaArrastre_.clear();
    if (destino == lstPrivAsig_) {
        if (!RsPriv || RsPriv->RecordCount() < 1) return;
        if (marca == QLatin1String("LSTPRIVDISP")) AsignarPermiso(texto.trimmed());
    } else if (destino == lstPrivDisp_ && marca == QLatin1String("LSTPRIVASIG")) {
        QuitarPermiso(texto.trimmed().toUpper());
    }
}

}  // namespace telvar::security
