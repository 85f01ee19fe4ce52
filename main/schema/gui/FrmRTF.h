#pragma once
// The editors of long texts: FrmRTF steps through the rows of a recordset and edits one long-text
// column of each (the support menus hand it the definition and configuration tables);
// frmRTF_Old opens and saves a script file and lower-cases the database's object names in it.
#include <QWidget>

#include "Recordset.h"
#include "TsrParametros.h"

class QPlainTextEdit;
class QPushButton;

namespace telvar::schema {

// The question the "Fuente" button asks: an input whose answer is a font family; the GUI shows
// its font dialog for it.
inline constexpr const char* kVentanaFuente = "dlgFuente";

class FrmRTF : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString NombreCampoLlave WRITE setNombreCampoLlave READ NombreCampoLlave)
    Q_PROPERTY(QString NombreCampoRtf WRITE setNombreCampoRtf READ NombreCampoRtf)
    Q_PROPERTY(QVariant DataSet WRITE setDataSetVariant READ DataSetVariant)
public:
    enum Boton { Primero = 0, Anterior = 1, Siguiente = 2, Ultimo = 3, Nuevo = 4, Editar = 5, Cancelar = 6, Guardar = 7 };

    explicit FrmRTF(QWidget* parent = nullptr);
    // Registers "FrmRTF" and "frmRTF_Old" with the class factory, and the font chooser the
    // editors ask through the question seam.
    static void Registrar();

    void setNombreCampoLlave(const QString& v) { llave_ = v; }
    QString NombreCampoLlave() const { return llave_; }
    void setNombreCampoRtf(const QString& v) { campoRtf_ = v; }
    QString NombreCampoRtf() const { return campoRtf_; }
    void setDataSet(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr DataSet() const { return rs_; }

    // The record buttons (cmdBD) by their index.
    void cmdBD(int Index);
    void Fuente();
    bool Editando() const;
    QPlainTextEdit* doc() const { return doc_; }
    QPushButton* boton(int Index) const;
    TsrParametros& Parametros() { return parametros_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setDataSetVariant(const QVariant& v) { setDataSet(v.value<ado::RecordsetPtr>()); }
    QVariant DataSetVariant() const { return QVariant::fromValue(rs_); }
    void Modo(bool editando);
    void MostrarTexto();
    void Titulo();
    void GuardarTexto();
    void CancelarTexto();

    QString llave_, campoRtf_;
    ado::RecordsetPtr rs_;
    int observador_ = -1;
    // The caption the window was opened under; the row shown is named after it.
    QString tituloBase_;
    QString textoInicial_;
    TsrParametros parametros_;
    QPlainTextEdit* doc_ = nullptr;
    QList<QPushButton*> botones_;
};

class frmRTF_Old : public QWidget {
    Q_OBJECT
public:
    explicit frmRTF_Old(QWidget* parent = nullptr);

    void Abrir();
    void GuardarArchivo();
    void Convertir();
    QPlainTextEdit* rtf() const { return rtf_; }

private:
    QPlainTextEdit* rtf_ = nullptr;
};

}  // namespace telvar::schema
