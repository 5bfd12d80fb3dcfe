/*
 * Appends each field to the caller's string at once, with nothing held back to be corrected later.
 * Every field method goes through fieldHeader, which needs lastField to be the id before it in the
 * same struct. Beginning a struct puts that id on the outer stack and endStruct takes it back, so
 * begins and ends must pair up.
 */
#include "LumetraCore/parquet/ThriftCompactWriter.h"

#include "LumetraCore/parquet/Varint.h"

namespace lumetra::parquet {

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
void ThriftCompactWriter::zigzag(std::int64_t value) {
    appendVarint(out, (static_cast<std::uint64_t>(value) << 1) ^
                          static_cast<std::uint64_t>(value >> 63));
}

void ThriftCompactWriter::fieldHeader(std::int16_t id, Type type) {
    const int delta = id - lastField;
    // An i32 field 3 after field 1 takes one byte, 25 in hex. A step above 15, or one not upwards,
    // takes the type alone and then the whole id: an i64 field 20 after field 1 is 06 28.
    if (delta > 0 && delta <= 15) {
        out += static_cast<char>((delta << 4) | static_cast<int>(type));
    } else {
        out += static_cast<char>(type);
        zigzag(id);
    }
    lastField = id;
}

void ThriftCompactWriter::boolField(std::int16_t id, bool value) {
    // The type itself carries the value, so no byte follows.
    fieldHeader(id, value ? Type::boolTrue : Type::boolFalse);
}

void ThriftCompactWriter::i16Field(std::int16_t id, std::int16_t value) {
    fieldHeader(id, Type::i16);
    zigzag(value);
}

void ThriftCompactWriter::i32Field(std::int16_t id, std::int32_t value) {
    fieldHeader(id, Type::i32);
    zigzag(value);
}

void ThriftCompactWriter::i64Field(std::int16_t id, std::int64_t value) {
    fieldHeader(id, Type::i64);
    zigzag(value);
}

void ThriftCompactWriter::binaryField(std::int16_t id, std::string_view value) {
    fieldHeader(id, Type::binary);
    binaryElement(value);
}

void ThriftCompactWriter::beginStructField(std::int16_t id) {
    fieldHeader(id, Type::structure);
    beginStructElement();
}

void ThriftCompactWriter::emptyStructField(std::int16_t id) {
    beginStructField(id);
    endStruct();
}

void ThriftCompactWriter::beginListField(std::int16_t id, Type element, std::size_t count) {
    fieldHeader(id, Type::list);
    // Three i32 elements give 35 in hex; twenty give F5 14, as 15 in the upper half means that the
    // count follows. Nothing marks a list's end, so exactly count elements must be added.
    if (count < 15) {
        out += static_cast<char>((count << 4) | static_cast<std::size_t>(element));
    } else {
        out += static_cast<char>(0xF0 | static_cast<int>(element));
        appendVarint(out, count);
    }
}

void ThriftCompactWriter::i32Element(std::int32_t value) {
    zigzag(value);
}

void ThriftCompactWriter::binaryElement(std::string_view value) {
    appendVarint(out, value.size());
    out += value;
}

void ThriftCompactWriter::beginStructElement() {
    outer.push_back(lastField);
    lastField = 0;
}

void ThriftCompactWriter::endStruct() {
    out += '\0';
    // An outermost struct has no begin call, hence no id to go back to.
    if (!outer.empty()) {
        lastField = outer.back();
        outer.pop_back();
    }
}

} // namespace lumetra::parquet
