/*
 * Writes a table as an Excel workbook, straight into a ZIP archive. The fixed parts go in first
 * and already name both sheets; then the Data sheet is filled row by row from the export columns,
 * and the Metadata sheet from the variables' descriptions. Each sheet is one archive entry fed
 * through a TextSink, so a sheet must be closed before the next one is opened, and the archive
 * finished after both. Size limits are checked before the archive is created for the data, and
 * variable by variable for the metadata.
 */
#include "LumetraCore/export/WorkbookWriter.h"

#include "LumetraCore/export/WorksheetCells.h"
#include "LumetraCore/model/UnicodeText.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <map>

namespace lumetra {

namespace {

// ECMA-376, Transitional namespaces.
const std::string contentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";
const std::string packageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string documentRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string spreadsheetNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string contentTypePrefix =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Closes the two elements that openSheet leaves open; each sheet writer must end with it.
constexpr std::string_view sheetTail = "</sheetData></worksheet>";

// Ordered by part name; the archive takes them in this order.
std::map<std::string, std::string> fixedParts() {
    // The map sorts the names whatever order they are listed in: "[Content_Types].xml",
    // "_rels/.rels", "xl/_rels/workbook.xml.rels", then "xl/workbook.xml". The sheet paths here
    // must match those openSheet creates, and each rId in the workbook must match one in its
    // relationships.
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"" + contentTypesNamespace +
             "\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
             contentTypePrefix +
             "sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
             contentTypePrefix +
             "worksheet+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" +
             contentTypePrefix +
             "worksheet+xml\"/>"
             "</Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + packageRelationshipsNamespace +
                            "\"><Relationship Id=\"rId1\" Type=\"" +
                            documentRelationshipsNamespace +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"" + spreadsheetNamespace + "\" xmlns:r=\"" +
             documentRelationshipsNamespace +
             "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
             "<sheet name=\"Metadata\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"" + packageRelationshipsNamespace +
             "\"><Relationship Id=\"rId1\" Type=\"" + documentRelationshipsNamespace +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             documentRelationshipsNamespace +
             "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
    };
}

// Cells carry no references, so their order alone decides their column; an empty text must still
// produce a cell or the rest of the row would shift left.
void writeInlineStringRow(TextSink& sink, std::span<const std::string_view> texts) {
    orvo::ByteBuffer& out = sink.pending();
    out.append(std::string_view("<row>"));
    for (std::string_view text : texts) {
        appendInlineStringCell(out, text);
    }
    out.append(std::string_view("</row>"));
    sink.flushIfFull();
}

void writeDataSheet(const ExportColumns& columns, std::int64_t rowCount, TextSink& sink,
                    RowProgress& progress) {
    std::vector<std::string_view> names;
    for (const Variable& variable : columns.variables()) {
        names.push_back(variable.name);
    }
    writeInlineStringRow(sink, names);
    ExportRowReader scanner(columns);
    // Cells are appended directly to the sink's buffer, and the reference stays good across
    // flushes because flushing clears the buffer without replacing it.
    orvo::ByteBuffer& out = sink.pending();
    for (std::int64_t index = 0; index < rowCount; ++index) {
        const std::vector<CellView>* cells = scanner.next();
        // Reached when rowCount asks for more rows than the reader can supply; the export fails
        // rather than leaving a short sheet.
        if (cells == nullptr) {
            throw orvo::OrvoError("Row is outside the table.");
        }
        out.append(std::string_view("<row>"));
        for (const CellView& cell : *cells) {
            appendWorksheetCell(out, cell);
        }
        out.append(std::string_view("</row>"));
        // Checked once per row, so the buffer may pass the threshold by up to a row.
        sink.flushIfFull();
        progress.rowWritten(index + 1);
    }
    sink.write(sheetTail);
}

void writeMetadataSheet(const std::vector<Variable>& variables, TextSink& sink) {
    const std::array<std::string_view, 7> header = {
        "Variable", "Description", "Type", "Format", "Record", "Value / lower", "Label / upper"};
    writeInlineStringRow(sink, header);
    // The header row already counts towards the sheet's limit.
    std::int64_t written = 1;
    for (const Variable& variable : variables) {
        struct Record {
            std::string_view kind;
            std::string first;
            std::string second;
        };
        // Each variable starts with a row of its own whose last two columns are empty, so one
        // without labels or ranges still appears. Three labels and one missing range make five
        // rows.
        std::vector<Record> records{{"Variable", "", ""}};
        // A copy, so that sorting and the moves below leave the table's own labels alone.
        std::vector<std::pair<std::string, std::string>> labels(variable.labels.begin(),
                                                                variable.labels.end());
        // Labels whose values compare as equal keep the order they had.
        std::stable_sort(labels.begin(), labels.end(), [](const auto& left, const auto& right) {
            return compareCanonically(left.first, right.first) < 0;
        });
        for (auto& [value, label] : labels) {
            records.push_back({"Value label", std::move(value), std::move(label)});
        }
        for (const MissingRange& range : variable.ranges) {
            records.push_back({"Missing range", range.lo.displayText(), range.hi.displayText()});
        }
        // Checked for all of a variable's rows before the first is written. With 1,048,570 rows
        // written, six more just fit and seven throw.
        checkMetadataRows(written, static_cast<std::int64_t>(records.size()));
        written += static_cast<std::int64_t>(records.size());
        for (const Record& record : records) {
            // These views borrow from the variable and from records, which both outlive the call
            // below.
            const std::array<std::string_view, 7> row = {
                variable.name, variable.label, variable.kind, variable.format,
                record.kind,   record.first,   record.second};
            writeInlineStringRow(sink, row);
        }
    }
    sink.write(sheetTail);
}

} // namespace

void checkWorksheetLimits(std::int64_t rowCount, std::size_t variableCount) {
    // The row limit leaves room for the header: 1,048,575 data rows pass and one more is refused,
    // as is a 16,385th variable.
    if (rowCount > maxWorksheetDataRows || variableCount > maxWorksheetColumns) {
        throw orvo::OrvoError(
            "This table exceeds Excel worksheet limits. Choose CSV, TSV or JSON.");
    }
}

void checkMetadataRows(std::int64_t written, std::int64_t records) {
    if (written + records > maxWorksheetRows) {
        throw orvo::OrvoError("Metadata exceeds Excel row limits. Choose JSON.");
    }
}

// The entry must begin before the sink sends anything. The sink keeps a reference to zip, so the
// archive must outlive it, and its text goes to whichever entry is open when it flushes.
TextSink openSheet(int index, orvo::ZipWriter& zip) {
    zip.beginEntry("xl/worksheets/sheet" + std::to_string(index) + ".xml");
    // Straight into the archive, deflated as it comes: a worksheet of a million rows is about a
    // gigabyte of XML, which is never staged anywhere.
    TextSink sink([&zip](std::string_view bytes) { zip.write(bytes); });
    sink.write("<worksheet xmlns=\"" + spreadsheetNamespace + "\"><sheetData>");
    return sink;
}

void writeWorkbook(const ExportColumns& columns, std::int64_t rowCount,
                   const std::filesystem::path& workbookFile, RowProgress& progress) {
    // Comes before the ZipWriter is made, so a table that is too large is refused before any of
    // the workbook is written.
    checkWorksheetLimits(rowCount, columns.variables().size());
    // The workbook is always an export's working copy, moved into place once whole.
    orvo::ZipWriter zip(workbookFile, orvo::FailureKind::workingCopy);
    for (const auto& [name, text] : fixedParts()) {
        zip.addEntry(name, text);
    }
    {
        TextSink data = openSheet(1, zip);
        writeDataSheet(columns, rowCount, data, progress);
        // Sends the last buffered rows and the sheet's tail into this entry. The sink writes
        // nothing when destroyed, so without this they would be lost.
        data.close();
    }
    {
        TextSink metadata = openSheet(2, zip);
        writeMetadataSheet(columns.variables(), metadata);
        metadata.close();
    }
    // Skipped when anything above throws, leaving an unfinished archive that is never moved to the
    // destination.
    zip.finish();
}

// Takes the row count from the chosen columns. Progress covers the Data sheet only; metadata rows
// are not reported.
void writeWorkbook(const ExportJob& job) {
    writeWorkbook(job.columns, job.columns.rowCount(), job.file, job.rows);
}

} // namespace lumetra
