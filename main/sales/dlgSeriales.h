#pragma once
// The serial numbers of one item line: entry lines keep them in `seriales_entradas`, exit lines
// in `seriales_salidas`, keyed by the line's key. Each serial added or removed is stored at
// once; an exit-line serial must be in stock for the line's product, a physical-count serial
// must not be counted on another line of an open count, and no serial goes twice on a line.
// The caller sets `prmts` (the line's key under the key column's name, "CodProducto"), `fnt`
// and `TablaPadre`, shows the dialog modally, then reads `FinOk`, `TotalSeriales` and the
// parameters.
#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

#include "Tablas.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace telvar {
class TsrParametros;
namespace dbaccess {
class TsrADO;
class TsrFuente;
}  // namespace dbaccess
namespace dataforms {
class TsrCampo;
}
}  // namespace telvar

namespace telvar::sales {

class dlgSeriales : public QDialog {
    Q_OBJECT
public:
    explicit dlgSeriales(QWidget* parent = nullptr);
    ~dlgSeriales() override;

    static void Registrar();

    std::shared_ptr<TsrParametros> prmts;
    dbaccess::TsrFuente* fnt = nullptr;
    bool FinOk = false;
    int TotalSeriales = 0;

    // "itemsentradas" or "itemssalidas" (any case); anything else is refused with a message.
    void setTablaPadre(const QString& tabla);

    // Whether the serial may join the line ("USER" typed, "BD" stored); an accepted serial is
    // added to the list.
    bool ValidarSerial(const QString& serial, const QString& origen);
    bool SerialEnLista(const QString& serial) const;
    bool QuitarSerialLista(const QString& serial);

    void CmdMas_Click();
    void CmdMenos_Click();
    void OKButton_Click();
    void CancelButton_Click();

    QLineEdit* txtSerial() const { return txtSerial_; }
    QListWidget* ListaF() const { return listaF_; }
    QLabel* lblStatus() const { return lblStatus_; }
    const std::vector<dataforms::TsrCampo*>& Campos() const { return campos_; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override { CancelButton_Click(); }

private:
    void Form_Load();
    bool Validar(const QString& serial, const QString& origen);
    QString Llave() const;
    QString Parametro(const QString& nombre) const;
    void MostrarTotal();
    dbaccess::TsrADO* ED() const;

    QString llave_;   // the key column, "IdEntrada" or "IdSalida"
    QString tabla_;   // the serial table
    QStringList lista_;
    scripts::Tablas tablas_;
    bool cargado_ = false;
    std::vector<dataforms::TsrCampo*> campos_;
    QLineEdit* txtSerial_ = nullptr;
    QListWidget* listaF_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace telvar::sales
