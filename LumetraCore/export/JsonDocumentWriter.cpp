/*
 * Writes the table as one JSON document, the dictionary first and then one array per row. The
 * dictionary is built in a string of its own, while rows are appended straight to the sink's
 * pending buffer, which gets a chance to flush after each row. A failure partway through the rows
 * leaves by exception, before the closing brackets are written.
 */
#include "LumetraCore/export/JsonDocumentWriter.h"

#include "LumetraCore/export/TextSink.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/model/NumberText.h"

#include <cmath>

namespace lumetra {

void writeJsonDocument(const ExportJob& job) {
    const std::vector<Variable>& variables = job.columns.variables();
    TextSink sink = job.openTextOutput();
    // Kept apart from the sink until complete, so an entry that fails to encode throws before any
    // of it is sent.
    std::string head = "{\"variables\":[";
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (i > 0) {
            head += ',';
        }
        appendVariableJson(head, variables[i]);
    }
    head += "],\"rows\":[";
    sink.write(head);

    orvo::ByteBuffer& out = sink.pending();
    ExportRowReader scanner(job.columns);
    while (const std::vector<CellView>* cells = scanner.next()) {
        const std::int64_t index = scanner.lastIndex();
        // The comma depends on rows read, not on the index: in a filtered or sorted export the
        // first row may have any index.
        out.append(scanner.rowsRead() == 1 ? std::string_view("[") : std::string_view(",["));
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (i > 0) {
                out.append(',');
            }
            const CellView& cell = (*cells)[i];
            switch (cell.kind) {
            case Cell::Case::number:
                if (!cell.encodedNumber().empty()) {
                    out.append(cell.encodedNumber()); // already JSON, from our own encoder
                    break;
                }
                // NaN and the infinities have no JSON form. The message counts rows from 1, hence
                // the + 1.
                if (!std::isfinite(cell.number())) {
                    throw JsonEncodingError(
                        "Row " + std::to_string(job.columns.table().fileRowOf(index) + 1) +
                        " of \u201C" + variables.at(i).name + "\u201D holds " +
                        numberText(cell.number()) + ", which JSON cannot express.");
                }
                appendJsonNumber(out, cell.number());
                break;
            case Cell::Case::text:
                appendJsonString(out, cell.text);
                break;
            case Cell::Case::missing:
                // The code "." becomes null, while ".a" becomes {"missing":".a"} and so stays
                // distinct from a text cell ".a".
                if (cell.text == ".") {
                    out.append(std::string_view("null"));
                } else {
                    out.append(std::string_view("{\"missing\":"));
                    appendJsonString(out, cell.text);
                    out.append('}');
                }
                break;
            }
        }
        out.append(']');
        sink.flushIfFull();
        job.rows.rowWritten(scanner.rowsRead());
    }
    // With no rows at all the document still closes properly, ending in "rows":[]}.
    sink.write("]}");
    sink.close();
}

} // namespace lumetra
