// A tall label of plain text repaints the rows its old and new text take: what is on screen after
// each new text is what a whole painting of the window shows.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "EnPantalla.h"
#include "EtiquetaTexto.h"

using telvar::test::EnPantalla;

using namespace telvar;

namespace {

// A ground of stripes and a line across the label: a row repainted without its ground shows.
class Fondo : public QWidget {
protected:
    // Stripes are 3 pixels high at every sixth row, with the window's own background between them.
    // The grey line at rows 40 and 41 falls inside the label, whose top is at 20, so it lies on
    // the label's rows 20 and 21.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int y = 0; y < height(); y += 6) p.fillRect(0, y, width(), 3, QColor(0xd8, 0xe4, 0xf0));
        p.fillRect(0, 40, width(), 2, Qt::darkGray);
    }
};

// The parts of the label its repaints asked.
class Repintes : public QObject {
public:
    // Joined over every paint event seen while the filter is installed, in the label's
    // coordinates, so a text repainted in several pieces still adds up to one region. The filter
    // returns false so that the label receives the event and really paints.
    QRegion pedido;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) pedido += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Must stay too long for one line of the 320-pixel label, or the cases that go from one line to
// three and back would change no line count.
const QString kLarga = QStringLiteral("TORNILLO GALVANIZADO HEXAGONAL PARA MADERA 1078");

}  // namespace

TEST(EtiquetaTexto, ANewTextLeavesTheWindowAsAWholePaintingAndRepaintsItsRowsOnly) {
    struct Caso {
        const char* que;
        Qt::Alignment alineacion;
        int alto;
        QString antes, despues;
        bool entera;  // repainted whole, as QLabel does
        bool cursiva = false;
        bool imagen = false;  // a pixmap shown before, not `antes`
    };
    const QString corta = QStringLiteral("TORNILLO BRONCE 1036");
    const Caso casos[] = {
        {"one line for another", Qt::AlignLeft | Qt::AlignVCenter, 300, corta, QStringLiteral("TORNILLO NEGRO 1099"), false},
        {"one line for three", Qt::AlignLeft | Qt::AlignVCenter, 300, corta, kLarga, false},
        {"three for one", Qt::AlignLeft | Qt::AlignVCenter, 300, kLarga, corta, false},
        {"cleared", Qt::AlignLeft | Qt::AlignVCenter, 300, kLarga, QString(), false},
        {"from nothing, accents and tails", Qt::AlignCenter, 300, QString(), QStringLiteral("ÁÉÍ ÑANDÚ gyp"), false},
        {"at the top", Qt::AlignLeft | Qt::AlignTop, 300, corta, kLarga, false},
        {"at the bottom", Qt::AlignRight | Qt::AlignBottom, 300, kLarga, corta, false},
        {"a word wider than the label", Qt::AlignLeft | Qt::AlignVCenter, 300, corta,
         QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), false},
        {"italic, leaning past its letters' places", Qt::AlignLeft | Qt::AlignVCenter, 300, corta, QStringLiteral("fff TTT fff"), false, true},
        {"rich text", Qt::AlignLeft | Qt::AlignVCenter, 300, corta, QStringLiteral("<b>TORNILLO</b> <i>NEGRO</i>"), true},
        {"a label a line high", Qt::AlignLeft | Qt::AlignVCenter, 30, corta, QStringLiteral("TORNILLO NEGRO 1099"), true},
        {"a pixmap for a text", Qt::AlignLeft | Qt::AlignVCenter, 300, QString(), corta, true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Fondo w;
        w.resize(360, 340);
        // The window owns the label and deletes it at the end of each pass, so no case inherits
        // the state of the one before.
        auto* l = new EtiquetaTexto(&w);
        QFont f = l->font();
        f.setPointSize(16);
        f.setBold(true);
        f.setItalic(c.cursiva);
        l->setFont(f);
        l->setWordWrap(true);
        l->setAlignment(c.alineacion);
        l->setGeometry(10, 20, 320, c.alto);
        if (c.imagen) {
            QPixmap foto(300, 280);
            foto.fill(Qt::darkRed);
            l->setPixmap(foto);
        } else {
            l->setText(c.antes);
        }
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
        // Taken once the pending events are handled. The filter goes in after this, so the first
        // painting of the label does not count as a repaint for the new text.
        const QImage antes = EnPantalla(w);
        Repintes r;
        l->installEventFilter(&r);
        l->setText(c.despues);
        EXPECT_EQ(l->text(), c.despues);
        QCoreApplication::processEvents();
        // Must come off before grab() below: that paints the whole label again, and its paint
        // event would add the full rectangle to `pedido`.
        l->removeEventFilter(&r);
        const QImage despues = EnPantalla(w);
        // Also holds for the cleared case, where the old letters must go. Without it, two equally
        // blank pictures would pass the next check.
        EXPECT_NE(despues, antes) << "the new text was not painted";
        // grab() paints everything afresh, so a row left stale on screen, or repainted without its
        // stripes, makes the images differ. The format is converted because QImage compares
        // unequal when formats differ.
        EXPECT_EQ(despues, w.grab().toImage().convertToFormat(QImage::Format_RGB32));
        // A whole repaint must ask exactly the label's rectangle. Otherwise the span from the
        // first asked row to the last must be under the label's height, for example under 300,
        // even if the old and new texts lie on different rows.
        if (c.entera) EXPECT_EQ(r.pedido, QRegion(l->rect()));
        else EXPECT_LT(r.pedido.boundingRect().height(), l->height());
    }
}
