#pragma once
// "Forms": root's window over the central configuration database. It lists the form
// definitions and the report definitions by menu item, downloads one into a file to edit,
// stores definition files dropped on it, and deletes a definition dropped on the bin once the
// deletion is authorised again. The guest connection `ED` only reads; what the window writes
// goes over a maintenance account root types once per window, held in memory only.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "Recordset.h"
#include "TsrADO.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvar::schema {

class frmSoporte : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ED READ EDObjeto WRITE setEDObjeto)
public:
    explicit frmSoporte(QWidget* parent = nullptr);
    ~frmSoporte() override;

    // The connection to the central database; empty when the opener could not connect.
    dbaccess::TsrADO* ED() const { return ed_; }
    void setED(dbaccess::TsrADO* ed) { ed_ = ed; }

    ado::RecordsetPtr RsForms;
    ado::RecordsetPtr RsMenu;
    QString OrigenDrag;

    QTabBar* SstAct;
    QTreeWidget* LstForms;
    QTreeWidget* tv;
    QTreeWidget* ListVistas;
    QTreeWidget* LstReportes;
    QGroupBox* fraMantenimiento;
    QPushButton* cmdExportar[3];
    QLabel* picPapelera;

    void Form_Load();
    void CargarReportes();
    void QuitarForm(const QString& IdKey);
    void QuitarRpt(const QString& IdKey, const QString& IdRpt);
    static QString ObtenerNombre(const QString& Ruta);
    static QTreeWidgetItem* ObtenerNodo(QTreeWidget* oTv, const QString& ClaveNodo);

    void SstAct_Click();
    void LstForms_DblClick();
    void tv_DblClick();
    void LstForms_OLEStartDrag();
    void tv_OLEStartDrag();
    void picPapelera_OLEStartDrag();
    // Drops: the local files a drop carries (desktop files), or the text of a drag from the list.
    void LstForms_OLEDragDrop(const QStringList& archivos);
    void tv_OLEDragDrop(const QStringList& archivos);
    void picPapelera_OLEDragDrop(const QString& texto);
    void cmdExportar_Click(int Index);

    // Where the downloaded definitions go; empty when the code could leave its folder.
    static QString ArchivoForm(const QString& codigo);
    static QString ArchivoReporte(const QString& id);

    static void Registrar();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QObject* EDObjeto() const;
    void setEDObjeto(QObject* ed);
    void Form_Resize();
    // The control of the current tab in front of the others.
    void AlFrente();
    QString TablaForms() const;
    QString TablaReportes() const;
    QString TipoEmpresa() const;
    // The connection of the maintenance account, asked of root the first time it is needed.
    dbaccess::TsrADO* ConexionMantenimiento();
    bool SubirReporte(const QString& archivo);
    // True when a drop of files is to be stored (not a control dropped on itself or the bin).
    bool SubirSoltados(const QString& propio);
    // The UPDATE of the row whose key is the first value, or the INSERT of all of them.
    static QString SentenciaDefinicion(const QString& tabla, bool existe, const QList<QPair<QString, QString>>& valores);
    QString IdReporte(QTreeWidgetItem* nodo) const;
    QTreeWidgetItem* NuevoNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto, int icono,
                               const QString& tag = QString());

    QPointer<dbaccess::TsrADO> ed_;
    std::unique_ptr<dbaccess::TsrADO> mantenimiento_;
    bool cargada_ = false;
    bool arbolCargado_ = false;
};

}  // namespace telvar::schema
