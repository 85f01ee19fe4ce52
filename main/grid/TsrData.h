#pragma once
// A one-line navigator bar over a recordset a window hands it: first, previous, position box,
// "de", count, next, last, and up to three action buttons (delete, add, export). Every move of
// the recordset (its move notice) shows in the boxes and the status line.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "Recordset.h"

namespace telvar {
class TsrButton;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::grid {

class TsrData : public QWidget {
    Q_OBJECT
public:
    explicit TsrData(QWidget* parent = nullptr);
    ~TsrData() override;

    dbaccess::TsrADO* ED = nullptr;
    QString NombreTabla = QStringLiteral("itemssalidas");
    QString CampoLlave = QStringLiteral("IdSalida");

    const ado::RecordsetPtr& RecordSet() const { return rs_; }
    void setRecordSet(const ado::RecordsetPtr& rs);
    float FactorEscala() const { return factor_; }
    void setFactorEscala(float f) { factor_ = f; }
    bool PermitirEliminar() const { return permitir_[0]; }
    void setPermitirEliminar(bool v) { permitir(0, v); }
    bool PermitirAdicionar() const { return permitir_[1]; }
    void setPermitirAdicionar(bool v) { permitir(1, v); }
    bool PermitirImprimir() const { return permitir_[2]; }
    void setPermitirImprimir(bool v) { permitir(2, v); }

    void AjustarTamano();
    // The bar at its larger size; it first takes the width of `ObjParent` less 120 twips, then
    // the width of its own layout (the parent's height is not read).
    void Encajar(const QWidget* ObjParent);
    void Refrescar();
    // A click of CmdMove(Index).
    void Pulsar(int Index);
    // The recordset moved: boxes, status line, SeMovio.
    void Movio();
    // Enter (13) or another key typed into the position box; a dropped key comes back as 0.
    void TeclaPosicion(int& KeyAscii);

    std::array<TsrButton*, 7> CmdMove{};
    QLineEdit* txtAP;
    QLabel* Lbl;
    QLineEdit* TextRC;

signals:
    void SeMovio();
    void BeforeAdd(bool& Ok);
    void AfterAdd(bool& Ok);
    void BeforeDelete(bool& Ok);
    void AfterDelete(bool& Ok);
    void EjecutarAccion(QString& Accion, bool& Ok);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void permitir(int i, bool v);
    void Disponer(bool grande);
    void irA(long long posicion);
    void reabrir();
    void eliminar();
    void accion(const QString& a);

    ado::RecordsetPtr rs_;
    int observador_ = -1;
    float factor_ = 1.0f;
    std::array<bool, 3> permitir_{};
    bool ajustando_ = false;
};

}  // namespace telvar::grid
