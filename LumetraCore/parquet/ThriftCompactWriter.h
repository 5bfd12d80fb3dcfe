#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::parquet {

// Writes Thrift's compact protocol, in which Parquet keeps its footer and page headers: each
// field a header of its id (as the difference from the last) and type, integers as zigzag
// varints. A struct is begun, given its fields in increasing id, and ended.
class ThriftCompactWriter {
public:
    enum class Type : std::uint8_t {
        boolTrue = 1,
        boolFalse = 2,
        i8 = 3,
        i16 = 4,
        i32 = 5,
        i64 = 6,
        dbl = 7,
        binary = 8,
        list = 9,
        structure = 12,
    };

    explicit ThriftCompactWriter(std::string& out) : out(out) {}

    void boolField(std::int16_t id, bool value);
    void i16Field(std::int16_t id, std::int16_t value);
    void i32Field(std::int16_t id, std::int32_t value);
    void i64Field(std::int16_t id, std::int64_t value);
    void binaryField(std::int16_t id, std::string_view value);
    // A struct field: its fields follow, then endStruct.
    void beginStructField(std::int16_t id);
    // A list field of count elements of the type; elements follow, each without a header.
    void beginListField(std::int16_t id, Type element, std::size_t count);
    // A field of an empty struct: a union's member that carries nothing (Parquet's DateType…).
    void emptyStructField(std::int16_t id);

    // List elements.
    void i32Element(std::int32_t value);
    void binaryElement(std::string_view value);
    // A struct in a list: its fields follow, then endStruct.
    void beginStructElement();

    void endStruct();

private:
    void fieldHeader(std::int16_t id, Type type);
    void zigzag(std::int64_t value);

    std::string& out;
    std::int16_t lastField = 0;
    // The last field id of each struct around the one being written.
    std::vector<std::int16_t> outer;
};

} // namespace lumetra::parquet
