/*
 * Flattens a target dictionary to bytes, rebuilds it from them, and reads cells one by one out of
 * a batch of rows. The dictionary's bytes carry no field names, so decodeDictionary must ask for
 * the same fields, in the same order and widths, as encodeDictionary wrote; a change to one needs
 * the same change to the other. FieldWriter and FieldReader do the single fields, and a list goes
 * as a u32 count and then its items. A dictionary out of shape ends in FieldReader::damaged, a
 * batch of rows in malformedRequest.
 */
#include "LumetraCore/helper/WriteRequest.h"

#include "OrvoKit/OrvoError.h"

#include <cstring>

namespace lumetra::writeRequest {

namespace {

// Appends to a string it holds by reference, which must outlive it. The argument's type sets the
// width: a std::uint8_t adds 1 byte, a double 8. Hence the casts where it is called: a bare size()
// would add 8 bytes on a 64-bit machine where the reader takes 4.
class FieldWriter {
public:
    explicit FieldWriter(std::string& out) : out(out) {}
    template <typename T> void number(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T)); // little-endian, as every frame
        out.append(bytes, sizeof(T));
    }
    void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        out.append(value);
    }
    // Puts the kind first, as FieldReader::cell needs it to know what follows. A missing cell goes
    // the way of a text, with its string after the kind.
    void cell(const Cell& value) {
        number(static_cast<std::uint8_t>(value.kind()));
        if (value.isNumber()) {
            number(*value.numberValue());
        } else {
            text(value.string());
        }
    }

private:
    std::string& out;
};

// Takes fields off the front of a view, so each read starts where the last one ended. The bytes
// belong to the caller and must outlive the reader; texts are copied out of them.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes(bytes) {}
    template <typename T> T number() {
        need(sizeof(T));
        T value;
        // Copied, not read through a pointer to T, because a field can start at any address and T
        // may need an aligned one.
        std::memcpy(&value, bytes.data(), sizeof(T));
        bytes.remove_prefix(sizeof(T));
        return value;
    }
    std::string text() {
        auto length = number<std::uint32_t>();
        need(length);
        std::string value(bytes.substr(0, length));
        bytes.remove_prefix(length);
        return value;
    }
    Cell cell() {
        switch (static_cast<Cell::Case>(number<std::uint8_t>())) {
        case Cell::Case::number:
            return Cell::number(number<double>());
        case Cell::Case::text:
            return Cell::text(text());
        case Cell::Case::missing:
            return Cell::missing(text());
        }
        // Reached by a kind byte that matches none of the cases.
        damaged();
    }
    // A count of items, each at least minimumSize bytes: bounded by what is left.
    std::size_t count(std::size_t minimumSize) {
        auto value = number<std::uint32_t>();
        // Refuses a count before a caller makes room for it: with 20 bytes left, 4,000,000,000
        // items of 4 bytes are turned down instead of allocated. The count is widened before the
        // multiplication, which would wrap in 32 bits.
        need(std::size_t{value} * minimumSize);
        return value;
    }
    bool atEnd() const { return bytes.empty(); }
    [[noreturn]] static void damaged() {
        throw orvo::OrvoError("The table\u2019s dictionary arrived damaged.");
    }

private:
    void need(std::size_t size) const {
        if (bytes.size() < size) {
            damaged();
        }
    }
    std::string_view bytes;
};

// Lets through 0 up to last, so last has to be the highest enumerator. One added after it is
// refused here until the calls name it instead.
template <typename Enum> Enum checkedEnum(std::uint8_t raw, Enum last) {
    if (raw > static_cast<std::uint8_t>(last)) {
        FieldReader::damaged();
    }
    return static_cast<Enum>(raw);
}

// Shares its name with the reading overload below; the type of the field argument picks between
// them.
void attributes(FieldWriter& field, const Attributes& attributes) {
    field.number(static_cast<std::uint32_t>(attributes.size()));
    for (const Attribute& attribute : attributes) {
        field.text(attribute.name);
        field.number(static_cast<std::uint32_t>(attribute.values.size()));
        for (const std::string& value : attribute.values) {
            field.text(value);
        }
    }
}

Attributes attributes(FieldReader& field) {
    // An attribute takes at least 8 bytes: 4 for the length of an empty name and 4 for its count
    // of values.
    Attributes attributes(field.count(8));
    for (Attribute& attribute : attributes) {
        attribute.name = field.text();
        attribute.values.resize(field.count(4));
        for (std::string& value : attribute.values) {
            value = field.text();
        }
    }
    return attributes;
}

} // namespace

std::string encodeDictionary(const TargetDictionary& dictionary) {
    std::string out;
    FieldWriter field(out);
    field.number(static_cast<std::uint8_t>(dictionary.format));
    field.number(dictionary.rowCount);
    field.text(dictionary.fileLabel);
    field.number(static_cast<std::uint32_t>(dictionary.labelSets.size()));
    for (const TargetLabelSet& set : dictionary.labelSets) {
        field.text(set.name);
        field.number(static_cast<std::uint8_t>(set.forText));
        field.number(static_cast<std::uint32_t>(set.labels.size()));
        for (const TargetLabel& label : set.labels) {
            // Number, text and tag are all written whatever the key says, so that every label has
            // the same layout and the reader needs no cases.
            field.number(static_cast<std::uint8_t>(label.key));
            field.number(label.number);
            field.text(label.text);
            field.number(label.tag);
            field.text(label.label);
        }
    }
    field.number(static_cast<std::uint32_t>(dictionary.variables.size()));
    for (const TargetVariable& variable : dictionary.variables) {
        field.text(variable.name);
        field.text(variable.label);
        field.text(variable.format);
        field.number(static_cast<std::uint8_t>(variable.storage));
        field.number(variable.width);
        field.number(variable.labelSet);
        field.number(static_cast<std::uint32_t>(variable.missing.size()));
        for (const MissingRange& range : variable.missing) {
            field.cell(range.lo);
            field.cell(range.hi);
        }
        field.number(static_cast<std::uint8_t>(variable.layout.measure));
        field.number(static_cast<std::uint8_t>(variable.layout.alignment));
        field.number(variable.layout.width);
        attributes(field, variable.attributes);
    }
    field.number(static_cast<std::uint32_t>(dictionary.notes.size()));
    for (const std::string& note : dictionary.notes) {
        field.text(note);
    }
    field.number(dictionary.weight);
    attributes(field, dictionary.fileAttributes);
    field.number(static_cast<std::uint32_t>(dictionary.responseSets.size()));
    for (const ResponseSet& set : dictionary.responseSets) {
        field.text(set.name);
        field.text(set.label);
        field.number(static_cast<std::uint8_t>(set.kind));
        field.text(set.countedValue);
        field.number(static_cast<std::uint8_t>(set.answerLabels));
        field.number(static_cast<std::uint32_t>(set.variables.size()));
        for (const std::string& name : set.variables) {
            field.text(name);
        }
    }
    field.number(dictionary.transportVersion);
    field.text(dictionary.memberName);
    return out;
}

TargetDictionary decodeDictionary(std::string_view bytes) {
    FieldReader field(bytes);
    TargetDictionary dictionary;
    dictionary.format = checkedEnum(field.number<std::uint8_t>(), StatisticalFormat::xpt);
    dictionary.rowCount = field.number<std::uint64_t>();
    dictionary.fileLabel = field.text();
    // The least a set takes is 9 bytes: 4 for the name's length, 1 for forText and 4 for the count
    // of labels.
    dictionary.labelSets.resize(field.count(9));
    for (TargetLabelSet& set : dictionary.labelSets) {
        set.name = field.text();
        set.forText = field.number<std::uint8_t>() != 0;
        // The least a label takes is 18 bytes: 1 for the key, 8 for the number, 4 for the text's
        // length, 1 for the tag and 4 for the label's length.
        set.labels.resize(field.count(18));
        for (TargetLabel& label : set.labels) {
            label.key = checkedEnum(field.number<std::uint8_t>(), TargetLabel::Key::tagged);
            label.number = field.number<double>();
            label.text = field.text();
            label.tag = field.number<char>();
            label.label = field.text();
        }
    }
    dictionary.variables.resize(field.count(26));
    for (TargetVariable& variable : dictionary.variables) {
        variable.name = field.text();
        variable.label = field.text();
        variable.format = field.text();
        variable.storage = checkedEnum(field.number<std::uint8_t>(), TargetStorage::longText);
        variable.width = field.number<std::uint32_t>();
        variable.labelSet = field.number<std::int32_t>();
        // An index into labelSets, or -1 for none; with 3 sets, -1 to 2 pass and 3 is refused. The
        // check works only because the label sets are read before the variables.
        if (variable.labelSet < -1 ||
            variable.labelSet >= static_cast<std::int32_t>(dictionary.labelSets.size())) {
            FieldReader::damaged();
        }
        for (std::size_t count = field.count(2); count > 0; --count) {
            Cell lo = field.cell();
            variable.missing.push_back({std::move(lo), field.cell()});
        }
        variable.layout.measure = checkedEnum(field.number<std::uint8_t>(), Measure::scale);
        variable.layout.alignment = checkedEnum(field.number<std::uint8_t>(), Alignment::right);
        variable.layout.width = field.number<std::uint32_t>();
        variable.attributes = attributes(field);
    }
    dictionary.notes.resize(field.count(4));
    for (std::string& note : dictionary.notes) {
        note = field.text();
    }
    dictionary.weight = field.number<std::int32_t>();
    // An index into the variables, under the same rule as labelSet, so it is read after them.
    // Without variables only -1 passes.
    if (dictionary.weight < -1 ||
        dictionary.weight >= static_cast<std::int32_t>(dictionary.variables.size())) {
        FieldReader::damaged();
    }
    dictionary.fileAttributes = attributes(field);
    dictionary.responseSets.resize(field.count(22));
    for (ResponseSet& set : dictionary.responseSets) {
        set.name = field.text();
        set.label = field.text();
        set.kind = checkedEnum(field.number<std::uint8_t>(), ResponseSet::Kind::dichotomies);
        set.countedValue = field.text();
        set.answerLabels = checkedEnum(field.number<std::uint8_t>(),
                                       ResponseSet::AnswerLabels::countedValueLabels);
        set.variables.resize(field.count(4));
        for (std::string& name : set.variables) {
            name = field.text();
        }
    }
    dictionary.transportVersion = field.number<std::uint8_t>();
    dictionary.memberName = field.text();
    // Bytes left over mean that the two sides do not agree on the layout, so what was read cannot
    // be relied on either.
    if (!field.atEnd()) {
        FieldReader::damaged();
    }
    return dictionary;
}

// The callers count on this not returning: next() has no value to give after its last call.
void malformedRequest() {
    throw orvo::OrvoError("the application\u2019s request was out of shape.");
}

// Shortens rest by what it read, so that calls walk the batch from front to back. A value cut
// short throws before rest is touched.
template <typename T> T RowBatchReader::take() {
    if (rest.size() < sizeof(T)) {
        malformedRequest();
    }
    T value;
    std::memcpy(&value, rest.data(), sizeof(T));
    rest.remove_prefix(sizeof(T));
    return value;
}

// Reads one cell: a code byte, then what that code calls for, from nothing more for a missing cell
// to 8 bytes for a number. Only the member that goes with the code is filled in. An empty rest
// throws, so the caller must know how many cells to ask for.
RequestCell RowBatchReader::next() {
    RequestCell cell;
    cell.code = static_cast<CellCode>(take<char>());
    switch (cell.code) {
    case CellCode::missing:
        return cell;
    case CellCode::tagged:
        cell.tag = take<char>();
        return cell;
    case CellCode::number:
        cell.number = take<double>();
        return cell;
    case CellCode::text: {
        const auto length = take<std::uint32_t>();
        // The take above vouched only for the 4 bytes of the length, not for the text they
        // announce.
        if (rest.size() < length) {
            malformedRequest();
        }
        cell.text = rest.substr(0, length);
        rest.remove_prefix(length);
        return cell;
    }
    case CellCode::longText:
        // The cell holds a u32 index in place of the text's bytes, and it is handed on as it came.
        cell.index = take<std::uint32_t>();
        return cell;
    }
    // Reached by a code byte that is none of the cases. How long such a cell is cannot be told, so
    // the cells after it could not be found.
    malformedRequest();
}

} // namespace lumetra::writeRequest
