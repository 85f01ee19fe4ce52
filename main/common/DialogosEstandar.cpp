/*
 * Turns a Question into a modal Qt dialog and the user's reply into an Answer. ask() is the way
 * in: it turns away other threads, gives a registered window the first chance, and otherwise calls
 * the method for the question's kind, which runs one dialog to its end. Dismissing a file, folder,
 * input, colour, printer or list dialog gives cancelled(); the two message boxes have their own
 * rules for it. The file dialogs also share the column texts of ColumnasArchivos, and those for
 * opening and saving share the filter conversion.
 */
#include "DialogosEstandar.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGridLayout>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QIdentityProxyModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Variant.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar {

namespace {

// At 96 dots per inch, with 1440 twips to the inch: a width of 1500 is 100 pixels.
constexpr int kTwipsPerPixel = 15;

// The closing true tells a dismissed dialog from a real answer 0, such as the first row in pick().
Answer cancelled() { return Answer{0, {}, true}; }

QString titleOf(const Question& q) { return q.title.isEmpty() ? DialogosEstandar::defaultTitle() : q.title; }

// Empty parts are dropped only at the end, where a trailing bar leaves them; one in the middle
// stays, so that descriptions and patterns keep their pairs.
QStringList filterParts(const QString& filter) {
    QStringList parts = filter.split(u'|');
    while (!parts.isEmpty() && parts.back().trimmed().isEmpty()) parts.removeLast();
    return parts;
}

// Qt's file dialog writes sizes, kinds of file and dates in the system's language and by its
// regional settings (often English): the dialog shows them in the program's words and settings.
class ColumnasArchivos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int rol) const override {
        const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only the display text of size, kind and date is replaced. Names, icons and other roles
        // pass through, as does everything when the source is not a file system model.
        if (rol != Qt::DisplayRole || !archivos || indice.column() < 1 || indice.column() > 3)
            return QIdentityProxyModel::data(indice, rol);
        const QModelIndex fuente = mapToSource(indice);
        const QFileInfo info = archivos->fileInfo(fuente);
        switch (indice.column()) {
        case 1: return info.isDir() ? QString() : Tamano(info.size());
        case 2:
            // Asked before isDir(), because a root is a directory too and would read "Carpeta".
            if (info.isRoot()) return QStringLiteral("Unidad");
            if (info.isDir()) return QStringLiteral("Carpeta");
            return info.suffix().isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + info.suffix().toUpper();
        default: {
            const QDateTime cuando = archivos->lastModified(fuente);
            return cuando.isValid() ? VbConvert::dateToString(VbDate::fromQDateTime(cuando)) : QString();
        }
        }
    }

    // 1536 bytes become 1.5 and are shown in KB with two decimals. The limit on `u` keeps the
    // index inside the four units, so larger sizes stay in TB.
    static QString Tamano(qint64 bytes) {
        if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" bytes");
        static const char* const unidades[] = {"KB", "MB", "GB", "TB"};
        double valor = double(bytes) / 1024;
        int u = 0;
        while (valor >= 1024 && u < 3) {
            valor /= 1024;
            ++u;
        }
        return VbFormat::format(Variant(valor), QStringLiteral("#,##0.00")) + u' ' + QString::fromLatin1(unidades[u]);
    }
};

// Runs a file dialog with the program's columns (where Qt's own widgets show it; a system
// dialog speaks the system's language).
bool Mostrar(QFileDialog& dialogo) {
    // The dialog is the proxy's parent and deletes it.
    dialogo.setProxyModel(new ColumnasArchivos(&dialogo));
    return dialogo.exec() == QDialog::Accepted;
}

}  // namespace

QString DialogosEstandar::defaultTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("TelvarSQL") : name;
}

QString DialogosEstandar::qtFilter(const QString& filter) {
    const QStringList parts = filterParts(filter);
    if (parts.size() < 2) return QStringLiteral("Todos los archivos (*)");
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // Qt takes the pattern literally: "*.*" would hide names without a dot.
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        }
        QString description = parts[i];
        const qsizetype paren = description.indexOf(u'(');  // Qt adds the patterns itself
        // A description that begins with the parenthesis is kept whole, since cutting there would
        // leave nothing.
        if (paren > 0) description = description.left(paren).trimmed();
        out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* DialogosEstandar::owner() { return QApplication::activeWindow(); }

Answer DialogosEstandar::ask(const Question& q) {
    // Widgets live on the GUI thread only, and it may be waiting for the asking worker (the
    // parallel backup's connections): there the box counts as closed, never shown.
    if (const QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
        return cancelled();
    // A library that carries its own dialog for the question shows it.
    if (!q.window.isEmpty())
        if (const auto w = QuestionSeam::window(q.window)) return w(q);
    switch (q.kind) {
    case Question::Kind::Message: return message(q);
    case Question::Kind::Buttons: return buttons(q);
    case Question::Kind::Input: return input(q);
    case Question::Kind::OpenFile: return openFile(q);
    case Question::Kind::SaveFile: return saveFile(q);
    case Question::Kind::Folder: return folder(q);
    case Question::Kind::Colour: return colour(q);
    case Question::Kind::Printer: return printer(q);
    case Question::Kind::Pick: return pick(q);
    }
    return cancelled();
}

Answer DialogosEstandar::message(const Question& q) {
    QMessageBox box(owner());
    box.setWindowTitle(titleOf(q));
    box.setTextFormat(Qt::PlainText);  // messages frame values as "<< value >>"
    box.setText(q.text);
    // The style packs several choices in one number: the icon in bits 4 to 6, the default button
    // in bits 8 and 9, read further down.
    switch (q.style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const QList<int> answers = Question::answersOf(q.style);
    // Runs parallel to `answers`: the position of the clicked button gives the value to return.
    QList<QAbstractButton*> made;
    for (int a : answers) {
        const auto role = a == vbCancel ? QMessageBox::RejectRole
                          : a == vbOK   ? QMessageBox::AcceptRole
                                        : QMessageBox::ActionRole;
        QPushButton* b = box.addButton(Question::captionOf(a), role);
        made << b;
        // Esc and the window's close button then count as this button. With several answers and no
        // Cancel, as in yes/no, Qt finds no escape button and Esc does nothing.
        if (a == vbCancel || answers.size() == 1) box.setEscapeButton(b);
    }
    // Counted from 0: a style with 256 added gives 1, the second button. A position past the last
    // button sets no default.
    const int def = (q.style >> 8) & 3;
    if (def < made.size()) box.setDefaultButton(static_cast<QPushButton*>(made[def]));
    // When the time is up the first button is clicked, so the caller gets its answer as if the
    // user had chosen it. With the box as context, the timer dies with it and cannot touch a box
    // already closed.
    if (q.closeAfterSeconds > 0) QTimer::singleShot(q.closeAfterSeconds * 1000, &box, [&box, b = made.value(0)] {
            if (b) b->click();
        });
    // A title wider than the box is cut by the window manager ("Calcu...P y G"): the box takes
    // its width. The box sets its own size from its layout whenever that changes, so the width
    // goes into the layout, as a row of its own.
    if (auto* rejilla = qobject_cast<QGridLayout*>(box.layout()))
        rejilla->addItem(new QSpacerItem(AnchoParaTitulo(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                         rejilla->rowCount(), 0, 1, rejilla->columnCount());
    box.exec();
    const qsizetype at = made.indexOf(box.clickedButton());
    return at < 0 ? cancelled() : Answer{answers[at], {}, false};
}

Answer DialogosEstandar::buttons(const Question& q) {
    // A plain box with the captions as buttons; the program shows its own box instead.
    QMessageBox box(owner());
    box.setWindowTitle(titleOf(q));
    box.setTextFormat(Qt::PlainText);
    box.setText(q.text);
    QList<QAbstractButton*> made;
    for (const QString& label : q.labels) made << box.addButton(label, QMessageBox::ActionRole);
    if (q.defaultIndex >= 0 && q.defaultIndex < made.size())
        box.setDefaultButton(static_cast<QPushButton*>(made[q.defaultIndex]));
    box.exec();
    const qsizetype at = made.indexOf(box.clickedButton());
    // Without a clicked button the answer is `cancelIndex`, and it is not marked as cancelled: the
    // caller can tell only by the index.
    return Answer{at < 0 ? q.cancelIndex : static_cast<int>(at), {}, false};
}

// The title must be set before this is called. A title text of 200 pixels asks for 340, unless the
// dialog's own minimum is wider.
int DialogosEstandar::AnchoParaTitulo(const QWidget& dialogo) {
    const QFont barra = QApplication::font("QMdiSubWindowTitleBar");
    const int titulo = QFontMetrics(barra).horizontalAdvance(dialogo.windowTitle()) + 140;
    return std::max(dialogo.minimumSizeHint().width(), titulo);
}

Answer DialogosEstandar::input(const Question& q) {
    QInputDialog d(owner());
    d.setWindowTitle(titleOf(q));
    d.setLabelText(q.text);
    d.setTextValue(q.defaultText);
    // A title wider than the box is cut by the window manager: the box takes its width. The
    // dialog builds its layout, which fixes its size, as it shows.
    d.setWindowModality(Qt::ApplicationModal);
    // The modality has to be set by now: on a visible window a change has no effect until it is
    // hidden and shown again.
    d.show();
    // Lifts the layout's upper limit, so that the dialog can grow to the width of the title.
    if (QLayout* l = d.layout()) l->setSizeConstraint(QLayout::SetMinimumSize);
    d.setMinimumWidth(AnchoParaTitulo(d));
    d.resize(std::max(d.width(), d.minimumWidth()), d.height());
    if (d.exec() != QDialog::Accepted) return cancelled();
    // An empty text accepted with the button is a valid answer, told from a cancelled one by the
    // last field.
    return Answer{0, d.textValue(), false};
}

Answer DialogosEstandar::openFile(const Question& q) {
    QFileDialog d(owner(), titleOf(q), q.folder, qtFilter(q.filter));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    const QString path = Mostrar(d) ? d.selectedFiles().value(0) : QString();
    return path.isEmpty() ? cancelled() : Answer{0, path, false};
}

Answer DialogosEstandar::saveFile(const Question& q) {
    const QStringList filters = qtFilter(q.filter).split(QStringLiteral(";;"));
    // `filterIndex` counts from 1, and 0 or less means the first filter. Past the end the value is
    // empty and no filter is preselected.
    QString selected = filters.value(qMax(0, q.filterIndex - 1));
    const QString start = q.defaultText.isEmpty() ? q.folder : QDir(q.folder).filePath(q.defaultText);
    QFileDialog d(owner(), titleOf(q), start, filters.join(QStringLiteral(";;")));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!selected.isEmpty()) d.selectNameFilter(selected);
    if (!Mostrar(d)) return cancelled();
    QString path = d.selectedFiles().value(0);
    selected = d.selectedNameFilter();
    if (path.isEmpty()) return cancelled();
    // A typed name without extension takes the one of the chosen filter ("*.xls" gives ".xls").
    const qsizetype open = selected.indexOf(u'('), close = selected.lastIndexOf(u')');
    // The first pattern between the parentheses: "Excel (*.xls *.xlt)" gives "*.xls".
    const QString pattern = open >= 0 && close > open ? selected.mid(open + 1, close - open - 1).section(u' ', 0, 0) : QString();
    // Only a plain extension is added. "*", "*.*" and "*.x?" name none, so the typed name stays as
    // it is.
    if (QFileInfo(path).suffix().isEmpty() && pattern.startsWith(QStringLiteral("*.")) && !pattern.contains(u'?') &&
        pattern.indexOf(u'*', 1) < 0)
        path += pattern.mid(1);
    // Counted from 1 like the question's index; 0 when the chosen filter is not in the list.
    return Answer{static_cast<int>(filters.indexOf(selected)) + 1, path, false};
}

Answer DialogosEstandar::folder(const Question& q) {
    QFileDialog d(owner(), titleOf(q), q.folder);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    const QString path = Mostrar(d) ? d.selectedFiles().value(0) : QString();
    return path.isEmpty() ? cancelled() : Answer{0, path, false};
}

Answer DialogosEstandar::colour(const Question& q) {
    // Red is in the low byte, then green, then blue: 255 is pure red and 65280 pure green. The
    // answer is packed in the same order.
    const int c = q.initialColour;
    const QColor initial(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(initial, owner(), titleOf(q));
    if (!chosen.isValid()) return cancelled();
    return Answer{chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16), {}, false};
}

Answer DialogosEstandar::printer(const Question& q) {
    QPrinter printer;
    if (!q.defaultText.isEmpty()) printer.setPrinterName(q.defaultText);
    QPrintDialog dialog(&printer, owner());
    if (!q.title.isEmpty()) dialog.setWindowTitle(q.title);
    if (dialog.exec() != QDialog::Accepted) return cancelled();
    // Only the name leaves this method; copies, page range and the dialog's other choices end with
    // the local QPrinter.
    return Answer{0, printer.printerName(), false};
}

Answer DialogosEstandar::pick(const Question& q) {
    QDialog dialog(owner());
    dialog.setWindowTitle(titleOf(q));
    auto* layout = new QVBoxLayout(&dialog);
    if (!q.text.isEmpty()) layout->addWidget(new QLabel(q.text, &dialog));
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("pickList"));
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    int columns = 1;
    // The longest row sets the number of columns, so shorter rows just leave cells empty.
    for (const QStringList& row : q.rows) columns = qMax(columns, static_cast<int>(row.size()));
    list->setColumnCount(columns);
    // Widths 1500 and 0 with three columns: the first takes 100 pixels and the other two end up
    // hidden below.
    for (int i = 0; i < q.widths.size() && i < columns; ++i) list->setColumnWidth(i, q.widths[i] / kTwipsPerPixel);
    // Columns that get no width are not shown.
    if (!q.widths.isEmpty())
        for (int i = 0; i < columns; ++i) list->setColumnHidden(i, i >= q.widths.size() || q.widths[i] <= 0);
    for (const QStringList& row : q.rows) list->addTopLevelItem(new QTreeWidgetItem(row));
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row, by double click or Enter according to the platform, accepts it just as the
    // button does.
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    // An empty list can be accepted, but it has no current row and counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return cancelled();
    // The rows were added in order and are not sorted, so this is also the index in `q.rows`.
    return Answer{list->indexOfTopLevelItem(list->currentItem()), {}, false};
}

}  // namespace telvar
