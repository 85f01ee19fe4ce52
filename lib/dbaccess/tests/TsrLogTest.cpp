// Session log and line writer; library settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ImprimirQt.h"
#include "TextoArchivo.h"
#include "TsrADO.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "TsrSistemaArchivos.h"

using namespace telvar::dbaccess;

// Text logged before IniciarLog or after FinalizarLog must not reach the file, and opening a named
// log replaces what the file held instead of appending.
TEST(TsrLogTest, NamedFileHoldsExactlyTheLinesWritten) {
    QTemporaryDir tmp;
    const QString ruta = tmp.path() + "/log.txt";
    QFile viejo(ruta);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("contenido anterior\r\n");
    viejo.close();

    TsrLog log;
    log.RegistrarLog("antes de abrir");
    log.IniciarLog(ruta);
    // The breaks inside the text are kept and one CRLF is added at the end, so this single call
    // yields three lines.
    log.RegistrarLog("uno\r\ndos\r\ntres");
    log.RegistrarLog("año ¬");
    log.FinalizarLog(false);
    log.RegistrarLog("despues de cerrar");
    EXPECT_EQ(TextoArchivo::Leer(ruta), QString("uno\r\ndos\r\ntres\r\naño ¬\r\n"));
}

TEST(TsrLogTest, SessionLogGoesToLogPRGWithItsHeader) {
    QTemporaryDir tmp;
    // The path must be set before IniciarLog() is called without a name, since that log is placed
    // in LogPRG below it.
    TsrGeneral::setRutaAppAT(tmp.path());
    EXPECT_EQ(telvar::TsrSistemaArchivos::RutaApp(), tmp.path());
    TsrLog log;
    log.IniciarLog();
    ASSERT_TRUE(log.Abierto());
    TsrADO ed;
    ed.setLOGX(&log);
    log.FinalizarLog();
    const QStringList archivos = QDir(tmp.path() + "/LogPRG").entryList({"SESION_*.txt"});
    ASSERT_EQ(archivos.size(), 1);
    // Month, day and time parts may have one digit, so sorting by name is not sorting by time:
    // month 10 comes before month 9.
    EXPECT_TRUE(QRegularExpression("^SESION_\\d{4}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}\\.txt$")
                    .match(archivos[0]).hasMatch());
    const QStringList l = TextoArchivo::Leer(tmp.path() + "/LogPRG/" + archivos[0]).split("\r\n");
    ASSERT_GE(l.size(), 8);
    // The file begins with a line break, so the first piece of the split is empty and the header
    // starts at index 1.
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], QString(50, '#'));
    EXPECT_TRUE(l[2].startsWith("Usuario: "));
    EXPECT_TRUE(l[3].startsWith("Fecha: ") && l[3].contains(" Hora: "));
    EXPECT_TRUE(l[4].startsWith("Computador: "));
    EXPECT_EQ(l[5], QString(50, '#'));
    EXPECT_EQ(l[6], "Prueba...");
}
