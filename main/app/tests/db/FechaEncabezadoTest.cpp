// The date box of a data window's header as the administrator types in it: Ctrl+A selects the
// date so that typing replaces it; a date that does not exist is told once and keeps the focus
// while the user moves on, and "Cancelar" or Escape leave the record with the date it had.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "AdminSessionSuite.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "CellTyping.h"
#include "VentanasDatos.h"

using namespace telvar;
using telvar::test::answers;

namespace {

class FechaEncabezado : public telvar::test::AdminSessionSuite<FechaEncabezado> {
protected:
    void SetUp() override {
        AdminSessionSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        principal->show();
        QApplication::setActiveWindow(principal.get());
        QApplication::processEvents();
        if (QWidget* tip = QApplication::activeModalWidget(); tip && tip->objectName() == QLatin1String("frmTip")) {
            ASSERT_TRUE(test::clickButton(*tip, QStringLiteral("Aceptar")));
        }
        QApplication::setActiveWindow(principal.get());
    }
    // The window of the menu item, a new record begun by its button, and its date box.
    QLineEdit* NuevoConFecha(const QString& item, forms::VentanaDatos*& w) {
        w = qobject_cast<forms::VentanaDatos*>(openMenuItem(item));
        if (!w) return nullptr;
        QApplication::setActiveWindow(w->window());
        if (!test::clickButton(*w, QStringLiteral("Nuevo registro")) || !w->Botones->EsNuevo()) return nullptr;
        for (dataforms::Campo* c : w->Campos())
            if (c->NombreCampo.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0) return c->CajaTexto();
        return nullptr;
    }
};

const char* const kVentanas[] = {"Facturas de venta", "Comprobantes"};

TEST_F(FechaEncabezado, CtrlASelectsTheDateSoThatTypingReplacesIt) {
    for (const char* item : kVentanas) {
        SCOPED_TRACE(item);
        forms::VentanaDatos* w = nullptr;
        QLineEdit* fecha = NuevoConFecha(QString::fromLatin1(item), w);
        ASSERT_TRUE(fecha);
        QTest::mouseClick(fecha, Qt::LeftButton);
        QTest::keyClick(fecha, Qt::Key_End);
        const QString antes = fecha->text();
        ASSERT_FALSE(antes.isEmpty());
        QTest::keyClick(fecha, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(fecha->selectedText(), antes);
        EXPECT_TRUE(w->Botones->EsNuevo());
        QTest::keyClicks(fecha, "15/03/2026");
        EXPECT_EQ(fecha->text(), "15/03/2026");
        int cancelar = 6;
        w->Botones->cmdBD_Click(cancelar);
        EXPECT_ALL_ANSWERED();
        closeWindows();
    }
}

// 31 February: moving on is refused once, with what to do; the way out by "Cancelar" or Escape
// asks nothing and the record is left as it was.
TEST_F(FechaEncabezado, AnImpossibleDateIsToldOnceAndCancelOrEscapeLeaveWithoutIt) {
    for (const char* item : kVentanas) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(item) + (escape ? " Escape" : " Cancelar"));
            forms::VentanaDatos* w = nullptr;
            QLineEdit* fecha = NuevoConFecha(QString::fromLatin1(item), w);
            ASSERT_TRUE(fecha);
            test::TeclearCampo(*fecha, QStringLiteral("31/02/2026"));
            answers().answerMessage(vbOK).textContains(
                QStringLiteral("<< 31/02/2026 >> no es una fecha: escríbala como día/mes/año (por ejemplo 10/03/2026), o pulse "
                               "Escape o Cancelar para dejar la que tenía."));
            QTest::keyClick(fecha, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_ALL_ANSWERED();
            EXPECT_EQ(QApplication::focusWidget(), fecha);
            if (escape) QTest::keyClick(fecha, Qt::Key_Escape);
            else ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Cancelar")));
            QApplication::processEvents();
            EXPECT_ALL_ANSWERED();
            EXPECT_FALSE(w->Botones->EsNuevo());
            EXPECT_NE(fecha->text(), "31/02/2026");
            closeWindows();
            EXPECT_TRUE(windows().isEmpty());
        }
    }
}

}  // namespace
