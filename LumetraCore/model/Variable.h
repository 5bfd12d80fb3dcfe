#pragma once

#include "LumetraCore/model/Cell.h"
#include "LumetraCore/model/FormatFamily.h"
#include "LumetraCore/model/VariableLayout.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A user-defined missing value or range, both bounds inclusive; a single value has lo == hi.
struct MissingRange {
    Cell lo;
    Cell hi;

    friend bool operator==(const MissingRange&, const MissingRange&) = default;
};

// Value labels: the displayText of a value → its label. A set is shared, not copied, by the
// variables and the tables that hold it: a file of 165,000 labels held them four times over
// while its first rows were shown (the report's, the first rows', each variable's). A change
// copies a shared set first, so that no other holder sees it.
class ValueLabels {
public:
    using Map = std::map<std::string, std::string>;
    using value_type = Map::value_type;
    using const_iterator = Map::const_iterator;
    using iterator = Map::const_iterator;

    ValueLabels() = default;
    ValueLabels(std::initializer_list<value_type> entries)
        : shared(std::make_shared<Map>(entries)) {}

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator find(const std::string& value) const { return map().find(value); }
    bool contains(const std::string& value) const { return map().contains(value); }
    const std::string& at(const std::string& value) const { return map().at(value); }
    bool empty() const { return !shared || shared->empty(); }
    std::size_t size() const { return shared ? shared->size() : 0; }

    // The label of value, made when missing; copies the set first when it is shared.
    std::string& operator[](const std::string& value) { return writable()[value]; }

    friend bool operator==(const ValueLabels& a, const ValueLabels& b) {
        return a.shared == b.shared || a.map() == b.map();
    }

private:
    const Map& map() const;
    Map& writable();

    std::shared_ptr<Map> shared;
};

// One column's dictionary entry.
struct Variable {
    std::string name;
    std::string label;
    std::string kind; // "String", "Int8", "Int16", "Int32", "Float32", "Float64" or "Unknown"
    std::string format;
    ValueLabels labels;
    std::vector<MissingRange> ranges;
    FormatFamily formatFamily = FormatFamily::spssOrStata;
    // What the file says beyond the values: how to show the variable, and its own attributes.
    // Neither is part of the variable's JSON form (exports and reports keep that form); the
    // dictionary's details carry them (DictionaryDetails.h).
    VariableLayout layout = {};
    Attributes attributes = {};

    // Every kind but "String" is numeric, "Unknown" included.
    bool isNumeric() const { return kind != "String"; }

    bool isMissing(const Cell& cell) const;

    friend bool operator==(const Variable&, const Variable&) = default;
};

// A variable's name as SPSS matches names, ASCII letters in any case: "ID" and "id" are one.
std::string foldedName(std::string_view name);

// Its missing values as one line: "-9, 97 thru 99"; empty for none.
std::string missingValuesText(const Variable& variable);

} // namespace lumetra
