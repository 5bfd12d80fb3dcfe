/*
 * Writes a table as separated text, straight into the sink's pending buffer. The header and the
 * rows share one quoting rule, and rows come from a RowScanner, whose cells must be used before
 * its next call. The sink gets its chance to flush only between lines.
 */
#include "LumetraCore/DelimitedWriter.h"

#include "LumetraCore/NumberText.h"
#include "LumetraCore/RowScanner.h"
#include "OrvoKit/QuoteField.h"

namespace lumetra {

namespace {

void appendField(ByteBuffer& line, std::string_view field, char separator) {
    if (orvo::fieldNeedsQuotes(field, separator)) {
        line.append(orvo::quoteField(field, separator));
    } else {
        line.append(field);
    }
}

} // namespace

void writeDelimited(const DataTable& table, TextSink& sink, char separator,
                    const ExportProgress& progress) {
    ByteBuffer& out = sink.pending();
    bool first = true;
    for (const Variable& variable : table.variables()) {
        if (!first) {
            out.append(separator);
        }
        first = false;
        appendField(out, variable.name, separator);
    }
    out.append(std::string_view("\r\n"));
    sink.flushIfFull();

    const std::int64_t rowCount = table.rowCount();
    RowScanner scanner(table);
    while (const std::vector<CellView>* cells = scanner.next()) {
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (i > 0) {
                out.append(separator);
            }
            const CellView& cell = (*cells)[i];
            // The other kinds, texts and missing codes alike, carry their characters in cell.text
            // and may need quotes.
            if (cell.kind == Cell::Case::number) {
                // Number texts never hold a separator, quote or line break.
                char buffer[maxNumberTextLength];
                out.append(cell.numberDisplayText(buffer));
            } else {
                appendField(out, cell.text, separator);
            }
        }
        out.append(std::string_view("\r\n"));
        sink.flushIfFull();
        // nextIndex() already counts the row just written, so reports come after 8192, 16384 and
        // so on; a table of 100 rows gives none.
        if (progress && scanner.nextIndex() % 8192 == 0) {
            progress(scanner.nextIndex(), rowCount);
        }
    }
}

} // namespace lumetra
