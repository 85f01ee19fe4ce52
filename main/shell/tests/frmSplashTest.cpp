// About box and tip of the day: the version values shown, tips from the program folder and the
// start-up choice.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramFolder.h"
#include "UserSettings.h"
#include "VersionApp.h"
#include "frmSplash.h"

using namespace telvar;
using namespace telvar::shell;

TEST(frmSplash, VersionComentarioYFecha) {
    ASSERT_TRUE(CargarVersionApp());
    frmSplash s;
    EXPECT_EQ(s.lblVersion->text(), QStringLiteral("Version 3.5.5"));
    EXPECT_EQ(s.lblComentario->text(), QStringLiteral("Provisional"));
    EXPECT_EQ(s.LblFecha->text(), QStringLiteral("Fecha de compilación: 22/Feb/2016"));
    EXPECT_FALSE(s.lblPlataforma->isHidden());
}

TEST(frmTip, SugerenciasDelArchivoYEleccion) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    const QString opciones = QStringLiteral("Opciones");
    const QString clave = QStringLiteral("Mostrar sugerencias al iniciar");
    {
        frmTip t;  // no file: the explanation stands in for the tip
        EXPECT_TRUE(t.TextoActual().startsWith(QStringLiteral("de que no se ha encontrado el archivo TIPOFDAY.TXT")));
        t.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setChecked(false);
        EXPECT_EQ(UserSettings::getSetting(QCoreApplication::applicationName(), opciones, clave, QString()), QStringLiteral("0"));
    }
    QFile f(QDir(dir.path()).filePath(QStringLiteral("TIPOFDAY.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Solo una sugerencia\r\n");
    f.close();
    frmTip t;
    EXPECT_EQ(UserSettings::getSetting(QCoreApplication::applicationName(), opciones, clave, QString()), QStringLiteral("1"));
    EXPECT_EQ(t.TextoActual(), QStringLiteral("Solo una sugerencia"));
    t.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    EXPECT_EQ(t.TextoActual(), QStringLiteral("Solo una sugerencia"));

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("uno\r\n\r\ntres\r\n");
    f.close();
    ASSERT_TRUE(t.LoadTips(f.fileName()));
    EXPECT_EQ(t.TipList, (QStringList{QStringLiteral("uno"), QString(), QStringLiteral("tres")}));
    EXPECT_FALSE(t.LoadTips(QString()));
    ProgramFolder::setPath(QString());
}
