#pragma once
// The administrator's SQL console ("Editor SQL"): a statement box, a list of statements, runs
// one or all of them on the session's connection, shows the rows of a query, exports them and
// opens script files into the list, to run them whole when asked. Only the user "root" gets it
// (PuedeAbrir).
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "ConexionConsola.h"
#include "RejillaSentencias.h"

namespace telvar::scripts {

class frmClienteSQL : public QWidget {
    Q_OBJECT
public:
    explicit frmClienteSQL(ConexionConsola& cn, QWidget* parent = nullptr);
    ~frmClienteSQL() override;

    static bool PuedeAbrir(const QString& usuario) { return usuario == u"root"; }

    // Runs one statement; answers its result text ("Se afectaron n Registros" for a change,
    // empty for a query, whose rows go to the result grid).
    QString ExecuteSentencia(const QString& sentencia);

    // Handlers of the window's controls, by the controls' names.
    void CmdLst_Click(int index);
    void cmdEjecutar_Click(int index);
    void CargarTxt_Click();
    void cmdExportar_Click();
    void cmdSalir_Click();

    QPlainTextEdit* txtSentencia = nullptr;
    QPushButton* CmdLst[2] = {};
    QTableWidget* LstScript = nullptr;
    QPushButton* cmdEjecutar[3] = {};
    QPushButton* CargarTxt = nullptr;
    QPushButton* cmdExportar = nullptr;
    QPushButton* cmdSalir = nullptr;
    QTableWidget* Rejilla = nullptr;

    // The statement list as the runner's grid: row 0 is the header, rows from 1 the table's rows.
    RejillaSentencias& Lista() { return *lista_; }

signals:
    // For the main window's module bar.
    void abierta(QWidget* ventana);
    void cerrada(QWidget* ventana);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void LstScript_EnterCell(int fila, int col, int filaAnterior, int colAnterior);
    void CargarRejilla(ado::Recordset& rs);
    void EjecutarArchivo();

    ConexionConsola& cn_;
    ado::RecordsetPtr ultimo_;  // the last query's rows, for the export
    std::unique_ptr<RejillaSentencias> lista_;
    bool editado_ = false;
    bool anunciada_ = false;
    // The script file the list shows as opened, and its bytes then: "Ejecutar todo" runs it whole
    // while the list is untouched and the file is what was shown.
    QString archivoScript_;
    QByteArray huellaScript_;
};

}  // namespace telvar::scripts
