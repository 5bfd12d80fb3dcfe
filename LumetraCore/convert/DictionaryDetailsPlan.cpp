/*
 * Settles what becomes of a table's layouts, documents, weight, attributes and multiple-response
 * sets in the target file: each is put into the plan's dictionary or, where the target has no room
 * for it, named in the plan's report. planDictionaryDetails takes them in turn, guided by the
 * target's rules, and the report's entries follow that order. The plan's dictionary must already
 * hold one variable per written column, in the order of columns and with its target name, because
 * layouts and attributes are stored by position and the response sets and weight advice use those
 * names.
 */
#include "LumetraCore/convert/DictionaryDetailsPlan.h"

#include "LumetraCore/model/TargetRules.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace lumetra {

namespace {

// Both vectors grow together, so that an entry and its flag share an index. The flag is false
// because these changes touch no cells and are to be reported all the same.
void fileChange(ConversionPlan& plan, std::string what) {
    plan.report.changes.push_back({"", std::move(what), false, 0});
    plan.onlyWithCells.push_back(false);
}

void variableChange(ConversionPlan& plan, const std::string& name, std::string what) {
    plan.report.changes.push_back({name, std::move(what), false, 0});
    plan.onlyWithCells.push_back(false);
}

// The verb comes with the noun so that both agree: 1 gives "1 note is", while 0 or 2 takes the
// plural.
std::string count(std::size_t number, std::string_view one, std::string_view many) {
    return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

// Internal attributes are left out, so a table that has only those reports no loss.
// keepAttributes, by contrast, copies the whole list.
std::vector<std::string> shownNames(const Attributes& attributes) {
    std::vector<std::string> names;
    for (const Attribute& attribute : attributes) {
        if (!attribute.isInternal()) {
            names.push_back(attribute.name);
        }
    }
    return names;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\u201C" : ", \u201C") + name + "\u201D";
    }
    return text;
}

// What the target is called where it lacks something: "Stata has none".
std::string targetLacks(const TargetRules& rules, std::string_view verb) {
    return std::string(rules.kind) + " " + std::string(verb) + " none";
}

std::string attributesNotWritten(const std::vector<std::string>& names, const TargetRules& rules) {
    return (names.size() == 1 ? "its attribute " : "its attributes ") + listed(names) +
           (names.size() == 1 ? " is" : " are") + " not written: " + targetLacks(rules, "has");
}

void reportAttributesNotKept(const DataTable& table, std::span<const std::size_t> columns,
                             const TargetRules& rules, ConversionPlan& plan) {
    const std::vector<std::string> fileAttributes = shownNames(table.fileAttributes());
    if (!fileAttributes.empty()) {
        fileChange(plan, attributesNotWritten(fileAttributes, rules));
    }
    // Only the columns to be written are looked at; a variable left out of the file has no loss of
    // its own to report.
    for (const std::size_t column : columns) {
        const Variable& variable = table.variables()[column];
        const std::vector<std::string> names = shownNames(variable.attributes);
        if (!names.empty()) {
            variableChange(plan, variable.name, attributesNotWritten(names, rules));
        }
    }
}

void reportResponseSetsNotKept(const DataTable& table, const TargetRules& rules,
                               ConversionPlan& plan) {
    if (!table.responseSets().empty()) {
        std::vector<std::string> names;
        for (const ResponseSet& set : table.responseSets()) {
            names.push_back(set.name);
        }
        fileChange(plan, std::string(names.size() == 1 ? "its multiple-response set "
                                                       : "its multiple-response sets ") +
                             listed(names) + (names.size() == 1 ? " is" : " are") +
                             " not written: " + targetLacks(rules, "has"));
    }
}

void keepAttributes(const DataTable& table, std::span<const std::size_t> columns,
                    ConversionPlan& plan) {
    plan.dictionary.fileAttributes = table.fileAttributes();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // i counts the written columns and columns[i] the table's: with columns 4 and 7, the
        // attributes of table variable 7 go to dictionary entry 1.
        plan.dictionary.variables[i].attributes = table.variables()[columns[i]].attributes;
    }
}

// Each set by the names its variables have in the target; a set of which a variable is not
// written is left out, and said so.
void keepResponseSets(const DataTable& table, std::span<const std::size_t> columns,
                      ConversionPlan& plan) {
    std::map<std::string, std::string> targetNames;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        targetNames.emplace(table.variables()[columns[i]].name, plan.dictionary.variables[i].name);
    }
    // Each set is a copy, so its variables can be renamed in place without touching the table, and
    // the whole moved into the plan.
    for (ResponseSet set : table.responseSets()) {
        std::vector<std::string> missing;
        for (std::string& name : set.variables) {
            auto target = targetNames.find(name);
            if (target == targetNames.end()) {
                // The table's name is kept here, as a variable that is not written has no target
                // name.
                missing.push_back(name);
            } else {
                name = target->second;
            }
        }
        if (missing.empty()) {
            plan.dictionary.responseSets.push_back(std::move(set));
        } else {
            fileChange(plan, "its multiple-response set \u201C" + set.name +
                                 "\u201D is not written: " + listed(missing) +
                                 (missing.size() == 1 ? " is" : " are") + " not written");
        }
    }
}

} // namespace

// Breaks at the last space that fits, and drops that space. With a limit of 80, a text of 100
// bytes whose last such space is at index 75 gives a line of 75 bytes and one of 24.
std::vector<std::string> documentLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (rest.size() > spssDocumentLineBytes) {
        // The search starts at the limit itself, so a space just after a full line counts and the
        // line keeps its whole length.
        std::size_t cut = rest.rfind(' ', spssDocumentLineBytes);
        std::size_t next = cut + 1;
        // With no space, or only one at the very start, which would give an empty line, the text
        // is cut at the limit and no byte is dropped. next is set anew, since npos + 1 wraps to 0.
        if (cut == std::string_view::npos || cut == 0) {
            cut = spssDocumentLineBytes;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. If one fills bytes 79 to 81,
            // a cut at 80 moves back to 79 and the next line starts with the whole character.
            while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) {
                --cut; // not inside a character
            }
            next = cut;
        }
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(next);
    }
    // The remainder is added even when empty, so an empty document still gives one blank line.
    lines.emplace_back(rest);
    return lines;
}

void planDictionaryDetails(const DataTable& table, std::span<const std::size_t> columns,
                           std::optional<std::size_t> weight, ConversionPlan& plan) {
    const TargetRules& rules =
        targetRules(plan.dictionary.format, plan.dictionary.transportVersion);
    const std::vector<Variable>& variables = table.variables();

    // Counted over all columns so that the report has one line for the file, not one for each
    // variable.
    std::size_t laidOut = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const VariableLayout& layout = variables[columns[i]].layout;
        if (rules.keepsLayout) {
            plan.dictionary.variables[i].layout = layout;
        } else if (layout.measure != Measure::unknown) {
            ++laidOut; // a Stata source's widths are its formats', which Stata keeps
        }
    }
    if (laidOut > 0) {
        fileChange(plan, "the measurement levels, column widths and alignments of " +
                             count(laidOut, "variable are", "variables are") +
                             " not written: " + targetLacks(rules, "keeps"));
    }

    std::size_t wrapped = 0;
    const bool keepsDocuments = rules.documents != DocumentsKept::none;
    if (!keepsDocuments && !table.documents().empty()) {
        fileChange(plan, count(table.documents().size(), "document line or note is",
                               "document lines or notes are") +
                             " not written: " + targetLacks(rules, "has"));
    }
    // When the target keeps no documents, an empty list takes their place and the loop does
    // nothing.
    for (const std::string& document :
         keepsDocuments ? table.documents() : std::vector<std::string>()) {
        if (rules.documents == DocumentsKept::asNotes) {
            plan.dictionary.notes.push_back(document);
            continue;
        }
        std::vector<std::string> lines = documentLines(document);
        // Counts documents, not lines: one that breaks into three adds 1.
        wrapped += lines.size() > 1 ? 1 : 0;
        std::move(lines.begin(), lines.end(), std::back_inserter(plan.dictionary.notes));
    }
    if (wrapped > 0) {
        fileChange(plan, count(wrapped, "note is", "notes are") +
                             " wrapped into document lines of 80 bytes, as SPSS keeps them");
    }

    // A weight the view chose in place of the file's own is said, as the file's is not written.
    const std::optional<std::size_t> own = table.fileWeight();
    if (weight != own && rules.namesWeight) {
        // Without a weight here, own must hold one, since the two differ; that is why *own can be
        // read in the last branch.
        fileChange(plan, weight ? "its rows are weighted by \u201C" + variables[*weight].name +
                                      "\u201D, as the view weights them" +
                                      (own ? ", not by the file\u2019s own \u201C" +
                                                 variables[*own].name + "\u201D"
                                           : std::string())
                                : "its rows are not weighted, as the view does not weight them "
                                  "(the file weights them by \u201C" +
                                      variables[*own].name + "\u201D)");
    }
    if (weight) {
        const auto written = std::find(columns.begin(), columns.end(), *weight);
        const std::string& name = variables[*weight].name;
        if (written == columns.end()) {
            fileChange(plan, "its weight variable \u201C" + name +
                                 "\u201D is not written, so the file written is not weighted");
        } else if (!rules.namesWeight) {
            // How the target's own commands weigh by it, for whole weights and for others.
            const std::string& target =
                plan.dictionary.variables[static_cast<std::size_t>(written - columns.begin())].name;
            // The advice uses the target's name for the variable, which may differ from the
            // table's, while the report's line starts with the table's.
            fileChange(plan, "its weight variable \u201C" + name +
                                 "\u201D is written as a plain variable: " +
                                 rules.weightAdviceFor(target));
        } else {
            // The dictionary wants the position among the written columns, not the table's: with
            // columns 3, 5 and 8 and weight 5, it is 1.
            plan.dictionary.weight = static_cast<std::int32_t>(written - columns.begin());
        }
    }

    if (rules.keepsAttributes) {
        keepAttributes(table, columns, plan);
    } else {
        reportAttributesNotKept(table, columns, rules, plan);
    }
    if (rules.keepsResponseSets) {
        keepResponseSets(table, columns, plan);
    } else {
        reportResponseSetsNotKept(table, rules, plan);
    }
}

} // namespace lumetra
