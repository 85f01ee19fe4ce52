// The library's two windows, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "FrmBackUP.h"
#include "FrmMensajeTexto.h"
#include "TsrGeneral.h"

using namespace telvar::dbaccess;

TEST(VentanasTest, TextViewerShowsTheTextAndTheDebugButtonOnlyInDebugMode) {
    for (bool depurar : {false, true}) {
        // The mode is set before the window is built and loaded, so each pass starts with a fresh
        // window in its own mode.
        TsrGeneral::setModoDepuracion(depurar);
        FrmMensajeTexto w;
        w.Sentencia = "SELECT 1;\r\nSELECT 2;";
        w.Form_Load();
        // Qt reports a child widget as visible only once its window is shown, so this must come
        // before the isVisible checks.
        w.show();
        EXPECT_EQ(w.TxtSQL()->toPlainText().split('\n').size(), 2);
        EXPECT_TRUE(w.OKButton(0)->isVisible());
        EXPECT_EQ(w.OKButton(1)->isVisible(), depurar);
        EXPECT_EQ(w.windowTitle(), "TelvarSQL");
    }
    // The mode is static and outlives the test; it is put back so that later tests do not inherit
    // true.
    TsrGeneral::setModoDepuracion(false);
}

TEST(VentanasTest, BackupDialogStartsWithEverythingCheckedAndNoRestore) {
    FrmBackUP w;
    EXPECT_EQ(w.windowTitle(), "BackUP");
    EXPECT_FALSE(w.Fichas->isTabEnabled(1));
    for (auto* c : w.ChkEstructura) EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(w.ChkDatos->isChecked());
    EXPECT_TRUE(w.ChkComprimir->isChecked());
    EXPECT_TRUE(w.ChkBorrarArchivos->isChecked());
    ProgresoBackUP p;
    // The first message carries the total, 5, and the second the position, 3, which together give
    // "3 de 5".
    p.Aplicar("#001¬5");
    p.Aplicar("#002¬3¬tabla");
    w.MostrarProgreso(p);
    EXPECT_EQ(w.lblStatus->text(), "3 de 5");
}
