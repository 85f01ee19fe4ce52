#pragma once
// A long document printed to a PDF file by several threads: each draws a run of the pages into
// a PDF of its own and the parts are joined into the printer's file, pages in order. Qt's PDF
// engine writes one page at a time on one thread; on a document of thousands of pages its
// writing and compressing are most of the printing.
#include <QIODevice>
#include <cstdint>
#include <vector>

namespace telvar::reportctl {

class cDocumento;
class PrinterCanvas;

// Prints the pages (in this order, repeated for copies) of doc to the PDF file of an ended
// printer. False when the printer writes no plain PDF 1.4 file, the document is too short to
// share out or a part failed: the file is then left alone and the caller prints as before.
bool printPdfInParts(cDocumento& doc, PrinterCanvas& printer, const std::vector<std::int16_t>& pages);

// Joins PDF files this program's PDF engine wrote (one cross-reference table each) into one
// document with their pages in order; false when a part is not in that shape.
bool joinPdfParts(const std::vector<QIODevice*>& parts, QIODevice& out);

// Pages a thread takes at least: shorter documents print on one.
inline constexpr int kPagesPerPart = 16;

} // namespace telvar::reportctl
