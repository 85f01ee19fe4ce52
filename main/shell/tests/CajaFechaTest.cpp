/*
 * Checks the rules of a date box that works on plain text, with no widget involved. AjustarFecha
 * takes a whole text, splits it into day, month and year and rebuilds it in full form.
 * TeclaPresionada and TeclaAbajo work on an Estado, that is the text, the caret and the selected
 * length, and answer what the box should do with a key. Typing is therefore simulated by feeding
 * each answer back into the next state.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "CajaFecha.h"

using telvar::shell::CajaFecha;

namespace {

struct Partes {
    QString texto, dia, mes, anio;
    bool valida = false;
};

// The parameter is a copy because AjustarFecha rewrites its first argument. The rebuilt text is
// read from it only after the call.
Partes Ajustar(QString t) {
    Partes p;
    CajaFecha::AjustarFecha(t, p.dia, p.mes, p.anio, p.valida);
    p.texto = t;
    return p;
}

// Types characters into a box the way the widget does: the rules decide, the box inserts.
CajaFecha::Estado Teclear(CajaFecha::Estado caja, const QString& teclas) {
    // Both the state and the character can differ after TeclaPresionada. A refused key may still
    // have moved the caret, and an accepted one is inserted as it stands after the call, over the
    // current selection.
    for (QChar c : teclas) {
        if (CajaFecha::TeclaPresionada(caja, c) != CajaFecha::Accion::Escribir) continue;
        caja.texto.replace(caja.inicio, caja.largo, QString(c));
        caja.inicio += 1;
        caja.largo = 0;
    }
    return caja;
}

}  // namespace

TEST(CajaFecha, AjustarFechaSplitsAndRebuilds) {
    // The expected century follows the clock: in 2026 it is "20", so "5/3/10" must give 2010.
    const QString siglo = QString::number(QDate::currentDate().year()).left(2);
    struct Caso {
        QString entrada, texto, dia, mes, anio;
        bool valida;
    };
    // Missing parts become zeros and the date is then not valid. An impossible day such as
    // 31/02/2010 keeps its parts, and only the flag tells.
    const Caso casos[] = {
        {"5/3/10", "05/03/" + siglo + "10", "05", "03", siglo + "10", true},
        {"12-05", "12/05/0000", "12", "05", "0000", false},
        {"", "", "00", "00", "0000", false},
        {"15 03 2010", "15/03/2010", "15", "03", "2010", true},
        {"1/2/5", "01/02/" + siglo + "5", "01", "02", siglo + "5", true},
        {"1/2/", "01/02/" + siglo, "01", "02", siglo, true},
        {"31/02/2010", "31/02/2010", "31", "02", "2010", false},
    };
    for (const Caso& c : casos) {
        const Partes p = Ajustar(c.entrada);
        EXPECT_EQ(p.texto, c.texto) << c.entrada.toStdString();
        EXPECT_EQ(p.dia, c.dia) << c.entrada.toStdString();
        EXPECT_EQ(p.mes, c.mes) << c.entrada.toStdString();
        EXPECT_EQ(p.anio, c.anio) << c.entrada.toStdString();
        EXPECT_EQ(p.valida, c.valida) << c.entrada.toStdString();
    }
}

TEST(CajaFecha, TypingTurnsSeparatorsIntoSlashesAndDropsTheRest) {
    EXPECT_EQ(Teclear({}, "12.05-2010").texto, "12/05/2010");
    EXPECT_EQ(Teclear({}, "1a2,0x5").texto, "12/05");
    EXPECT_EQ(Teclear({}, ".12").texto, "12");  // a separator before the day is dropped
    QChar borrar(8), enter(u'\r'), esc(27), letra(u'x');
    CajaFecha::Estado caja{"12", 2, 0};
    EXPECT_EQ(CajaFecha::TeclaPresionada(caja, borrar), CajaFecha::Accion::Escribir);
    EXPECT_EQ(CajaFecha::TeclaPresionada(caja, enter), CajaFecha::Accion::Siguiente);
    EXPECT_EQ(CajaFecha::TeclaPresionada(caja, esc), CajaFecha::Accion::Salir);
    EXPECT_EQ(CajaFecha::TeclaPresionada(caja, letra), CajaFecha::Accion::Descartar);
    // A separator where one already stands jumps over it and selects the next part.
    CajaFecha::Estado llena{"12/05/2010", 2, 0};
    QChar barra(u'/');
    // The caret at 2 stands just before the slash, so the text stays and "05" (start 3, length 2)
    // becomes the selection.
    EXPECT_EQ(CajaFecha::TeclaPresionada(llena, barra), CajaFecha::Accion::Descartar);
    EXPECT_EQ(llena.inicio, 3);
    EXPECT_EQ(llena.largo, 2);
    llena = {"12/05/2010", 5, 0};
    QChar punto(u'.');
    EXPECT_EQ(CajaFecha::TeclaPresionada(llena, punto), CajaFecha::Accion::Descartar);
    EXPECT_EQ(llena.inicio, 6);
    EXPECT_EQ(llena.largo, 4);
    // Digits typed on past the day and the month replace the next part: no separators needed.
    EXPECT_EQ(Teclear({"18/12/2026", 0, 2}, "04012027").texto, "04/01/2027");
    // Stopping after four digits leaves the year alone: "18" becomes "04", "12" becomes "01", and
    // 2026 stays.
    EXPECT_EQ(Teclear({"18/12/2026", 0, 2}, "0401").texto, "04/01/2026");
    EXPECT_EQ(Teclear({"18/12/2026", 0, 2}, "04/01/2027").texto, "04/01/2027");
}

TEST(CajaFecha, ArrowsMoveBetweenTheParts) {
    struct Caso {
        QString texto;
        int caret;
        int tecla;
        bool consumida;
        QString despues;
        int inicio, largo;
    };
    const int izq = 37, der = 39;
    // In a full date the day ends at 2, the month spans 3 to 5 and the year starts at 6. Right at
    // the end of an unfinished part adds the slash. An arrow with no part to go to is not consumed
    // and changes nothing.
    const Caso casos[] = {
        {"15", 2, der, true, "15/", 3, 0},
        {"15/03", 5, der, true, "15/03/", 6, 0},
        {"15/03/2010", 1, der, true, "15/03/2010", 3, 2},
        {"15/03/2010", 4, der, true, "15/03/2010", 6, 4},
        {"15/03/2010", 7, der, false, "15/03/2010", 7, 0},
        {"15/03/2010", 7, izq, true, "15/03/2010", 3, 2},
        {"15/03/2010", 4, izq, true, "15/03/2010", 0, 2},
        {"15/03/2010", 1, izq, false, "15/03/2010", 1, 0},
        {"15/03/2010", 4, 65, false, "15/03/2010", 4, 0},
    };
    for (const Caso& c : casos) {
        CajaFecha::Estado caja{c.texto, c.caret, 0};
        EXPECT_EQ(CajaFecha::TeclaAbajo(caja, c.tecla), c.consumida) << c.texto.toStdString() << " " << c.caret;
        EXPECT_EQ(caja.texto, c.despues) << c.texto.toStdString() << " " << c.caret;
        EXPECT_EQ(caja.inicio, c.inicio) << c.texto.toStdString() << " " << c.caret;
        EXPECT_EQ(caja.largo, c.largo) << c.texto.toStdString() << " " << c.caret;
    }
}
