// TelvarUpdate: installs or updates TelvarSQL in a folder of the user's from the payload it carries.
#include "DialogosEstandar.h"
#include "Main.h"

#include <QApplication>
#include <QResource>

// The payload as a binary resource bundle, assembled into the program (Carga.c).
extern "C" const unsigned char telvar_carga[];

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TelvarUpdate"));
    QResource::registerResource(telvar_carga);
    telvar::QuestionSeam::install(std::make_shared<telvar::DialogosEstandar>());
    telvar::Main ventana;
    ventana.Load();
    ventana.showMaximized();
    return app.exec();
}
