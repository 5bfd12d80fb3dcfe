/*
 * Writes an export as delimited text, with one routine serving both separators. The header goes
 * out first, then each row is pulled from an ExportRowReader and appended straight to the sink's
 * pending buffer, and the sink is closed after the last row.
 */
#include "LumetraCore/export/DelimitedWriter.h"

#include "LumetraCore/export/TextSink.h"
#include "LumetraCore/model/NumberText.h"
#include "OrvoKit/QuoteField.h"

namespace lumetra {

namespace {

void appendField(orvo::ByteBuffer& line, std::string_view field, char separator) {
    if (orvo::fieldNeedsQuotes(field, separator)) {
        line.append(orvo::quoteField(field, separator));
    } else {
        line.append(field);
    }
}

void writeDelimited(const ExportJob& job, char separator) {
    TextSink sink = job.openTextOutput();
    orvo::ByteBuffer& out = sink.pending();
    bool first = true;
    for (const Variable& variable : job.columns.variables()) {
        if (!first) {
            out.append(separator);
        }
        first = false;
        appendField(out, variable.name, separator);
    }
    out.append(std::string_view("\r\n"));
    // Checked once per line rather than per field, here and below, so a line is complete in the
    // buffer before it can be flushed.
    sink.flushIfFull();

    ExportRowReader scanner(job.columns);
    while (const std::vector<CellView>* cells = scanner.next()) {
        // The cells last only until the next call of next(), so each is appended before another
        // row is asked for.
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (i > 0) {
                out.append(separator);
            }
            const CellView& cell = (*cells)[i];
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
        job.rows.rowWritten(scanner.rowsRead());
    }
    sink.close();
}

} // namespace

void writeCommaSeparated(const ExportJob& job) {
    writeDelimited(job, ',');
}

void writeTabSeparated(const ExportJob& job) {
    writeDelimited(job, '\t');
}

} // namespace lumetra
