/*
 * Shows a recordset's rows in a grid and lets the user search, step, filter and choose by
 * keyboard. The opener sets the inputs, calls Cargar and tests HayQueCerrar before running the
 * dialog; Enter leaves the answer in DevolvioDato, ValorDev and RegOF. The recordset's position
 * and the grid's selection follow each other through marcas_, one bookmark per grid row: searches
 * move the recordset and SeguirRegistro selects the row, while a selection made in the grid moves
 * the recordset in grdOrigen_RowColChange. The flag moviendo_ separates the two directions, and
 * cerrando_ marks a close asked for by key.
 */
#include "OrigenFilas.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AdoEnums.h"
#include "CriteriaText.h"
#include "FrmMsgBoxApp.h"
#include "OutSQL.h"
#include "QuestionSeam.h"
#include "ReglasOrigenFilas.h"
#include "StepRunner.h"
#include "TsrGeneral.h"
#include "TsrRutinas.h"
#include "VbError.h"
#include "VbFormat.h"

namespace telvar::appdef {

namespace {
constexpr int kTwip = 15;          // twips per pixel
constexpr int kAltoEstado = ReglasOrigenFilas::AltoEstadoTw;
using R = ReglasOrigenFilas;
}  // namespace

OrigenFilas::OrigenFilas(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Buscar código"));
    setModal(true);
    grid_ = new QTableWidget(this);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid gets key presses while it has the focus, so the filter lets the window act on them
    // before the table does.
    grid_->installEventFilter(this);
    estado_ = new QLabel(QStringLiteral("Buscando............"), this);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(20.25);
    estado_->setFont(f);
    estado_->setWordWrap(true);
    estado_->setFixedHeight(kAltoEstado / kTwip);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(grid_);
    capa->addWidget(estado_);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { grdOrigen_RowColChange(); });
}

QString OrigenFilas::Estado() const { return estado_->text(); }

// Gives an empty name when there is no recordset or ColBus lies past the last field, so a title
// can still be built.
QString OrigenFilas::NombreBus() const {
    if (!datOrigen || ColBus >= datOrigen->Fields().Count()) return QString();
    return datOrigen->Fields().Item(ColBus).Name();
}

// Builds the search condition for the ColBus column, which must exist. On an adVarChar column "ab"
// is matched as ab% when inicial is set, so only at the start, and as %ab% afterwards, so
// anywhere. Other column types are compared for equality in the initial search.
QString OrigenFilas::Criterio(const QString& texto, bool inicial) const {
    const auto campo = datOrigen->Fields().Item(ColBus);
    const int tipo = campo.Type();
    const QString nombre = campo.Name();
    // Typed text reaches the criterion only as a literal; one the column cannot take finds nothing.
    if (inicial) {
        if (tipo == ado::adVarChar || tipo == ado::adVarWChar)
            return ado::criterionCompare(nombre, QStringLiteral("LIKE"), Variant(texto + u'%'), tipo);
        return ado::criterionCompare(nombre, QStringLiteral("="), Variant(texto), tipo);
    }
    if (tipo == ado::adInteger) return ado::criterionCompare(nombre, QStringLiteral("="), Variant(texto), tipo);
    if (tipo == 10 || tipo == ado::adVarChar || tipo == ado::adVarWChar)
        return ado::criterionField(nombre) + QStringLiteral(" LIKE ") + ado::criterionText(u'%' + texto + u'%');
    // An empty criterion tells the callers that this column type has no follow-up search, and they
    // leave the position alone.
    return QString();
}

void OrigenFilas::TituloUso() {
    setWindowTitle(R::TituloBusqueda(ParteIni, NombreBus()));
}

void OrigenFilas::NoEncontrado() {
    estado_->setText(R::NoEncontrado(ParteIni));
}

// Needs a current record. A recordset with a single field shows that field instead, and Null shows
// as blank.
void OrigenFilas::MostrarSegundo() {
    const int i = datOrigen->Fields().Count() > 1 ? 1 : 0;
    const Variant v = datOrigen->Fields().Item(i).Value();
    estado_->setText(v.isNull() ? QString() : v.toText());
}

QString OrigenFilas::TextoCelda(int fila, int col) const {
    auto* item = grid_->item(fila, col);
    return item ? item->text() : QString();
}

// Rebuilds the grid by walking the recordset itself, so the current position is saved first and
// put back at the end. Entry i of marcas_ must stay the bookmark of grid row i, because both
// directions of following rely on it.
void OrigenFilas::Llenar() {
    auto& rs = *datOrigen;
    const int n = rs.Fields().Count();
    const Variant actual = rs.isEOF() || rs.isBOF() ? Variant() : rs.Bookmark();
    marcas_.clear();
    QStringList cabeceras;
    for (int c = 0; c < n; ++c) cabeceras << rs.Fields().Item(c).Name();
    // Clearing and resizing can change the current cell; the flag keeps that signal from moving
    // the recordset during the walk.
    moviendo_ = true;
    grid_->clear();
    grid_->setColumnCount(n);
    grid_->setHorizontalHeaderLabels(cabeceras);
    grid_->setRowCount(int(rs.RecordCount()));
    if (rs.RecordCount() > 0) rs.MoveFirst();
    int fila = 0;
    while (!rs.isEOF()) {
        marcas_.push_back(rs.Bookmark());
        for (int c = 0; c < n; ++c) {
            const auto campo = rs.Fields().Item(c);
            const Variant v = campo.Value();
            QString texto = v.isNull() ? QString() : v.toText();
            // Enter returns the cell's text, so this formatted form is also what the opener
            // receives in ValorDev.
            if (!v.isNull() && (campo.Type() == ado::adDouble || campo.Type() == ado::adDate))
                texto = VbFormat::format(v, QStringLiteral("Standard"));
            grid_->setItem(fila, c, new QTableWidgetItem(texto));
        }
        ++fila;
        rs.MoveNext();
    }
    // With no position to return to, the first record becomes current.
    if (!actual.isEmpty()) rs.setBookmark(actual);
    else if (rs.RecordCount() > 0) rs.MoveFirst();
    moviendo_ = false;
    SeguirRegistro();
}

// The grid's current cell follows the recordset's current record.
void OrigenFilas::SeguirRegistro() {
    if (!datOrigen || datOrigen->isEOF() || datOrigen->isBOF()) return;
    const Variant marca = datOrigen->Bookmark();
    // A bookmark that matches no row leaves the selection as it was.
    for (int i = 0; i < int(marcas_.size()); ++i)
        if (Variant::equals(marcas_[i], marca)) {
            // Without the flag a change of cell would run grdOrigen_RowColChange, which would
            // replace the status text the caller may just have set, such as the not-found message.
            moviendo_ = true;
            grid_->setCurrentCell(i, ColBus);
            moviendo_ = false;
            return;
        }
}

void OrigenFilas::Cargar() {
    // ColBus arrives counted from 1 and is counted from 0 from here on: 3 becomes 2, and both 0
    // and 1 become 0. ColDep stays counted from 1.
    ColBus = ColBus > 0 ? ColBus - 1 : 0;
    if (ColDep == 0) ColDep = 1;
    DevolvioDato = HayQueCerrar = Descargado = false;
    if (!datOrigen) {
        HayQueCerrar = true;
        return;
    }
    auto& rs = *datOrigen;
    Llenar();
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        // An empty text, or one that R::EsComodin accepts, skips the search and leaves the first
        // row current.
        if (!ParteIni.isEmpty() && !R::EsComodin(ParteIni)) {
            try {
                rs.Find(Criterio(ParteIni, true));
            } catch (const VbError&) {
                HayQueCerrar = true;  // a text the column cannot take closes the window
            }
        }
        // A search without a match ends past the last record, so the first one is made current
        // again before the grid follows.
        if (rs.isEOF()) {
            rs.MoveFirst();
            NoEncontrado();
        } else {
            setWindowTitle(R::TituloCarga(ParteIni, NombreBus()));
        }
        SeguirRegistro();
    }
    // Layout errors (a width list of more than 11 entries) go to the window's error box.
    StepRunner run(dbaccess::TsrGeneral::ModoDepuracion());
    run.setMessagePrefix(QStringLiteral("Ocurrió el error No. "));
    // The layout comes after Llenar because it works on the columns and cells created there.
    run.step(QStringLiteral("AjustarOF"), [this] { AjustarOF(); });
}

void OrigenFilas::AjustarOF() {
    const long long filas = datOrigen ? datOrigen->RecordCount() : 0;
    altoGrid_ = R::AltoGrid(filas);
    altoVentana_ = R::AltoVentana(filas);
    const int columnas = grid_->columnCount();
    // Applies one width in twips, so 900 becomes 60 pixels. A width of zero or less hides the
    // column when ocultarCero is set, and a column the grid does not have is ignored. Shown
    // columns from index 2 on are aligned to the right.
    auto ajustar = [&](int col, int ancho, bool ocultarCero) {
        if (col >= columnas) return;
        if (ancho > 0 || !ocultarCero) {
            grid_->setColumnWidth(col, ancho / kTwip);
            grid_->setColumnHidden(col, false);
            if (col > 1)
                for (int r = 0; r < grid_->rowCount(); ++r)
                    if (auto* it = grid_->item(r, col)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            grid_->setColumnWidth(col, 0);
            grid_->setColumnHidden(col, true);
        }
    };
    const auto lista = R::LeerAnchos(AncColS);
    anchos_ = lista.anchos;
    // The padding lets AnchoColumnaTw index columns that the width list does not mention.
    anchos_.resize(R::MaxAnchos, 0);
    const int c = lista.NumCol() - 1;
    // The last listed column is exempt from hiding. With three widths, columns 0 and 1 disappear
    // when theirs is zero, but column 2 does not.
    for (int k = 0; k <= c; ++k) ajustar(k, anchos_[k], k < c);
    NumCol = lista.NumCol();
    // Columns beyond the width list are hidden, although their cells are filled and can still be
    // returned through ColDep.
    for (int k = c + 1; k < R::MaxAnchos && k < columnas; ++k) {
        grid_->setColumnWidth(k, 0);
        grid_->setColumnHidden(k, true);
    }
    anchoVentana_ = R::AnchoVentana(lista.total);
    anchoGrid_ = R::AnchoGrid(lista.total);
    grid_->setFixedSize(anchoGrid_ / kTwip, altoGrid_ / kTwip);
    setFixedSize(anchoVentana_ / kTwip, altoVentana_ / kTwip);
    move(x(), R::TopVentana / kTwip);
}

// Gives the listed width in twips, not the grid's pixels; a hidden or nonexistent column counts as
// 0.
int OrigenFilas::AnchoColumnaTw(int c) const {
    if (c < 0 || c >= int(anchos_.size()) || grid_->isColumnHidden(c)) return 0;
    return anchos_[c];
}

bool OrigenFilas::ColumnaVisible(int c) const { return !grid_->isColumnHidden(c); }

// Handles the keys that belong to the whole window, whether they come from keyPressEvent or from
// the grid by way of teclaGrid.
void OrigenFilas::Form_KeyDown(int key) {
    if (cerrando_) return;
    auto& rs = *datOrigen;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        DevolvioDato = true;
        const int fila = grid_->currentRow();
        const int col = ColDep - 1;
        // A ColDep of 2 returns the text in column 1 of the current row. A position outside the
        // grid falls back to the current column, and a missing cell gives empty text.
        ValorDev = (col >= 0 && col < grid_->columnCount()) ? TextoCelda(fila, col) : TextoCelda(fila, grid_->currentColumn());
        HayQueCerrar = true;
        // The row's text is an extra: if reading it raises a VbError, RegOF keeps its previous
        // value and the choice still stands.
        try {
            RegOF = TsrRutinas::RegistroTexto(rs);
        } catch (const VbError&) {
        }
        // Set before accept() so that closeEvent lets the window go and further keys are ignored.
        cerrando_ = true;
        accept();
        return;
    }
    case Qt::Key_Escape:
        DevolvioDato = false;
        ValorDev.clear();
        cerrando_ = true;
        reject();
        return;
    case Qt::Key_F4:
    case Qt::Key_F5: {
        const bool atras = key == Qt::Key_F5;
        if (atras ? ParteIni.trimmed().isEmpty() : R::EsComodin(QStringLiteral("%") + ParteIni + QStringLiteral("%")))
            return;
        const QString crit = Criterio(ParteIni, false);
        if (crit.isEmpty()) return;
        const Variant marca = rs.Bookmark();
        // The skip of one record starts the search beyond the current row, which would otherwise
        // match again and hold F4 or F5 in place.
        rs.Find(crit, 1, atras ? ado::adSearchBackward : ado::adSearchForward);
        if (rs.isEOF() || rs.isBOF()) {
            // A failed search has left the rows at one end, so the bookmark returns to the record
            // the user was on.
            rs.setBookmark(marca);
            NoEncontrado();
        } else {
            TituloUso();
            MostrarSegundo();
        }
        SeguirRegistro();
        return;
    }
    case Qt::Key_F7: {
        if (ParteIni.isEmpty()) return;
        const QString crit = Criterio(ParteIni, false);
        if (crit.isEmpty()) return;
        const QString actual = rs.Filter().toText();
        // Each F7 narrows what the previous ones left, joining the conditions with AND. A filter
        // text of at most one character counts as no filter.
        rs.setFilter(actual.size() <= 1 ? crit : actual + QStringLiteral(" AND ") + crit);
        if (rs.RecordCount() > 0) rs.MoveFirst();
        // The text now lives in the filter, so typing starts afresh. Llenar has to follow because
        // the old grid rows and bookmarks describe the wider set.
        ParteIni.clear();
        Llenar();
        return;
    }
    default:
        return;
    }
}

void OrigenFilas::grdOrigen_KeyDown(int key) {
    if (R::TeclaRejilla(key, ColBus, NumCol, ParteIni)) TituloUso();
}

// Changes ParteIni by one character and searches again from the first row, so typing "a" and then
// "b" looks for "ab". When backspace empties the text, only the title is refreshed and the
// position stays.
void OrigenFilas::grdOrigen_KeyPress(QChar c, bool retroceso) {
    if (retroceso) {
        if (!ParteIni.isEmpty()) ParteIni.chop(1);
    } else {
        ParteIni += c;
    }
    if (ParteIni.isEmpty()) {
        TituloUso();
        return;
    }
    if (R::EsComodin(ParteIni) || ParteIni == u"*****") return;
    const QString crit = Criterio(ParteIni, false);
    if (crit.isEmpty()) return;
    auto& rs = *datOrigen;
    // Taking a bookmark needs a current record, so a position past the end is left first.
    if (rs.isEOF()) rs.MoveFirst();
    const Variant marca = rs.Bookmark();
    rs.MoveFirst();
    rs.Find(crit);
    if (rs.isEOF()) {
        rs.setBookmark(marca);
        NoEncontrado();
    } else {
        TituloUso();
        MostrarSegundo();
    }
    SeguirRegistro();
}

void OrigenFilas::grdOrigen_RowColChange() {
    if (moviendo_ || HayQueCerrar || !datOrigen) return;
    const int fila = grid_->currentRow();
    // The row is -1 when no cell is current, and such a row has no bookmark to go to.
    if (fila < 0 || fila >= int(marcas_.size())) {
        NoEncontrado();
        return;
    }
    datOrigen->setBookmark(marcas_[fila]);
    // Moving sideways also changes the search column, so the next typed character searches there.
    ColBus = grid_->currentColumn() < 0 ? ColBus : grid_->currentColumn();
    if (datOrigen->Fields().Count() > 1) {
        const Variant v = datOrigen->Fields().Item(1).Value();
        // A Null leaves the previous status text in place, unlike MostrarSegundo, which blanks it.
        if (!v.isNull()) estado_->setText(v.toText());
    }
    TituloUso();
}

void OrigenFilas::keyPressEvent(QKeyEvent* e) {
    try {
        Form_KeyDown(e->key());
    } catch (const std::exception&) {
        NoEncontrado();  // nothing may leave an event handler
    }
}

bool OrigenFilas::eventFilter(QObject* o, QEvent* e) {
    if (o != grid_ || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    try {
        return teclaGrid(o, static_cast<QKeyEvent*>(e));
    } catch (const std::exception&) {
        NoEncontrado();  // nothing may leave an event handler
        return true;
    }
}

// Returning true consumes the key; anything passed on to QDialog::eventFilter can still reach the
// table.
bool OrigenFilas::teclaGrid(QObject* o, QKeyEvent* k) {
    QEvent* e = k;
    if (cerrando_) return true;
    // The window sees every key first (key preview), then the grid.
    Form_KeyDown(k->key());
    if (cerrando_) return true;
    // Form_KeyDown has already dealt with these keys, so the table must not act on them as well.
    switch (k->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_F4: case Qt::Key_F5: case Qt::Key_F7:
        return true;
    case Qt::Key_Backspace:
        grdOrigen_KeyPress(QChar(), true);
        return true;
    default:
        break;
    }
    const int antes = ColBus;
    grdOrigen_KeyDown(k->key());
    if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) {
        // The key may have moved ColBus; the selection then follows it along the same row.
        if (ColBus != antes) grid_->setCurrentCell(grid_->currentRow(), ColBus);
        return true;
    }
    // The table does its own moving for these keys, and the new cell comes back through
    // grdOrigen_RowColChange.
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_Tab) return QDialog::eventFilter(o, e);
    const QString t = k->text();
    if (!t.isEmpty() && t[0].isPrint()) {
        grdOrigen_KeyPress(t[0], false);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void OrigenFilas::closeEvent(QCloseEvent* e) {
    // No close box: Enter and Escape are the ways out.
    if (!cerrando_) {
        e->ignore();
        return;
    }
    Descargado = true;
    QDialog::closeEvent(e);
}

void InstalarVentanasApp() {
    // ColBus is not passed on, so the search begins on the first column.
    TsrRutinas::InstalarSelector([](const PeticionEscoger& p) {
        OrigenFilas v;
        v.AncColS = p.AncColS;
        v.ParteIni = p.ParteIni;
        v.ColDep = p.ColDep;
        v.datOrigen = p.datOrigen;
        v.Cargar();
        RespuestaEscoger r;
        // Tested before exec() because Enter sets the same flag; here it means there were no rows
        // to bind or the initial text did not suit the column.
        if (v.HayQueCerrar) return r;
        v.exec();
        r.DevolvioDato = v.DevolvioDato;
        r.ValorDev = v.ValorDev;
        r.RegOF = v.RegOF;
        return r;
    });
    TsrRutinas::InstalarVisorSQL(&OutSQL::Ver);
    QuestionSeam::installWindow(kVentanaMsgMio, &FrmMsgBox::Responder);
}

}  // namespace telvar::appdef
