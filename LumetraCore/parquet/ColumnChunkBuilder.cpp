/*
 * Gathers one column's values for a chunk and writes them as Parquet pages, with the statistics
 * and offsets the footer needs. Each row adds a definition level, and a value that is present also
 * goes into the plain buffer or, for texts, is numbered through a dictionary. Texts start over in
 * plain form when the dictionary does not pay, and a flag shared with the column's other chunks
 * carries that decision to them. write computes statistics first, emits the pages through the
 * sink, then empties the buffers so the builder can take the next chunk.
 */
#include "LumetraCore/parquet/ColumnChunkBuilder.h"

#include "LumetraCore/parquet/FooterEncoding.h"
#include "LumetraCore/parquet/RleHybridEncoder.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumetra::parquet {

namespace {

// A chunk's dictionary larger than this is no gain: its texts are written as they are.
constexpr std::size_t largestDictionaryBytes = 4 << 20;
// Texts longer than this are left out of the statistics, which would grow the footer for little.
constexpr std::size_t longestStatisticText = 256;
// A dictionary is given up when, of the first texts of a chunk, most are new: numbering texts
// that seldom repeat costs a lookup each and saves nothing.
constexpr std::size_t dictionaryTrial = 4096;
// 3072 of 4096: with 3073 different texts among the first 4096 the dictionary is dropped, with
// 3072 it stays.
constexpr std::size_t mostlyNew = dictionaryTrial * 3 / 4;

template <typename T> void appendLittleEndian(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void appendLength(std::string& out, std::size_t length) {
    appendLittleEndian(out, static_cast<std::uint32_t>(length));
}

// Bits needed for the largest index: 4 needs 3. An index of 0 alone would need none, so the width
// is held at 1 or more.
int bitWidthOf(std::size_t largest) {
    return std::max(1, static_cast<int>(std::bit_width(largest)));
}

} // namespace

// givenUp is dereferenced for each text while numbering, so a text column must be given a flag
// that is not null.
ColumnChunkBuilder::ColumnChunkBuilder(const ColumnSchema& schema, std::shared_ptr<bool> givenUp)
    : schema(schema), givenUp(std::move(givenUp)) {}

// A null leaves a level of 0 and no bytes in plain, so plain holds fewer values than there are
// rows.
void ColumnChunkBuilder::addNull() {
    definitions.push_back(0);
}

template <typename T> void ColumnChunkBuilder::addPlain(T value) {
    present();
    appendLittleEndian(plain, value);
}

// The old bounds count only while any is set, so a new chunk need not reset the numbers
// themselves.
void ColumnChunkBuilder::track(std::int64_t value) {
    minInteger = any ? std::min(minInteger, value) : value;
    maxInteger = any ? std::max(maxInteger, value) : value;
    any = true;
}

void ColumnChunkBuilder::addInt32(std::int32_t value) {
    addPlain(value);
    track(value);
}

void ColumnChunkBuilder::addInt64(std::int64_t value) {
    addPlain(value);
    track(value);
}

void ColumnChunkBuilder::addDouble(double value) {
    addPlain(value);
    if (!any) {
        minDouble = maxDouble = value;
        any = true;
    } else {
        // -0 is the least of the zeros and +0 the greatest, as readers compare them.
        if (value < minDouble || (value == 0 && minDouble == 0 && std::signbit(value))) {
            minDouble = value;
        }
        if (value > maxDouble || (value == 0 && maxDouble == 0 && !std::signbit(value))) {
            maxDouble = value;
        }
    }
}

void ColumnChunkBuilder::addPlainText(std::string_view text) {
    appendLength(plain, text.size());
    plain += text;
    // One long text drops the bounds of the whole plain chunk, since a minimum or maximum that
    // skipped it could be wrong.
    if (text.size() > longestStatisticText) {
        textsTooLong = true;
    } else if (!anyText) {
        minText = maxText = text;
        anyText = true;
    } else if (text < minText) {
        minText = text;
    } else if (text > maxText) {
        maxText = text;
    }
}

void ColumnChunkBuilder::writeTextsPlain() {
    numbering = false;
    *givenUp = true;
    // Replays the numbered texts in row order, which also builds their bounds. It must come before
    // the clearing, because dictionary points at keys owned by numbers.
    for (std::uint32_t index : textIndices) {
        addPlainText(*dictionary[index]);
    }
    textIndices.clear();
    numbers.clear();
    dictionary.clear();
    dictionaryBytes = 0;
}

void ColumnChunkBuilder::addText(std::string_view text) {
    present();
    if (numbering && *givenUp) {
        writeTextsPlain(); // another chunk of the column found its texts mostly new
    }
    if (!numbering) {
        addPlainText(text);
        return;
    }
    auto found = numbers.find(text);
    if (found == numbers.end()) {
        found =
            numbers.emplace(std::string(text), static_cast<std::uint32_t>(dictionary.size())).first;
        // Keeps a pointer to the map's key instead of a second copy, so the keys must stay in
        // place while the map grows. The position here equals the number just stored.
        dictionary.push_back(&found->first);
        // The 4 is the length prefix, which makes dictionaryBytes the exact size of the dictionary
        // page's body.
        dictionaryBytes += text.size() + 4;
    }
    textIndices.push_back(found->second);
    // The first test can hold just once in a chunk, at its 4096th present text; the size limit is
    // checked on each one.
    if ((textIndices.size() == dictionaryTrial && dictionary.size() > mostlyNew) ||
        dictionaryBytes > largestDictionaryBytes) {
        writeTextsPlain();
    }
}

// Bytes buffered, not bytes to be written: 1000 rows with 10 nulls and a 600-byte dictionary count
// 1000 + 600 + 990 * 4 = 5560.
std::size_t ColumnChunkBuilder::heldBytes() const {
    return definitions.size() + plain.size() + dictionaryBytes + textIndices.size() * 4;
}

// Packs the levels at one bit each, behind the 4-byte length that tells a reader where the values
// begin.
std::string ColumnChunkBuilder::definitionLevels() const {
    RleHybridEncoder levels(1);
    for (std::uint8_t level : definitions) {
        levels.add(level);
    }
    std::string encoded;
    levels.finishInto(encoded);
    std::string out;
    appendLength(out, encoded.size());
    out += encoded;
    return out;
}

void ColumnChunkBuilder::statistics(ChunkWritten& chunk) const {
    chunk.nullCount = static_cast<std::int64_t>(
        std::count(definitions.begin(), definitions.end(), std::uint8_t{0}));
    if (schema.type == PhysicalType::byteArray) {
        // Bounds of plain texts were kept as they came; numbered texts have none yet, so they are
        // taken from the dictionary, where each different text stands once.
        if (!numbering) {
            if (anyText && !textsTooLong) {
                chunk.min = minText;
                chunk.max = maxText;
            }
            return;
        }
        if (dictionary.empty()) {
            return;
        }
        const auto [least, greatest] =
            std::minmax_element(dictionary.begin(), dictionary.end(),
                                [](const std::string* a, const std::string* b) { return *a < *b; });
        // Here only the two extremes must be short enough; a long text between them does no harm.
        if ((*least)->size() <= longestStatisticText &&
            (*greatest)->size() <= longestStatisticText) {
            chunk.min = **least;
            chunk.max = **greatest;
        }
        return;
    }
    if (!any) {
        return;
    }
    std::string min;
    std::string max;
    switch (schema.type) {
    case PhysicalType::int32:
        // Integers are tracked in 64 bits, but the bounds must have the column's own width, 4
        // bytes here.
        appendLittleEndian(min, static_cast<std::int32_t>(minInteger));
        appendLittleEndian(max, static_cast<std::int32_t>(maxInteger));
        break;
    case PhysicalType::int64:
        appendLittleEndian(min, minInteger);
        appendLittleEndian(max, maxInteger);
        break;
    default:
        appendLittleEndian(min, minDouble);
        appendLittleEndian(max, maxDouble);
    }
    chunk.min = std::move(min);
    chunk.max = std::move(max);
}

std::int64_t ColumnChunkBuilder::page(const ByteSink& sink, const std::string& body,
                                      std::int32_t values, bool isDictionary, Encoding encoding,
                                      PageCompressor& compressor, ChunkWritten& chunk) {
    // Sizes in the page header are 32-bit, so a larger body is refused before anything of this
    // page reaches the sink.
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw orvo::OrvoError("A Parquet page of \u201C" + schema.name +
                              "\u201D would pass 2 GB, as large as the format allows.");
    }
    const std::string_view compressed = compressor.compress(body);
    const std::string header =
        encodePageHeader({.dictionary = isDictionary,
                          .uncompressedSize = static_cast<std::int32_t>(body.size()),
                          .compressedSize = static_cast<std::int32_t>(compressed.size()),
                          .valueCount = values,
                          .encoding = encoding});
    sink(header);
    sink(compressed);
    // Both totals include the header. With a 20-byte header and 1000 bytes compressed to 400, they
    // grow by 1020 and 420, and 420 is returned so the caller can advance its offset.
    chunk.uncompressedSize += static_cast<std::int64_t>(header.size() + body.size());
    chunk.compressedSize += static_cast<std::int64_t>(header.size() + compressed.size());
    return static_cast<std::int64_t>(header.size() + compressed.size());
}

ChunkWritten ColumnChunkBuilder::write(const ByteSink& sink, std::int64_t offset,
                                       PageCompressor& compressor) {
    ChunkWritten chunk;
    chunk.valueCount = static_cast<std::int64_t>(definitions.size());
    statistics(chunk);
    const auto rows = static_cast<std::int32_t>(definitions.size());
    std::string body = definitionLevels();
    const bool text = schema.type == PhysicalType::byteArray;
    // A chunk of nothing but nulls has an empty dictionary and takes the plain branch, where its
    // page holds levels alone.
    if (text && numbering && !dictionary.empty()) {
        std::string words;
        words.reserve(dictionaryBytes);
        for (const std::string* word : dictionary) {
            appendLength(words, word->size());
            words += *word;
        }
        chunk.dictionaryPageOffset = offset;
        // The dictionary page comes first, and its size moves offset on to where the data page
        // will start.
        offset += page(sink, words, static_cast<std::int32_t>(dictionary.size()), true,
                       Encoding::plain, compressor, chunk);
        const int width = bitWidthOf(dictionary.empty() ? 0 : dictionary.size() - 1);
        // One byte giving the index width goes between the levels and the indices; a reader needs
        // it to unpack them.
        body += static_cast<char>(width);
        RleHybridEncoder indices(width);
        for (std::uint32_t index : textIndices) {
            indices.add(index);
        }
        indices.finishInto(body);
        chunk.encodings = {Encoding::plain, Encoding::rle, Encoding::rleDictionary};
        chunk.dataPageOffset = offset;
        // The count is of rows, nulls included, though only present texts have an index.
        page(sink, body, rows, false, Encoding::rleDictionary, compressor, chunk);
    } else {
        body += plain;
        chunk.encodings = {Encoding::plain, Encoding::rle};
        chunk.dataPageOffset = offset;
        page(sink, body, rows, false, Encoding::plain, compressor, chunk);
    }
    // numbering and the shared flag are left as they are, so a column that gave up its dictionary
    // stays plain in later chunks. The pointers in dictionary go before the keys they point to.
    definitions.clear();
    plain.clear();
    dictionary.clear();
    numbers.clear();
    textIndices.clear();
    dictionaryBytes = 0;
    any = false;
    anyText = false;
    textsTooLong = false;
    return chunk;
}

} // namespace lumetra::parquet
