#include "LumetraCore/append/AppendPlan.h"

#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/TargetRules.h"
#include "OrvoKit/Utf8.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace lumetra {

namespace {

// Names from files and file systems may hold any character: the plan is read by a person, on a
// terminal or in a window, so its sentences show them printable.
std::string quoted(std::string_view text) {
    std::string out = "\u201C";
    out += orvo::printableText(text);
    out += "\u201D";
    return out;
}

// "“a.sav”", "“a.sav” and “b.sav”", "“a.sav”, “b.sav”, … and 12 more": a plan of thousands of
// files names a few.
std::string filesText(const std::vector<std::string>& names,
                      const std::vector<std::size_t>& files) {
    constexpr std::size_t named = 5;
    std::string out;
    const std::size_t shown = files.size() > named + 1 ? named : files.size();
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            out += i + 1 == files.size() ? " and " : ", ";
        }
        out += quoted(names[files[i]]);
    }
    if (shown < files.size()) {
        out += " and " + std::to_string(files.size() - shown) + " more";
    }
    return out;
}

// One appearance of a stacked variable: in which file, at which column.
struct Appearance {
    std::size_t file;
    std::size_t column;
};

enum class NumericWidth : int { int8, int16, int32, other };

NumericWidth widthOfKind(const std::string& kind) {
    if (kind == "Int8") {
        return NumericWidth::int8;
    }
    if (kind == "Int16") {
        return NumericWidth::int16;
    }
    if (kind == "Int32") {
        return NumericWidth::int32;
    }
    return NumericWidth::other;
}

// Whole numbers stay whole numbers of the widest kind; any other number makes a double, or a
// float where every file has floats.
std::string stackedNumberKind(const std::vector<std::string>& kinds) {
    NumericWidth widest = NumericWidth::int8;
    bool allFloat32 = true;
    for (const std::string& kind : kinds) {
        widest = std::max(widest, widthOfKind(kind));
        allFloat32 = allFloat32 && kind == "Float32";
    }
    if (std::all_of(kinds.begin(), kinds.end(),
                    [&](const std::string& kind) { return kind == kinds.front(); })) {
        return kinds.front();
    }
    switch (widest) {
    case NumericWidth::int8:
        return "Int8";
    case NumericWidth::int16:
        return "Int16";
    case NumericWidth::int32:
        return "Int32";
    case NumericWidth::other:
        break;
    }
    return allFloat32 ? "Float32" : "Float64";
}

// The format with another width, in its own package's spelling.
std::string widenedFormat(const Variable& variable, std::uint32_t width) {
    const std::string& format = variable.format;
    const std::string digits = std::to_string(width);
    if (variable.formatFamily == FormatFamily::sas) {
        return format.starts_with("$CHAR") ? "$CHAR" + digits + "." : "$" + digits + ".";
    }
    if (format.starts_with('%')) {
        return format.starts_with("%-") ? "%-" + digits + "s" : "%" + digits + "s";
    }
    return "A" + digits;
}

// An SPSS number format's width and decimals ("F8.2": 8, 2); none for another format.
std::optional<std::pair<std::uint32_t, std::uint32_t>> plainNumberFormat(const Variable& variable) {
    const std::string_view format = variable.format;
    if (variable.formatFamily != FormatFamily::spssOrStata || !format.starts_with('F')) {
        return std::nullopt;
    }
    std::uint32_t width = 0;
    std::uint32_t decimals = 0;
    const char* end = format.data() + format.size();
    auto parsed = std::from_chars(format.data() + 1, end, width);
    if (parsed.ec != std::errc() || width == 0) {
        return std::nullopt;
    }
    if (parsed.ptr != end) {
        if (*parsed.ptr != '.') {
            return std::nullopt;
        }
        parsed = std::from_chars(parsed.ptr + 1, end, decimals);
        if (parsed.ec != std::errc() || parsed.ptr != end) {
            return std::nullopt;
        }
    }
    return std::pair{width, decimals};
}

bool isDate(const Variable& variable) {
    return variable.isNumeric() && dateDisplayOf(variable.format, variable.formatFamily).isDate();
}

// A number variable's missing values as a text variable's: single codes as their texts; ranges
// of numbers mean nothing among texts.
std::vector<MissingRange> missingValuesAsTexts(const std::vector<MissingRange>& ranges) {
    std::vector<MissingRange> texts;
    for (const MissingRange& range : ranges) {
        if (range.lo == range.hi && range.lo.isNumber()) {
            const Cell code = Cell::text(range.lo.displayText());
            texts.push_back({code, code});
        }
    }
    return texts;
}

class PlanBuilder {
public:
    PlanBuilder(std::span<const AppendSource> sources, const AppendOptions& options)
        : sources(sources), options(options) {
        for (const AppendSource& source : sources) {
            plan.files.push_back(source.name);
        }
    }

    AppendPlan build() {
        repeatedFiles();
        matchNames();
        for (std::size_t index = 0; index < appearances.size(); ++index) {
            reconcile(index);
        }
        settleLabelSets();
        addSourceVariable();
        fileDetails();
        return std::move(plan);
    }

private:
    // A file named twice is most likely a slip of a pattern or a selection: its rows would be
    // stacked twice.
    void repeatedFiles() {
        std::map<std::string, std::vector<std::size_t>> byName;
        for (std::size_t file = 0; file < plan.files.size(); ++file) {
            byName[plan.files[file]].push_back(file);
        }
        for (const auto& [name, files] : byName) {
            if (files.size() > 1) {
                find(AppendFindingKind::repeatedFile, "",
                     quoted(name) + " is given " + std::to_string(files.size()) +
                         " times; its rows are stacked as often.");
            }
        }
    }

    // Variables by name in the order of first appearance. A file with two variables under one
    // name (Stata's "age" and "AGE" where case is ignored) keeps both: the second meets the
    // second of another file.
    void matchNames() {
        std::map<std::string, std::size_t> byKey;
        for (std::size_t file = 0; file < sources.size(); ++file) {
            std::map<std::string, int> occurrences;
            const std::vector<Variable>& variables = sources[file].dictionary.variables;
            for (std::size_t column = 0; column < variables.size(); ++column) {
                std::string key = options.namesIgnoreCase ? foldedName(variables[column].name)
                                                          : variables[column].name;
                const int seen = occurrences[key]++;
                if (seen > 0) {
                    key += '\x1F' + std::to_string(seen);
                }
                auto [found, added] = byKey.try_emplace(key, appearances.size());
                if (added) {
                    appearances.emplace_back();
                }
                appearances[found->second].push_back({file, column});
            }
        }
    }

    const Variable& variableAt(const Appearance& appearance) const {
        return sources[appearance.file].dictionary.variables[appearance.column];
    }

    void find(AppendFindingKind kind, const std::string& variable, std::string sentence) {
        plan.findings.push_back({kind, variable, std::move(sentence)});
    }

    void reconcile(std::size_t index) {
        const std::vector<Appearance>& seen = appearances[index];
        const Appearance& first = seen.front();
        Variable stacked = variableAt(first);
        const std::string name = stacked.name;
        VariableOrigin origin;
        origin.firstFile = first.file;
        origin.parts.resize(sources.size());
        for (const Appearance& appearance : seen) {
            origin.parts[appearance.file].column = appearance.column;
        }

        std::vector<std::size_t> numbers;
        std::vector<std::size_t> texts;
        std::vector<std::size_t> otherCase;
        std::string otherSpelling;
        for (const Appearance& appearance : seen) {
            const Variable& variable = variableAt(appearance);
            (variable.isNumeric() ? numbers : texts).push_back(appearance.file);
            if (variable.name != name) {
                otherCase.push_back(appearance.file);
                if (otherSpelling.empty()) {
                    otherSpelling = variable.name;
                }
            }
        }
        if (!otherCase.empty()) {
            find(AppendFindingKind::nameCase, name,
                 quoted(name) + " is spelled " + quoted(otherSpelling) + " in " +
                     filesText(plan.files, otherCase) + "; they are taken as one variable.");
        }
        const bool mixed = !numbers.empty() && !texts.empty();
        if (mixed) {
            const std::string both = quoted(name) + " is a number in " +
                                     filesText(plan.files, numbers) + " and a text in " +
                                     filesText(plan.files, texts);
            if (options.textWins) {
                bool dated = false;
                for (const Appearance& appearance : seen) {
                    dated = dated || isDate(variableAt(appearance));
                }
                find(AppendFindingKind::numbersAsTexts, name,
                     both + (dated ? "; its numbers become texts, its dates ISO dates (2020-01-31)."
                                   : "; its numbers become texts."));
                for (std::size_t file : numbers) {
                    origin.parts[file].numbersAsTexts = true;
                }
                // The texts' own dictionary entry gives the format; the first file the rest.
                for (const Appearance& appearance : seen) {
                    const Variable& variable = variableAt(appearance);
                    if (!variable.isNumeric()) {
                        stacked.kind = variable.kind;
                        stacked.format = variable.format;
                        stacked.formatFamily = variable.formatFamily;
                        break;
                    }
                }
            } else {
                find(AppendFindingKind::numbersAndTexts, name, both + ".");
                plan.refusals.push_back(both);
            }
        }
        const bool asText = !stacked.isNumeric();
        if (asText && mixed && stacked.layout.measure == Measure::scale) {
            stacked.layout.measure = Measure::nominal; // SPSS allows no text on a scale
        }

        if (!asText) {
            std::vector<std::string> kinds;
            for (const Appearance& appearance : seen) {
                kinds.push_back(variableAt(appearance).kind);
            }
            stacked.kind = stackedNumberKind(kinds);
            dates(stacked, seen, origin);
            widenNumberFormat(stacked, seen);
        } else {
            widen(stacked, seen);
        }
        variableLabel(stacked, seen);
        valueLabels(stacked, seen);
        missingValues(stacked, seen, origin);
        for (const Appearance& appearance : seen) {
            const Variable& variable = variableAt(appearance);
            if (stacked.layout.empty()) {
                stacked.layout = variable.layout;
            }
            if (stacked.attributes.empty()) {
                stacked.attributes = variable.attributes;
            }
        }
        absent(name, seen);

        firstSets.push_back(sources[first.file].dictionary.sets.size() > first.column
                                ? sources[first.file].dictionary.sets[first.column]
                                : std::string());
        plan.dictionary.variables.push_back(std::move(stacked));
        plan.origins.push_back(std::move(origin));
    }

    // Dates of another package move into the stacked variable's; a date in one file and a plain
    // number in another cannot both be right.
    void dates(const Variable& stacked, const std::vector<Appearance>& seen,
               VariableOrigin& origin) {
        std::vector<std::size_t> asDates;
        std::vector<std::size_t> asNumbers;
        for (const Appearance& appearance : seen) {
            const Variable& variable = variableAt(appearance);
            if (!variable.isNumeric()) {
                continue; // a text among numbers is a finding of its own
            }
            (isDate(variable) ? asDates : asNumbers).push_back(appearance.file);
            if (isDate(stacked) && isDate(variable)) {
                origin.parts[appearance.file].date =
                    dateConversion(variable, formatOfPackage(sourcePackage(stacked)));
            }
        }
        if (!asDates.empty() && !asNumbers.empty()) {
            find(AppendFindingKind::datesAndNumbers, stacked.name,
                 quoted(stacked.name) + " is a date in " + filesText(plan.files, asDates) +
                     " and a plain number in " + filesText(plan.files, asNumbers) +
                     "; its numbers are stacked as they are, shown as " +
                     (isDate(stacked) ? "dates." : "numbers."));
        }
    }

    // A later file's numbers shown as the first file's format would show them: 5001.5 of one
    // under the F4.0 of another reads 5002. SPSS's plain formats take the widest width and the
    // most decimals of the files.
    void widenNumberFormat(Variable& stacked, const std::vector<Appearance>& seen) const {
        if (!plainNumberFormat(stacked)) {
            return;
        }
        // The digits before the point: the width less the decimals and the point itself.
        const auto integerDigits = [](std::pair<std::uint32_t, std::uint32_t> format) {
            const std::uint32_t fraction = format.second + (format.second > 0 ? 1 : 0);
            return format.first > fraction ? format.first - fraction : 1u;
        };
        std::uint32_t integers = 1;
        std::uint32_t decimals = 0;
        for (const Appearance& appearance : seen) {
            const auto format = plainNumberFormat(variableAt(appearance));
            if (!format) {
                return; // formats of another kind: the first file's stands
            }
            integers = std::max(integers, integerDigits(*format));
            decimals = std::max(decimals, format->second);
        }
        // The digits before the point of the widest, the decimals of the most precise.
        stacked.format = "F" + std::to_string(integers + decimals + (decimals > 0 ? 1 : 0)) + "." +
                         std::to_string(decimals);
    }

    void widen(Variable& stacked, const std::vector<Appearance>& seen) {
        std::optional<std::uint32_t> firstWidth;
        std::uint32_t widest = 0;
        std::size_t widestFile = 0;
        for (const Appearance& appearance : seen) {
            const Variable& variable = variableAt(appearance);
            const auto width = declaredTextWidth(variable);
            if (!width) {
                continue;
            }
            if (!firstWidth) {
                firstWidth = width;
            }
            if (*width > widest) {
                widest = *width;
                widestFile = appearance.file;
            }
        }
        if (firstWidth && widest > *firstWidth) {
            find(AppendFindingKind::widened, stacked.name,
                 quoted(stacked.name) + " holds texts of " + std::to_string(*firstWidth) +
                     (*firstWidth == 1 ? " byte" : " bytes") + " in " +
                     quoted(plan.files[seen.front().file]) + " and of " + std::to_string(widest) +
                     " in " + quoted(plan.files[widestFile]) + "; it is widened to " +
                     std::to_string(widest) + ".");
            stacked.format = widenedFormat(stacked, widest);
            // Shown at least as wide as its texts now are, as a variable declared that wide is.
            if (stacked.layout.width != 0) {
                stacked.layout.width = std::max(stacked.layout.width, widest);
                for (const Appearance& appearance : seen) {
                    stacked.layout.width =
                        std::max(stacked.layout.width, variableAt(appearance).layout.width);
                }
            }
        }
    }

    void variableLabel(Variable& stacked, const std::vector<Appearance>& seen) {
        stacked.label.clear();
        std::size_t labelFile = 0;
        std::vector<std::string> others;
        for (const Appearance& appearance : seen) {
            const std::string& label = variableAt(appearance).label;
            if (label.empty()) {
                continue;
            }
            if (stacked.label.empty()) {
                stacked.label = label;
                labelFile = appearance.file;
            } else if (label != stacked.label) {
                others.push_back(quoted(label) + " in " + quoted(plan.files[appearance.file]));
            }
        }
        if (!others.empty()) {
            std::string sentence = quoted(stacked.name) + " is labelled " + quoted(stacked.label) +
                                   " in " + quoted(plan.files[labelFile]);
            for (std::size_t i = 0; i < others.size(); ++i) {
                sentence += (i + 1 == others.size() ? " and " : ", ") + others[i];
            }
            find(AppendFindingKind::variableLabel, stacked.name, sentence + "; the first is kept.");
        }
    }

    // Every file's labels, a code the first file labels keeping that label.
    void valueLabels(Variable& stacked, const std::vector<Appearance>& seen) {
        ValueLabels merged;
        std::map<std::string, std::size_t> labelledIn;
        // Per conflicting code, the files whose label differs.
        std::map<std::string, std::vector<std::size_t>> conflicts;
        for (const Appearance& appearance : seen) {
            for (const auto& [value, label] : variableAt(appearance).labels) {
                auto found = merged.find(value);
                if (found == merged.end()) {
                    merged[value] = label;
                    labelledIn.emplace(value, appearance.file);
                } else if (found->second != label) {
                    conflicts[value].push_back(appearance.file);
                }
            }
        }
        for (const auto& [value, files] : conflicts) {
            std::string sentence = quoted(stacked.name) + " labels " + value + " " +
                                   quoted(merged.at(value)) + " in " +
                                   quoted(plan.files[labelledIn.at(value)]);
            for (std::size_t i = 0; i < files.size(); ++i) {
                const Appearance& appearance =
                    *std::find_if(seen.begin(), seen.end(),
                                  [&](const Appearance& each) { return each.file == files[i]; });
                sentence += (i + 1 == files.size() ? " and " : ", ") +
                            quoted(variableAt(appearance).labels.at(value)) + " in " +
                            quoted(plan.files[files[i]]);
            }
            find(AppendFindingKind::labelConflict, stacked.name,
                 sentence + "; " + quoted(merged.at(value)) + " is kept.");
        }
        stacked.labels = std::move(merged);
    }

    void missingValues(Variable& stacked, const std::vector<Appearance>& seen,
                       const VariableOrigin& origin) {
        const bool asText = !stacked.isNumeric();
        stacked.ranges.clear();
        std::optional<std::size_t> definedIn;
        std::vector<std::size_t> others;
        std::vector<std::string> otherTexts;
        for (const Appearance& appearance : seen) {
            const Variable& variable = variableAt(appearance);
            std::vector<MissingRange> ranges = variable.ranges;
            if (asText && origin.parts[appearance.file].numbersAsTexts) {
                ranges = missingValuesAsTexts(ranges);
            }
            if (ranges.empty()) {
                continue;
            }
            if (!definedIn) {
                stacked.ranges = std::move(ranges);
                definedIn = appearance.file;
            } else if (ranges != stacked.ranges) {
                Variable shown;
                shown.ranges = std::move(ranges);
                others.push_back(appearance.file);
                otherTexts.push_back(missingValuesText(shown) + " in " +
                                     quoted(plan.files[appearance.file]));
            }
        }
        if (!others.empty()) {
            std::string sentence = quoted(stacked.name) + " has the missing values " +
                                   missingValuesText(stacked) + " in " +
                                   quoted(plan.files[*definedIn]);
            for (std::size_t i = 0; i < otherTexts.size(); ++i) {
                sentence += (i + 1 == otherTexts.size() ? " and " : ", ") + otherTexts[i];
            }
            find(AppendFindingKind::missingValues, stacked.name,
                 sentence + "; those of " + quoted(plan.files[*definedIn]) + " are kept.");
        }
    }

    void absent(const std::string& name, const std::vector<Appearance>& seen) {
        std::vector<std::size_t> lacking;
        std::size_t next = 0;
        for (std::size_t file = 0; file < sources.size(); ++file) {
            if (next < seen.size() && seen[next].file == file) {
                // A file's appearances of one key are in file order, one a file.
                ++next;
                continue;
            }
            lacking.push_back(file);
        }
        if (!lacking.empty()) {
            find(AppendFindingKind::absent, name,
                 quoted(name) + " is not in " + filesText(plan.files, lacking) +
                     (lacking.size() == 1 ? "; it is missing in that file\u2019s rows."
                                          : "; it is missing in those files\u2019 rows."));
        }
    }

    // Each labelled variable gets a set; variables that shared one in the first file share it
    // still where their merged labels agree.
    void settleLabelSets() {
        std::map<std::string, const ValueLabels*> taken;
        plan.dictionary.sets.assign(plan.dictionary.variables.size(), std::string());
        for (std::size_t i = 0; i < plan.dictionary.variables.size(); ++i) {
            const Variable& variable = plan.dictionary.variables[i];
            if (variable.labels.empty()) {
                continue;
            }
            std::vector<std::string> candidates;
            if (!firstSets[i].empty()) {
                candidates.push_back(firstSets[i]);
            }
            candidates.push_back(variable.name);
            std::string chosen;
            for (const std::string& candidate : candidates) {
                auto found = taken.find(candidate);
                if (found == taken.end() || *found->second == variable.labels) {
                    chosen = candidate;
                    break;
                }
            }
            for (int suffix = 2; chosen.empty(); ++suffix) {
                const std::string candidate = variable.name + "_" + std::to_string(suffix);
                if (!taken.contains(candidate)) {
                    chosen = candidate;
                }
            }
            taken.emplace(chosen, &variable.labels);
            plan.dictionary.sets[i] = chosen;
            plan.dictionary.labels.emplace(chosen, variable.labels);
        }
    }

    void addSourceVariable() {
        if (options.sourceVariable.empty()) {
            return;
        }
        const std::string& name = options.sourceVariable;
        for (const Variable& variable : plan.dictionary.variables) {
            if (options.namesIgnoreCase ? foldedName(variable.name) == foldedName(name)
                                        : variable.name == name) {
                plan.refusals.push_back("the source variable " + quoted(name) +
                                        " is a variable of the files already; choose another name");
                return;
            }
        }
        Variable source;
        source.name = name;
        source.label = "File the row comes from";
        source.layout.measure = Measure::nominal;
        const bool sas = !plan.dictionary.variables.empty() &&
                         plan.dictionary.variables.front().formatFamily == FormatFamily::sas;
        source.formatFamily = sas ? FormatFamily::sas : FormatFamily::spssOrStata;
        if (options.sourceAsCodes) {
            source.kind = sources.size() <= 127     ? "Int8"
                          : sources.size() <= 32767 ? "Int16"
                                                    : "Int32";
            const std::string digits = std::to_string(std::to_string(sources.size()).size());
            source.format = sas ? digits + "." : "F" + digits + ".0";
            for (std::size_t file = 0; file < sources.size(); ++file) {
                source.labels[std::to_string(file + 1)] = plan.files[file];
            }
        } else {
            std::size_t longest = 1;
            for (const std::string& file : plan.files) {
                longest = std::max(longest, file.size());
            }
            source.kind = "String";
            source.format =
                sas ? "$" + std::to_string(longest) + "." : "A" + std::to_string(longest);
        }
        plan.sourceColumn = plan.dictionary.variables.size();
        plan.dictionary.sets.push_back(source.labels.empty() ? std::string() : name);
        if (!source.labels.empty()) {
            plan.dictionary.labels.emplace(name, source.labels);
        }
        plan.dictionary.variables.push_back(std::move(source));
        VariableOrigin origin;
        origin.parts.resize(sources.size());
        plan.origins.push_back(std::move(origin));
    }

    // The file's own details from the first file that has them; its weight only where every
    // file weighs by the same variable.
    void fileDetails() {
        TableDictionary& stacked = plan.dictionary;
        std::set<std::string> encodings;
        for (const AppendSource& source : sources) {
            const TableDictionary& dictionary = source.dictionary;
            if (stacked.fileLabel.empty()) {
                stacked.fileLabel = dictionary.fileLabel;
            }
            if (stacked.tableName.empty()) {
                stacked.tableName = dictionary.tableName;
            }
            if (stacked.documents.empty()) {
                stacked.documents = dictionary.documents;
            }
            if (stacked.fileAttributes.empty()) {
                stacked.fileAttributes = dictionary.fileAttributes;
            }
            encodings.insert(dictionary.fileEncoding);
        }
        if (encodings.size() == 1) {
            stacked.fileEncoding = *encodings.begin();
        }
        if (!sources.empty()) {
            stacked.responseSets = sources.front().dictionary.responseSets;
        }
        weight();
    }

    void weight() {
        if (sources.empty()) {
            return;
        }
        const auto key = [&](const std::string& name) {
            return options.namesIgnoreCase ? foldedName(name) : name;
        };
        const std::string& first = sources.front().dictionary.weightVariable;
        bool agree = true;
        bool any = false;
        for (const AppendSource& source : sources) {
            any = any || !source.dictionary.weightVariable.empty();
            agree = agree && key(source.dictionary.weightVariable) == key(first);
        }
        if (agree) {
            plan.dictionary.weightVariable = first;
            return;
        }
        if (!any) {
            return;
        }
        std::string sentence = "The files weigh their rows by different variables (";
        for (std::size_t file = 0; file < sources.size() && file < 6; ++file) {
            const std::string& weight = sources[file].dictionary.weightVariable;
            sentence += (file > 0 ? ", " : "") + quoted(plan.files[file]) + " by " +
                        (weight.empty() ? std::string("none") : quoted(weight));
        }
        sentence += sources.size() > 6 ? ", …" : "";
        find(AppendFindingKind::weightDropped, "",
             sentence + "); the stacked rows are not weighted.");
    }

    std::span<const AppendSource> sources;
    const AppendOptions& options;
    AppendPlan plan;
    std::vector<std::vector<Appearance>> appearances;
    std::vector<std::string> firstSets;
};

} // namespace

std::string AppendPlan::refusal() const {
    if (refusals.empty()) {
        return {};
    }
    std::string sentence =
        "Cannot append " +
        (files.size() == 1 ? quoted(files.front()) : std::to_string(files.size()) + " files") +
        ": ";
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        sentence += (i > 0 ? "; " : "") + refusals[i];
    }
    return sentence + ".";
}

AppendPlan planAppend(std::span<const AppendSource> sources, const AppendOptions& options) {
    return PlanBuilder(sources, options).build();
}

AppendOptions optionsForTarget(AppendOptions chosen, std::optional<StatisticalFormat> target) {
    chosen.namesIgnoreCase = !target || targetRules(*target).namesIgnoreCase;
    chosen.sourceAsCodes =
        target && (*target == StatisticalFormat::sav || *target == StatisticalFormat::zsav ||
                   *target == StatisticalFormat::dta);
    return chosen;
}

std::optional<std::uint32_t> declaredTextWidth(const Variable& variable) {
    if (variable.isNumeric()) {
        return std::nullopt;
    }
    std::string_view format = variable.format;
    bool hex = false;
    if (variable.formatFamily == FormatFamily::sas) {
        if (!format.starts_with('$')) {
            return std::nullopt;
        }
        format.remove_prefix(1);
        if (format.starts_with("CHAR")) {
            format.remove_prefix(4);
        }
    } else if (format.starts_with('%')) {
        format.remove_prefix(format.starts_with("%-") ? 2 : 1);
    } else if (format.starts_with("AHEX")) {
        format.remove_prefix(4);
        hex = true;
    } else if (format.starts_with('A')) {
        format.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    std::uint32_t width = 0;
    const auto parsed = std::from_chars(format.data(), format.data() + format.size(), width);
    if (parsed.ec != std::errc() || width == 0) {
        return std::nullopt;
    }
    return hex ? width / 2 : width;
}

} // namespace lumetra
