#pragma once
// TelvarUpdate's one window: release notes, and three steps (find the program folder, write and
// register every component, start the program) whose outcomes go to the message band.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QTextBrowser;

namespace telvar {

class CuadroImagen;
class TsrButton;
class cImageButton;

class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    void Load();
    void CmdExaminar_Click();
    void cmdRegistrar_Click();
    void cmdEjecutar_Click();
    void Combo1_Click();

    // The folder part of a path, up to and including its last "/"; empty without one.
    static QString ExtraerDirectorio(const QString& filename);

    QString RutaPrograma() const { return rutaPrograma_; }
    QStringList banda() const;
    // How long each library's registration is waited for (milliseconds).
    void setEsperaRegistro(int ms) { esperaRegistro_ = ms; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void ResaltarPaso(int indice);
    void MezclarIcono(int alfa);
    void linea(const QString& texto);
    bool escribirFila(int fila, QString& carpeta, QString& ruta);
    void Form_Resize();

    QString rutaPrograma_;
    bool sistemaElegido_ = false;
    int esperaRegistro_;
    std::unique_ptr<cImageButton> imagenes_;

    QGroupBox* marco_;
    QTextBrowser* rtbNotas_;
    TsrButton* CmdExaminar_;
    TsrButton* cmdRegistrar_;
    TsrButton* cmdEjecutar_;
    CuadroImagen* picIcon2_;
    QLabel* Label1_[4] = {};
    QListWidget* LblRes_;
    CuadroImagen* picIcon_;
    QComboBox* Combo1_;
};

} // namespace telvar
