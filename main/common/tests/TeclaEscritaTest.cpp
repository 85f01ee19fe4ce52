// A printable key typed into a line box goes in as the box would insert it, and every other key
// is left to the box.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "EnPantalla.h"
#include "TeclaEscrita.h"

using namespace telvar;

namespace {

// Filters a box as the counter windows do: every press and shortcut check goes through EscribirTecla.
struct Filtro : QObject {
    QLineEdit* caja = nullptr;
    bool mayusculas = false;
    int tomadas = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        const bool t = o == caja && EscribirTecla(caja, e, mayusculas);
        tomadas += t && e->type() == QEvent::KeyPress;
        return t;
    }
};

} // namespace

TEST(TeclaEscritaTest, PrintableKeysGoInAsTypedAndOthersReachTheBox) {
    struct Caso {
        const char* que;
        QString antes;
        int desde, largo;  // the selection before the key
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        bool mayusculas;
        QString despues;
        bool tomada;
    };
    const Caso casos[] = {
        {"a letter at the end", "AB", 2, 0, Qt::Key_C, Qt::NoModifier, false, "ABc", true},
        {"a letter in capitals", "AB", 2, 0, Qt::Key_C, Qt::NoModifier, true, "ABC", true},
        {"a digit over the selection", "P123", 1, 3, Qt::Key_7, Qt::NoModifier, true, "P7", true},
        {"Ctrl+A: the box selects all", "xyz", 3, 0, Qt::Key_A, Qt::ControlModifier, false, "xyz", false},
        {"Backspace: the box's own", "xyz", 3, 0, Qt::Key_Backspace, Qt::NoModifier, false, "xy", false},
        {"Home: the box moves the cursor", "yz", 2, 0, Qt::Key_Home, Qt::NoModifier, false, "yz", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        QLineEdit caja;
        caja.setText(c.antes);
        caja.setSelection(c.desde, c.largo);
        if (c.largo == 0) caja.setCursorPosition(c.desde);
        Filtro f;
        f.caja = &caja;
        f.mayusculas = c.mayusculas;
        caja.installEventFilter(&f);
        QTest::keyClick(&caja, c.tecla, c.mods);
        EXPECT_EQ(caja.text(), c.despues);
        EXPECT_EQ(f.tomadas, c.tomada ? 1 : 0);
    }
}

TEST(TeclaEscritaTest, ABoxThatMustSeeItsKeysGetsThem) {
    // Read-only, a password, an input mask: the box decides, as without the filter.
    QLineEdit soloLectura, clave, mascara;
    soloLectura.setReadOnly(true);
    clave.setEchoMode(QLineEdit::Password);
    mascara.setInputMask(QStringLiteral("999"));
    for (QLineEdit* caja : {&soloLectura, &clave, &mascara}) {
        Filtro f;
        f.caja = caja;
        caja->installEventFilter(&f);
        QTest::keyClicks(caja, "12");
        EXPECT_EQ(f.tomadas, 0);
        caja->removeEventFilter(&f);
    }
    EXPECT_EQ(soloLectura.text(), QString());
    EXPECT_EQ(clave.text(), QStringLiteral("12"));
    EXPECT_EQ(mascara.text(), QStringLiteral("12"));
}

TEST(TeclaEscritaTest, ThePrintableKeyIsTheBoxsOverAWindowShortcut) {
    // A window shortcut on a plain letter does not take it from the box; on Ctrl it still does.
    QWidget ventana;
    auto* caja = new QLineEdit(&ventana);
    int letra = 0, ctrl = 0;
    auto* a = new QAction(&ventana);
    a->setShortcut(QKeySequence(Qt::Key_K));
    QObject::connect(a, &QAction::triggered, [&] { ++letra; });
    auto* b = new QAction(&ventana);
    b->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    QObject::connect(b, &QAction::triggered, [&] { ++ctrl; });
    ventana.addActions({a, b});
    Filtro f;
    f.caja = caja;
    caja->installEventFilter(&f);
    ventana.show();
    caja->setFocus();
    QApplication::setActiveWindow(&ventana);
    QTest::keyClick(caja, Qt::Key_K);
    QTest::keyClick(caja, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(caja->text(), QStringLiteral("k"));
    EXPECT_EQ(letra, 0);
    EXPECT_EQ(ctrl, 1);
}

TEST(TeclaEscritaTest, ATextPutInLeavesTheBoxAsSettingItDoes) {
    // Each box as a record shown, a user's typing or moves may leave it; then the same text
    // or another put in: the box ends as setText leaves it, whether or not it ran.
    struct Caso {
        const char* que;
        std::function<void(QLineEdit&)> antes;
        QString texto;
    };
    const Caso casos[] = {
        {"shown as it stands", [](QLineEdit& c) { c.setText(QStringLiteral("12")); }, QStringLiteral("12")},
        {"another text", [](QLineEdit& c) { c.setText(QStringLiteral("12")); }, QStringLiteral("13")},
        {"the cursor moved", [](QLineEdit& c) { c.setText(QStringLiteral("12")); c.setCursorPosition(0); }, QStringLiteral("12")},
        {"part selected", [](QLineEdit& c) { c.setText(QStringLiteral("12")); c.setSelection(0, 1); }, QStringLiteral("12")},
        {"typed back as it was", [](QLineEdit& c) { c.setText(QStringLiteral("12")); QTest::keyClick(&c, Qt::Key_Backspace); QTest::keyClick(&c, Qt::Key_2); }, QStringLiteral("12")},
        {"undone to it", [](QLineEdit& c) { c.setText(QStringLiteral("12")); c.insert(QStringLiteral("3")); c.undo(); }, QStringLiteral("12")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        QLineEdit puesta, fijada;
        c.antes(puesta);
        c.antes(fijada);
        PonerTexto(&puesta, c.texto);
        fijada.setText(c.texto);
        EXPECT_EQ(puesta.text(), fijada.text());
        EXPECT_EQ(puesta.cursorPosition(), fijada.cursorPosition());
        EXPECT_EQ(puesta.selectedText(), fijada.selectedText());
        EXPECT_EQ(puesta.isModified(), fijada.isModified());
        EXPECT_EQ(puesta.isUndoAvailable(), fijada.isUndoAvailable());
        EXPECT_EQ(puesta.isRedoAvailable(), fijada.isRedoAvailable());
    }
}

TEST(TeclaEscritaTest, AKeyItDoesNotTypeGoesToAWindowShortcutAsWithoutTheFilter) {
    // Enter, function keys and moves, in an editable and a read-only box, twice each (the second
    // from the answer kept): a window shortcut on the key fires exactly when it does for a box
    // without the filter.
    const QKeySequence teclas[] = {QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_F5),
                                   QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Left)};
    for (const bool soloLectura : {false, true})
        for (const QKeySequence& s : teclas) {
            SCOPED_TRACE(s.toString().toStdString() + (soloLectura ? " read-only" : ""));
            int veces[2] = {0, 0};
            for (const bool filtrada : {false, true}) {
                QWidget ventana;
                auto* caja = new QLineEdit(QStringLiteral("abc"), &ventana);
                caja->setReadOnly(soloLectura);
                caja->setCursorPosition(1);
                auto* a = new QAction(&ventana);
                a->setShortcut(s);
                QObject::connect(a, &QAction::triggered, [&] { ++veces[filtrada]; });
                ventana.addAction(a);
                Filtro f;
                f.caja = caja;
                if (filtrada) caja->installEventFilter(&f);
                ventana.show();
                caja->setFocus();
                QApplication::setActiveWindow(&ventana);
                for (int i = 0; i < 2; ++i) QTest::keyClick(caja, Qt::Key(s[0].key()), s[0].keyboardModifiers());
            }
            EXPECT_EQ(veces[1], veces[0]);
            if (s == QKeySequence(Qt::Key_F3)) {
                EXPECT_EQ(veces[0], 2);
            }
            if (s == QKeySequence(Qt::Key_Home)) {
                EXPECT_EQ(veces[0], 0);
            }
        }
}

TEST(TeclaEscritaTest, TextsPutInRepaintOnlyWhatEndsOtherThanOnScreen) {
    // A box and a label shown with "3", then the texts of a step put in before the events run
    // (`entre` runs between them): the screen ends as a whole painting of the window shows, and
    // the widget is repainted exactly when it ends showing another text than it did.
    struct Caso {
        const char* que;
        QStringList textos;
        bool repinta;
        std::function<void(QWidget&)> entre;
    };
    const Caso casos[] = {
        {"the same text", {QStringLiteral("3")}, false, {}},
        {"back to the one on screen", {QStringLiteral("1"), QString(), QStringLiteral("3")}, false, {}},
        {"ending on another", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}, true, {}},
        {"part painted with another between",
         {QStringLiteral("4"), QStringLiteral("3")},
         true,
         [](QWidget& w) { w.repaint(0, 0, w.width() / 2, w.height()); }},
        {"rendered elsewhere between, as a grab does", {QStringLiteral("4")}, true, [](QWidget& w) { w.grab(); }},
    };
    for (const bool etiqueta : {false, true})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.que) + (etiqueta ? " (label)" : " (box)"));
            QWidget ventana;
            ventana.resize(200, 60);
            QLineEdit* caja = etiqueta ? nullptr : new QLineEdit(&ventana);
            QLabel* texto = etiqueta ? new QLabel(&ventana) : nullptr;
            QWidget* w = etiqueta ? static_cast<QWidget*>(texto) : caja;
            const auto poner = [&](const QString& t) { etiqueta ? PonerTexto(texto, t) : PonerTexto(caja, t); };
            w->setGeometry(10, 10, 120, 30);
            etiqueta ? VistaGuardada(texto) : VistaGuardada(caja);
            poner(QStringLiteral("3"));
            ventana.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
            QApplication::setActiveWindow(&ventana);
            // The first text's check repaints (nothing was kept painted then): done before.
            QCoreApplication::processEvents();
            const QImage antes = test::EnPantalla(ventana);
            int pintadas = 0;
            struct Cuenta : QObject {
                int* n;
                explicit Cuenta(int* n) : n(n) {}
                bool eventFilter(QObject*, QEvent* e) override {
                    *n += e->type() == QEvent::Paint;
                    return false;
                }
            } cuenta(&pintadas);
            w->installEventFilter(&cuenta);
            for (int i = 0; i < c.textos.size(); ++i) {
                poner(c.textos[i]);
                if (i == 0 && c.entre) c.entre(*w);
            }
            QCoreApplication::processEvents();
            w->removeEventFilter(&cuenta);
            EXPECT_EQ(pintadas > (c.entre ? 1 : 0), c.repinta) << pintadas;
            const QImage despues = test::EnPantalla(ventana);
            EXPECT_EQ(despues, ventana.grab().toImage().convertToFormat(QImage::Format_RGB32));
            EXPECT_EQ(despues != antes, c.textos.last() != QStringLiteral("3"));
        }
}

TEST(TeclaEscritaTest, ALabelShowingAPictureLosesItToATextPutIn) {
    // The picture is no text the kept state holds: a text put in and taken out leaves the label
    // empty on screen, as setText does (the label shown with a text put in first, then with
    // the picture).
    QWidget ventana;
    ventana.resize(200, 80);
    auto* l = new QLabel(&ventana);
    l->setGeometry(10, 10, 120, 50);
    VistaGuardada(l);
    PonerTexto(l, QStringLiteral("1"));
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QCoreApplication::processEvents();
    QPixmap foto(100, 40);
    foto.fill(Qt::darkRed);
    l->setPixmap(foto);
    QCoreApplication::processEvents();
    PonerTexto(l, QStringLiteral("7"));
    PonerTexto(l, QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(l->pixmap().isNull());
    EXPECT_EQ(test::EnPantalla(ventana), ventana.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(TeclaEscritaTest, TextsPutInOverSeveralWidgetsAndWindowsInOnePassAreCheckedTogether) {
    // Boxes and labels of two windows all shown with "3", their texts put in before the events
    // run, a grab of the first window among them and a label gone before its check; then a
    // second pass. Each window ends as its whole painting shows, and a widget is repainted
    // exactly when it ends the pass showing another text.
    QWidget ventanas[2];
    struct Uno {
        QWidget* w;
        QStringList textos;  // put in in turn, in the first pass
        bool repinta;
        int pintadas = 0, porCaptura = 0;
    };
    std::vector<Uno> unos;
    const auto poner = [](QWidget* w, const QString& t) {
        if (auto* c = qobject_cast<QLineEdit*>(w)) PonerTexto(c, t);
        else PonerTexto(static_cast<QLabel*>(w), t);
    };
    const auto agregar = [&](QWidget& ventana, bool caja, int y, QStringList textos, bool repinta) {
        QWidget* w = caja ? static_cast<QWidget*>(new QLineEdit(&ventana)) : new QLabel(&ventana);
        w->setGeometry(10, y, 120, 24);
        if (caja) VistaGuardada(static_cast<QLineEdit*>(w));
        else VistaGuardada(static_cast<QLabel*>(w));
        poner(w, QStringLiteral("3"));
        unos.push_back({w, std::move(textos), repinta});
    };
    agregar(ventanas[0], true, 5, {QStringLiteral("4")}, true);
    agregar(ventanas[0], true, 35, {QStringLiteral("1"), QStringLiteral("3")}, false);
    agregar(ventanas[0], false, 65, {QStringLiteral("5")}, true);
    agregar(ventanas[0], false, 95, {QStringLiteral("3")}, false);
    agregar(ventanas[1], false, 5, {QStringLiteral("6"), QStringLiteral("7")}, true);
    agregar(ventanas[1], true, 35, {QStringLiteral("2"), QStringLiteral("3")}, false);
    auto* ida = new QLabel(&ventanas[1]);
    ida->setGeometry(10, 65, 120, 24);
    VistaGuardada(ida);
    for (QWidget& v : ventanas) {
        v.resize(200, 130);
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    }
    QCoreApplication::processEvents();
    QImage antes[2];
    for (int i = 0; i < 2; ++i) antes[i] = test::EnPantalla(ventanas[i]);

    struct Cuenta : QObject {
        int* n;
        explicit Cuenta(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::Paint;
            return false;
        }
    };
    std::vector<std::unique_ptr<Cuenta>> cuentas;
    for (Uno& u : unos) {
        cuentas.push_back(std::make_unique<Cuenta>(&u.pintadas));
        u.w->installEventFilter(cuentas.back().get());
    }
    PonerTexto(ida, QStringLiteral("8"));
    for (Uno& u : unos)
        for (const QString& t : u.textos) poner(u.w, t);
    ventanas[0].grab();
    for (Uno& u : unos) u.porCaptura = u.pintadas;
    delete ida;
    QCoreApplication::processEvents();
    for (const Uno& u : unos) {
        SCOPED_TRACE(u.textos.join(u',').toStdString());
        EXPECT_EQ(u.pintadas > u.porCaptura, u.repinta) << u.pintadas;
    }
    for (int i = 0; i < 2; ++i) {
        const QImage despues = test::EnPantalla(ventanas[i]);
        EXPECT_EQ(despues, ventanas[i].grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_NE(despues, antes[i]);
    }

    // A second pass is checked again.
    const int antesSegunda = unos[1].pintadas;
    poner(unos[1].w, QStringLiteral("9"));
    QCoreApplication::processEvents();
    EXPECT_GT(unos[1].pintadas, antesSegunda);
    EXPECT_EQ(test::EnPantalla(ventanas[0]), ventanas[0].grab().toImage().convertToFormat(QImage::Format_RGB32));
}
