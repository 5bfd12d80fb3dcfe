/*
 * Compares what two tables say about their variables and about themselves, and writes each
 * difference as a finished sentence in which the first table is A and the second is B. Folded
 * names are looked up in both directions, which sorts the variables into those in A alone, those
 * in B alone and index pairs for the shared ones. Each pair is then checked property by property,
 * and the table-wide properties follow. A small collector appends the sentences to the result, so
 * they stand in the order the checks run. Options can silence some checks, but the index pairs are
 * filled regardless.
 */
#include "LumetraCore/compare/DictionaryComparison.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace lumetra {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\u201C";
    out += text;
    out += "\u201D";
    return out;
}

// The word "none" keeps the sentence readable when one side has no ranges, as in "missing values
// none in A, ... in B".
std::string rangesText(const Variable& variable) {
    return variable.ranges.empty() ? "none" : missingValuesText(variable);
}

// By name, as the order a file keeps them in says nothing; "none" for none.
std::string sortedAttributesText(Attributes attributes) {
    // The parameter is taken by value, so sorting it leaves the order in the table as it was.
    std::sort(attributes.begin(), attributes.end(),
              [](const Attribute& x, const Attribute& y) { return x.name < y.name; });
    const std::string text = attributesText(attributes);
    return text.empty() ? "none" : text;
}

// "“Scale”", or "none" where the file says nothing.
std::string quotedOrNone(std::string_view text) {
    return text.empty() ? std::string("none") : quoted(std::string(text));
}

// Stata's formats begin with a percent sign, as in "%9.0g", while SPSS's, such as "F8.2", do not.
// An empty format counts as not Stata's.
bool isStataFormat(const std::string& format) {
    return format.starts_with('%');
}

// Appends to a vector it does not own, so that vector must outlive the collector.
class Differences {
public:
    explicit Differences(std::vector<DictionaryDifference>& out) : out(out) {}

    void add(std::string aspect, std::string variable, std::string text) {
        out.push_back({std::move(aspect), std::move(variable), std::move(text)});
    }
    // "label: “Age” in A, “Age in years” in B"
    void changed(const std::string& aspect, const std::string& variable, const std::string& inA,
                 const std::string& inB) {
        // What is compared is the finished text, so two values that are written alike count as
        // equal. With "8" and "12" for the aspect "width" the entry reads "width 8 in A, 12 in B".
        if (inA != inB) {
            add(aspect, variable, aspect + " " + inA + " in A, " + inB + " in B");
        }
    }

private:
    std::vector<DictionaryDifference>& out;
};

// Two passes: the first finds values that B lacks or labels differently, the second looks just for
// values that A lacks, so a changed label is reported once. With 1 = Yes, 2 = No in A and 1 = Yes,
// 2 = Nope, 3 = Maybe in B, the first pass reports 2 as changed and the second reports 3 as only
// in B.
void compareValueLabels(Differences& differences, const std::string& name, const Variable& a,
                        const Variable& b) {
    for (const auto& [value, label] : a.labels) {
        auto other = b.labels.find(value);
        if (other == b.labels.end()) {
            differences.add("value labels", name,
                            "value label " + value + " = " + quoted(label) + " only in A");
        } else if (other->second != label) {
            differences.add("value labels", name,
                            "value label " + value + " is " + quoted(label) + " in A, " +
                                quoted(other->second) + " in B");
        }
    }
    for (const auto& [value, label] : b.labels) {
        if (!a.labels.contains(value)) {
            differences.add("value labels", name,
                            "value label " + value + " = " + quoted(label) + " only in B");
        }
    }
}

} // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also returns false for unequal lengths: "ID" equals "id" but not
    // "ID1".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values other than EOF, and a plain char can be
        // negative for bytes beyond ASCII, hence the cast.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

DictionaryComparison compareDictionaries(const DataTable& a, const DataTable& b,
                                         const ComparisonOptions& options) {
    DictionaryComparison result;
    Differences differences(result.differences);
    // Names as SPSS reads them, letters in any case: "ID" in one file is "id" in the other.
    const auto folded = [](std::string_view name) {
        return foldedName(name);
    };
    std::map<std::string, std::size_t> inB;
    for (std::size_t i = 0; i < b.variables().size(); ++i) {
        // If two of B's names fold to the same text, emplace keeps the first index and ignores the
        // later one.
        inB.emplace(folded(b.variables()[i].name), i);
    }
    // Filled completely before the main loop, because the rename check there asks about names that
    // may come later in A.
    std::set<std::string> inA;
    for (std::size_t i = 0; i < a.variables().size(); ++i) {
        inA.insert(folded(a.variables()[i].name));
    }
    for (std::size_t i = 0; i < a.variables().size(); ++i) {
        const Variable& variable = a.variables()[i];
        auto found = inB.find(folded(variable.name));
        if (found == inB.end()) {
            differences.add("variables", variable.name,
                            "variable " + quoted(variable.name) + " only in A");
            // The same place and label in B, under another name, looks like a rename.
            if (i < b.variables().size() && !inA.contains(folded(b.variables()[i].name)) &&
                !variable.label.empty() && b.variables()[i].label == variable.label) {
                // A hint comes on top of the "only in A" entry and the "only in B" entry made
                // further down. The two variables stay out of the shared pairs, so their
                // properties and cells are not compared.
                result.renameHints.push_back(variable.name + " \u2192 " + b.variables()[i].name);
            }
            continue;
        }
        // Pairs are appended as i rises, so they stand in A's order. The order check below depends
        // on that.
        result.common.emplace_back(i, found->second);
    }
    for (const Variable& variable : b.variables()) {
        if (!inA.contains(folded(variable.name))) {
            differences.add("variables", variable.name,
                            "variable " + quoted(variable.name) + " only in B");
        }
    }

    for (const auto& [ia, ib] : result.common) {
        const Variable& va = a.variables()[ia];
        const Variable& vb = b.variables()[ib];
        // Differences of a shared variable are filed under A's spelling of its name.
        const std::string& name = va.name;
        // The pair was found by folded name, so a mismatch here is one that folding evens out.
        if (va.name != vb.name) {
            differences.add("name", name,
                            "name " + quoted(va.name) + " in A, " + quoted(vb.name) +
                                " in B (one name, as SPSS reads names)");
        }
        if (va.isNumeric() != vb.isNumeric()) {
            differences.add("kind", name,
                            std::string("kind ") + (va.isNumeric() ? "number" : "text") +
                                " in A, " + (vb.isNumeric() ? "number" : "text") + " in B");
        }
        if (!options.ignoreLabels) {
            differences.changed("label", name, quoted(va.label), quoted(vb.label));
            compareValueLabels(differences, name, va, vb);
        }
        differences.changed("missing values", name, rangesText(va), rangesText(vb));
        // Formats, widths and alignments are each package's own way of showing a variable:
        // another package's file says them in its own terms, so they are compared within one.
        const bool onePackage = isStataFormat(va.format) == isStataFormat(vb.format) &&
                                va.formatFamily == vb.formatFamily;
        if (!options.ignoreFormats && onePackage) {
            differences.changed("display format", name, va.format, vb.format);
        }
        if (!options.ignoreLayout && onePackage) {
            differences.changed("measure", name, quotedOrNone(measureName(va.layout.measure)),
                                quotedOrNone(measureName(vb.layout.measure)));
            differences.changed("width", name, std::to_string(va.layout.width),
                                std::to_string(vb.layout.width));
            differences.changed("alignment", name, quotedOrNone(alignmentName(va.layout.alignment)),
                                quotedOrNone(alignmentName(vb.layout.alignment)));
        }
        differences.changed("attributes", name, sortedAttributesText(va.attributes),
                            sortedAttributesText(vb.attributes));
    }

    if (!options.ignoreOrder) {
        // The pairs follow A's order, so B's indexes rise exactly when the shared variables come
        // in the same order. Pairs (0,0), (1,2), (2,1) give 0, 2, 1 and one entry; (0,1), (1,3)
        // give 1, 3 and none, as variables found in B alone do not disturb the order.
        std::vector<std::size_t> orderInB;
        for (const auto& pair : result.common) {
            orderInB.push_back(pair.second);
        }
        if (!std::is_sorted(orderInB.begin(), orderInB.end())) {
            // The empty variable name marks a difference that belongs to the table and not to a
            // single variable.
            differences.add("order", "", "the variables both files have are in a different order");
        }
    }
    if (!options.ignoreLabels) {
        differences.changed("file label", "", quoted(a.fileLabel()), quoted(b.fileLabel()));
    }
    if (a.documents() != b.documents()) {
        const auto& da = a.documents();
        const auto& db = b.documents();
        std::size_t line = 0;
        while (line < da.size() && line < db.size() && da[line] == db[line]) {
            ++line;
        }
        const auto lineOf = [&](const std::vector<std::string>& lines) {
            return line < lines.size() ? quoted(lines[line]) : std::string("no line");
        };
        differences.add("documents", "",
                        "documents: " + std::to_string(da.size()) + " lines in A, " +
                            std::to_string(db.size()) + " in B; line " + std::to_string(line + 1) +
                            " is " + lineOf(da) + " in A, " + lineOf(db) + " in B");
    }
    const auto weightName = [](const DataTable& table) {
        // The weight is kept as an index into the table's variables. Comparing names instead lets
        // the same weight variable stand at different places in the two files.
        return table.fileWeight() ? quoted(table.variables()[*table.fileWeight()].name)
                                  : std::string("none");
    };
    differences.changed("weight", "", weightName(a), weightName(b));
    differences.changed("file attributes", "", sortedAttributesText(a.fileAttributes()),
                        sortedAttributesText(b.fileAttributes()));
    // Sets are paired by exact name, wherever they stand in the lists, and a pair whose contents
    // differ gets one entry without details. The second loop has just the sets missing from A left
    // to report.
    for (const ResponseSet& set : a.responseSets()) {
        const auto other = std::find_if(b.responseSets().begin(), b.responseSets().end(),
                                        [&](const ResponseSet& s) { return s.name == set.name; });
        if (other == b.responseSets().end()) {
            differences.add("response sets", "", "set " + quoted(set.name) + " only in A");
        } else if (!(*other == set)) {
            differences.add("response sets", "", "set " + quoted(set.name) + " differs");
        }
    }
    for (const ResponseSet& set : b.responseSets()) {
        if (std::none_of(a.responseSets().begin(), a.responseSets().end(),
                         [&](const ResponseSet& s) { return s.name == set.name; })) {
            differences.add("response sets", "", "set " + quoted(set.name) + " only in B");
        }
    }
    return result;
}

} // namespace lumetra
