/*
 * Decides how the chosen columns of a table are described in a target statistical format, and
 * records the changes this brings as sentences. planConversion refuses too many variables, then
 * runs one PlanBuilder in a fixed order: member name, file label, variables, label set names. The
 * builder fills a single ConversionPlan, and for each variable the later steps read what earlier
 * ones put in its ColumnConversion and TargetVariable. The report's changes and onlyWithCells run
 * in parallel, and columns keep indexes into them so that cells can be counted against a change.
 * finishedReport then leaves out the conditional changes that met no cell.
 */
#include "LumetraCore/convert/ConversionPlan.h"

#include "LumetraCore/convert/DictionaryDetailsPlan.h"
#include "LumetraCore/convert/TargetNames.h"
#include "LumetraCore/model/TargetRules.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace lumetra {

namespace {

std::string quotedName(std::string_view text) {
    return "\u201C" + std::string(text) + "\u201D";
}

// "A20", "%20s": built by appending (GCC 12 misreads `"A" + std::to_string(n)` as overlapping).
std::string widthFormat(char letter, std::uint32_t width, std::string_view after = {}) {
    std::string format(1, letter);
    format += std::to_string(width);
    format += after;
    return format;
}

std::string inCapitals(std::string_view text) {
    std::string capitals(text);
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which the bytes of accented letters can be where char is signed.
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return capitals;
}

// SAS's number formats as SPSS names them: F6. → F6.0, 6.2 → F6.2, BEST12. → F12.2, COMMA10.2,
// DOLLAR12.2, PERCENT8.1 → PCT8.1, COMMAX10.2 → DOT10.2, Z5. → N5, E10. → E10.3, each wide
// enough for its decimals as SPSS requires. Empty for a format SPSS has no counterpart of.
std::string spssFormatOfSas(std::string_view format) {
    std::size_t letters = 0;
    while (letters < format.size() && std::isalpha(static_cast<unsigned char>(format[letters]))) {
        ++letters;
    }
    const std::string type = inCapitals(format.substr(0, letters));
    int width = 0;
    // -1 means that no decimals were given. from_chars leaves its target alone when it finds no
    // digits, so "BEST12." keeps -1 and gets the default of 2 further down, while "F6.0" really
    // asks for 0.
    int decimals = -1;
    const char* end = format.data() + format.size();
    const auto parsed = std::from_chars(format.data() + letters, end, width);
    // A format without a positive width right after its letters has no counterpart. This also
    // turns away character formats that begin with "$", since no letters are skipped and the parse
    // stops at once.
    if (parsed.ec != std::errc() || width <= 0) {
        return {};
    }
    if (parsed.ptr < end && *parsed.ptr == '.') {
        std::from_chars(parsed.ptr + 1, end, decimals);
    }
    struct Counterpart {
        std::string_view sas;
        std::string_view spss;
        int defaultDecimals;
        int room; // the width SPSS wants beyond the decimals
    };
    // The type must match a row exactly, so "DATE9." finds none and ends in the empty result. The
    // empty first name stands for a bare "6.2".
    static constexpr Counterpart counterparts[] = {
        {"", "F", 0, 1},          {"F", "F", 0, 1},           {"BEST", "F", 2, 1},
        {"COMMA", "COMMA", 0, 1}, {"DOLLAR", "DOLLAR", 0, 2}, {"PERCENT", "PCT", 0, 2},
        {"COMMAX", "DOT", 0, 1},  {"Z", "N", 0, 0},           {"E", "E", 3, 6},
    };
    for (const Counterpart& counterpart : counterparts) {
        if (counterpart.sas != type) {
            continue;
        }
        int places = std::clamp(decimals < 0 ? counterpart.defaultDecimals : decimals, 0, 16);
        if (counterpart.spss == "N") {
            places = 0; // N holds whole numbers only
        }
        // The extra 1 is room for the decimal point. "E8.3" has 3 places and a room of 6, so least
        // is 10 and the result is "E10.3"; "COMMA10.2" needs only 4 and keeps its 10.
        const int least = places + counterpart.room + (places > 0 && counterpart.room > 0 ? 1 : 0);
        const int shown = std::clamp(std::max(width, std::max(least, 1)), 1, 40);
        std::string spss(counterpart.spss);
        spss += std::to_string(shown);
        if (counterpart.spss != "N") {
            spss += "." + std::to_string(std::min(places, shown - 1));
        }
        return spss;
    }
    return {};
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Builds one plan, step by step. It holds the table by reference, so the table must outlive it,
// and it is spent once take() has been called. The steps share the plan, the count of capitalised
// names and the label sets made so far.
class PlanBuilder {
public:
    PlanBuilder(const DataTable& table, StatisticalFormat format, const TransportOptions& transport,
                bool tagUserMissing)
        : table(table), format(format), rules(targetRules(format, transport.version)),
          transport(transport), tagUserMissing(tagUserMissing) {
        plan.dictionary.format = format;
        plan.dictionary.transportVersion = static_cast<std::uint8_t>(transport.version);
        plan.dictionary.rowCount = static_cast<std::uint64_t>(table.rowCount());
    }

    // Records a change to one variable and returns its index in the report, which the caller
    // stores when cells are to be counted against it. The count starts at 0. With onlyWithCells
    // set, the sentence is provisional: finishedReport shows it only if the count has risen. Both
    // vectors must grow together, so code that pushes a change directly has to push its flag as
    // well.
    int change(const Variable& variable, std::string what, bool touchesCells = false,
               bool onlyWithCells = false) {
        plan.report.changes.push_back({variable.name, std::move(what), touchesCells, 0});
        plan.onlyWithCells.push_back(onlyWithCells);
        return static_cast<int>(plan.report.changes.size()) - 1;
    }

    // Applies the character limit and the byte limit together. Callers learn whether anything was
    // cut by comparing the result with the text they passed in.
    static std::string fitted(const std::string& text, const TextLimit& limit) {
        return cutText(text, limit.characters, limit.bytes);
    }

    // The file's label limit is every version's, so a sentence names the kind of file.
    void fileLabel() {
        const std::string& label = table.fileLabel();
        // The class name is needed here: the local variable is already in scope in its own
        // initialiser and would hide the function.
        std::string fitted = PlanBuilder::fitted(label, rules.fileLabel);
        if (fitted != label) {
            // Pushed directly, with an empty name, because the change belongs to the file and not
            // to a variable.
            plan.report.changes.push_back({"",
                                           "its label is cut to " +
                                               std::string(rules.fileLabel.words) +
                                               ", as long as " + std::string(rules.kind) + " keeps",
                                           false, 0});
            plan.onlyWithCells.push_back(false);
        }
        plan.dictionary.fileLabel = std::move(fitted);
    }

    // The three lists run in step: position i of survey and names describes the table column
    // columns[i]. All three need the same length and order, as only the length of columns is
    // looked at.
    void variables(std::span<const std::size_t> columns, std::span<const ColumnSurvey> survey,
                   const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Variable& variable = table.variables()[columns[i]];
            ColumnConversion conversion;
            conversion.column = columns[i];
            TargetVariable target;
            target.name = names[i];
            if (rules.namesInCapitals && target.name == inCapitals(variable.name)) {
                ++capitalised; // told once for all, below
            } else if (target.name != variable.name) {
                change(variable, "renamed to " + quotedName(target.name) + ": " +
                                     whyNotTheName(variable.name));
            }
            target.label = label(variable);
            // The order of these calls matters. storage settles the date conversion and the
            // storage type, which displayFormat reads; missing fills the tags that stand for
            // user-missing codes; and labelSet needs both the date conversion and those tags to
            // give labels the same keys as the converted cells.
            storage(variable, survey[i], conversion, target);
            target.format = displayFormat(variable, conversion, target);
            missing(variable, conversion, target);
            target.labelSet = labelSet(columns[i], variable, conversion);
            plan.columns.push_back(std::move(conversion));
            plan.dictionary.variables.push_back(std::move(target));
        }
        if (capitalised > 0) {
            plan.report.changes.push_back(
                {"",
                 plural(capitalised, "name is", "names are") +
                     " written in capitals, as SAS transport files of version 5 keep them",
                 false, 0});
            plan.onlyWithCells.push_back(false);
        }
    }

    // A transport file's member: named as asked, or else made from the file's name.
    void memberName() {
        if (!rules.namesMember) {
            return;
        }
        // A name that was asked for is checked and refused if it does not fit, while one made from
        // the file's name is quietly repaired and reported. The check comes after capitalising, so
        // lower case alone is no reason to refuse a name where capitals are the rule.
        if (!transport.dataset.empty()) {
            // Version 5 keeps the name in capitals, as it does the variables'.
            const std::string name =
                rules.namesInCapitals ? inCapitals(transport.dataset) : transport.dataset;
            const std::string reason = whyNotAName(name, format, transport.version);
            if (!reason.empty()) {
                throw orvo::OrvoError("\u201C" + transport.dataset +
                                      "\u201D cannot name the data set: " + reason + ".");
            }
            plan.dictionary.memberName = name;
            if (name != transport.dataset) {
                plan.report.changes.push_back(
                    {"", "its data set is named " + quotedName(name) + ", in capitals", false, 0});
                plan.onlyWithCells.push_back(false);
            }
            return;
        }
        const std::string stem = transport.fileStem.empty() ? "DATA" : transport.fileStem;
        // The stem goes through the same naming rules as variables do, as a list of one, so
        // front() is the name made from it.
        plan.dictionary.memberName = targetNames({stem}, format, transport.version).front();
        if (plan.dictionary.memberName != stem) {
            plan.report.changes.push_back({"",
                                           "its data set is named " +
                                               quotedName(plan.dictionary.memberName) +
                                               ", made from the file\u2019s name: " +
                                               whyNotAName(stem, format, transport.version),
                                           false, 0});
            plan.onlyWithCells.push_back(false);
        }
    }

    // Moves the plan out, so it must be the last call on the builder, after the label sets have
    // been named.
    ConversionPlan take() { return std::move(plan); }

private:
    // Explains a rename by elimination. If the source name breaks a rule of the format, that rule
    // is the reason; if it is valid as it stands, it can only have been changed because it clashed
    // with another name.
    std::string whyNotTheName(const std::string& name) const {
        // Version 5's capitals are told once for all: a name they make valid was taken.
        std::string reason =
            whyNotAName(rules.namesInCapitals ? inCapitals(name) : name, format, transport.version);
        if (!reason.empty()) {
            return reason;
        }
        return rules.namesIgnoreCase ? "another variable has that name (" +
                                           std::string(packageName(format)) + " ignores case)"
                                     : "another variable has that name";
    }

    // Returns the label to write and reports a cut. The sentence names the exact target through
    // rules.name, where the file label's sentence names only the kind of file.
    std::string label(const Variable& variable) {
        std::string fitted = PlanBuilder::fitted(variable.label, rules.variableLabel);
        if (fitted != variable.label) {
            change(variable, "its label is cut to " + std::string(rules.variableLabel.words) +
                                 ", as long as " + std::string(rules.name) + " keeps");
        }
        return fitted;
    }

    // Chooses the storage type and registers the changes that cells of this variable may meet.
    // Texts leave early; everything after that branch is for numbers. The chosen storage is copied
    // to both the conversion and the target, which must agree.
    void storage(const Variable& variable, const ColumnSurvey& survey, ColumnConversion& conversion,
                 TargetVariable& target) {
        if (!variable.isNumeric()) {
            // The survey counts in 64 bits and widths are 32, so the length is capped before the
            // cast; otherwise a huge length would wrap round to a small one.
            const auto longest =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(survey.longestText, UINT32_MAX));
            // Where the target has a long text type, nothing is cut: texts over the limit switch
            // the whole column to that type. The width is at least 1, so a column of empty texts
            // still gets a valid one.
            if (rules.longerTexts == LongerTexts::heldLong) {
                target.storage =
                    longest > rules.longestText ? TargetStorage::longText : TargetStorage::text;
                target.width = std::max<std::uint32_t>(1, std::min(longest, rules.longestText));
            } else {
                fixedText(variable, longest, conversion, target);
            }
            conversion.storage = target.storage;
            return;
        }
        conversion.date = dateConversion(variable, format);
        target.storage = TargetStorage::float64;
        // Smaller number types are kept only when source and target are the same package. Any
        // other pairing, and any kind that is not in the map, stays float64.
        if (rules.keepsOwnStorage && sourcePackage(variable) == rules.package) {
            static const std::map<std::string, TargetStorage> kinds = {
                {"Int8", TargetStorage::int8},
                {"Int16", TargetStorage::int16},
                {"Int32", TargetStorage::int32},
                {"Float32", TargetStorage::float32}};
            if (auto found = kinds.find(variable.kind); found != kinds.end()) {
                target.storage = found->second;
            }
        }
        conversion.storage = target.storage;
        // SAS's special missing values are .A–.Z, written for .a–.z.
        conversion.keepsTags = rules.keepsTags;
        // Provisional, like the tag and range changes below: it is registered because the format
        // could hide part of a duration, and it disappears unless a cell is counted against it.
        if (conversion.date && conversion.date->format == "%tcHH:MM:SS" &&
            conversion.date->unit == "milliseconds") {
            conversion.clockChange =
                change(variable,
                       "durations of a day or more, or below zero, show only their time of day "
                       "in Stata (their milliseconds are all kept)",
                       true, true);
        }
        // Not provisional: the sentence stays even for a column without any values, because the
        // variable's format changes in any case.
        if (conversion.date) {
            conversion.dateChange =
                change(variable,
                       "dates and times written in " + std::string(packageName(format)) +
                           "\u2019s terms (" + conversion.date->unit + ", " +
                           conversion.date->format + ")",
                       true);
        }
        // Registered for each numeric variable, whether or not it holds tagged values, since that
        // is known only when its cells are read. With a count of 0 it drops out of the finished
        // report.
        conversion.tagChange = change(
            variable,
            conversion.keepsTags ? "special missing values other than .a–.z became system-missing"
                                 : "tagged missing values (.a–.z) became system-missing: " +
                                       std::string(rules.kind) + " has none",
            true, true);
        // An empty sentence means that the target sets no limit worth checking, and rangeLimit is
        // then left as it was.
        if (!rules.beyondLargest.empty()) {
            conversion.rangeLimit = rules.largestNumber;
            conversion.rangeChange = change(variable, std::string(rules.beyondLargest), true, true);
        }
    }

    // Texts of a fixed longest width. An SPSS text keeps its declared width where the target has
    // room for it; longer texts are cut, or refused unless cutting them was asked for.
    void fixedText(const Variable& variable, std::uint32_t longest, ColumnConversion& conversion,
                   TargetVariable& target) {
        const std::uint32_t limit = rules.longestText;
        target.storage = TargetStorage::text;
        // Stays 0 when the source is not SPSS or no number follows the A, so that only the longest
        // text decides the width.
        std::uint32_t declared = 0;
        if (sourcePackage(variable) == SourcePackage::spss && variable.format.starts_with('A')) {
            std::from_chars(variable.format.data() + 1,
                            variable.format.data() + variable.format.size(), declared);
        }
        // With a limit of 200, a variable declared A20 whose longest text has 12 bytes gets a
        // width of 20, and one with a text of 300 bytes gets 200. The cut or the refusal for the
        // second is decided below.
        target.width = std::clamp<std::uint32_t>(std::max(longest, declared), 1, limit);
        conversion.textLimit = limit;
        if (longest <= limit) {
            return;
        }
        const std::string limitText(rules.longestTextWords);
        // The exception ends the whole planning, so no plan exists with a column that would lose
        // text unasked. Targets with another rule for long texts go on to the cut and report it.
        if (rules.longerTexts == LongerTexts::refusedUnlessCut && !transport.cutLongTexts) {
            throw orvo::OrvoError("\u201C" + variable.name + "\u201D holds texts of up to " +
                                  std::to_string(longest) + " bytes, and " +
                                  std::string(rules.name) + " keeps " + limitText +
                                  "; cut them to fit (--truncate) or write fewer variables.");
        }
        conversion.cutChange = change(variable,
                                      "texts longer than " + limitText + " bytes, as long as " +
                                          std::string(rules.name) + " keeps, are cut",
                                      true);
    }

    // SPSS's and Stata's number formats as SAS names them; a SAS source keeps its own.
    std::string sasFormat(const Variable& variable, const TargetVariable& target) const {
        if (target.storage == TargetStorage::text) {
            return {};
        }
        const SourcePackage from = sourcePackage(variable);
        if (from == SourcePackage::stata) {
            // Stata's whole-number types show as whole numbers, its general format as SAS's.
            const std::size_t digits = variable.format.find_first_of("0123456789");
            const std::size_t width =
                digits == std::string::npos
                    ? 8
                    : std::clamp<std::size_t>(
                          std::strtoul(variable.format.c_str() + digits, nullptr, 10), 1, 32);
            // A whole-number type ignores the format's letter and decimals, so an Int16 shown as
            // "%8.0g" becomes F8. For other kinds, a general format becomes BEST with at least 12
            // places: "%9.0g" gives BEST12.
            if (variable.kind == "Int8" || variable.kind == "Int16" || variable.kind == "Int32") {
                return "F" + std::to_string(width);
            }
            if (variable.format.find('g') != std::string::npos) {
                return "BEST" + std::to_string(std::max<std::size_t>(width, 12));
            }
        }
        if (from == SourcePackage::sas) {
            // This local copy hides the member of the same name. Closing dots are stripped and the
            // rest is kept: "F6." becomes "F6", and "COMMA10.2" is unchanged.
            std::string format = variable.format;
            while (!format.empty() && format.back() == '.') {
                format.pop_back();
            }
            return format;
        }
        // A Stata "%10.2fc" arrives here as "COMMA10.2", which splits into the type COMMA and the
        // size 10.2. The size is carried over as it stands and only the type is renamed, so PCT8.1
        // becomes PERCENT8.1 and N5 becomes Z5.
        const std::string spss = from == SourcePackage::stata
                                     ? spssNumberFormatOfStata(variable.format)
                                     : variable.format;
        std::size_t letters = 0;
        while (letters < spss.size() && std::isalpha(static_cast<unsigned char>(spss[letters]))) {
            ++letters;
        }
        const std::string type = spss.substr(0, letters);
        const std::string size = spss.substr(letters);
        // Also catches an empty result from the Stata conversion, as for a text format, before
        // front() is called.
        if (size.empty() || !std::isdigit(static_cast<unsigned char>(size.front()))) {
            return {};
        }
        if (type == "F" || type == "COMMA" || type == "DOLLAR" || type == "E") {
            return type + size;
        }
        if (type == "PCT") {
            return "PERCENT" + size;
        }
        if (type == "N") {
            return "Z" + size;
        }
        return {};
    }

    std::string spssNumberFormatOfStata(const std::string& format) const {
        return numberFormatFor(format, false);
    }

    // Picks the first rule that applies, so the order counts: a date brings its own format, a SAS
    // target has its own function, and a variable that stays in its package keeps its format. Only
    // then are formats translated. An empty result leaves the choice to the target's default.
    std::string displayFormat(const Variable& variable, const ColumnConversion& conversion,
                              const TargetVariable& target) {
        if (conversion.date) {
            return conversion.date->format;
        }
        const SourcePackage from = sourcePackage(variable);
        const bool intoStata = rules.package == SourcePackage::stata;
        if (rules.package == SourcePackage::sas) {
            return sasFormat(variable, target);
        }
        if (from == rules.package) {
            // The format of an SPSS text states its width, so it must follow the width chosen in
            // storage and not the one the source had.
            if (!intoStata && target.storage == TargetStorage::text) {
                return widthFormat('A', target.width);
            }
            return variable.format;
        }
        if (target.storage == TargetStorage::longText) {
            return "%9s";
        }
        if (target.storage == TargetStorage::text) {
            // The shown width for Stata stops at 244 even where the stored text is wider; only the
            // display is narrowed, not the storage.
            return intoStata ? widthFormat('%', std::min<std::uint32_t>(target.width, 244), "s")
                             : widthFormat('A', target.width);
        }
        // SAS formats reach Stata in two steps: COMMA10.2 is first named in SPSS's terms and then
        // becomes "%10.2fc". A format without a counterpart is reported, unless the variable had
        // no format to lose.
        if (from == SourcePackage::sas) {
            const std::string spss = spssFormatOfSas(variable.format);
            if (spss.empty()) {
                if (!variable.format.empty()) {
                    change(variable, "its SAS format " + variable.format + " has no " +
                                         std::string(packageName(format)) +
                                         " counterpart: its values show as plain numbers");
                }
                return {};
            }
            return intoStata ? numberFormatFor(spss, true) : spss;
        }
        return numberFormat(variable.format);
    }

    // F8.2 ⇄ %8.2f, COMMA10.2 ⇄ %10.2fc, E10.3 ⇄ %10.3e; Stata's general %9.0g shows as
    // F9.2. Anything else takes the target's default.
    std::string numberFormat(const std::string& format) const {
        return numberFormatFor(format, rules.package == SourcePackage::stata);
    }

    // Translates number formats in both directions: with intoStata it reads an SPSS format and
    // writes Stata's, without it the reverse. It takes the direction as an argument, rather than
    // from the rules, because a SAS target also needs the step from Stata to SPSS. Whatever it
    // cannot read gives an empty string.
    std::string numberFormatFor(const std::string& format, bool intoStata) const {
        std::size_t letters = 0;
        if (intoStata) {
            while (letters < format.size() &&
                   std::isalpha(static_cast<unsigned char>(format[letters]))) {
                ++letters;
            }
            const std::string type = format.substr(0, letters);
            int width = 0;
            int decimals = 0;
            const char* end = format.data() + format.size();
            auto parsed = std::from_chars(format.data() + letters, end, width);
            if (parsed.ec != std::errc() || width <= 0) {
                return {};
            }
            if (parsed.ptr < end && *parsed.ptr == '.') {
                std::from_chars(parsed.ptr + 1, end, decimals);
            }
            // The width is raised to hold the decimals, the point and a leading digit: F2.2
            // becomes "%4.2f", while F8.2 keeps its 8.
            const std::string size =
                std::to_string(std::max(width, decimals > 0 ? decimals + 2 : 1)) + "." +
                std::to_string(decimals);
            if (type == "F" || type == "PCT" || type == "N") {
                return "%" + size + "f";
            }
            if (type == "COMMA" || type == "DOLLAR" || type == "DOT") {
                return "%" + size + "fc";
            }
            if (type == "E") {
                return "%" + size + "e";
            }
            return {};
        }
        std::string_view rest(format);
        if (!rest.starts_with('%')) {
            return {};
        }
        rest.remove_prefix(1);
        // Skips Stata's flags for alignment and leading zeros, so that "%-9.2f" and "%09.2f" are
        // both read as 9.2.
        while (!rest.empty() &&
               (rest.front() == '-' || rest.front() == '~' || rest.front() == '0')) {
            rest.remove_prefix(1);
        }
        int width = 0;
        int decimals = 0;
        auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), width);
        // Date formats such as "%td" stop here, because a letter stands where the width should be.
        // A text format such as "%20s" passes and is turned away by its type letter below.
        if (parsed.ec != std::errc()) {
            return {};
        }
        // parsed.ptr points just behind the digits, so what remains begins with the point or the
        // type letter.
        rest.remove_prefix(static_cast<std::size_t>(parsed.ptr - rest.data()));
        if (rest.starts_with('.')) {
            parsed = std::from_chars(rest.data() + 1, rest.data() + rest.size(), decimals);
            rest.remove_prefix(static_cast<std::size_t>(parsed.ptr - rest.data()));
        }
        if (rest.empty()) {
            return {};
        }
        const char type = rest.front();
        const bool commas = rest.size() > 1 && rest[1] == 'c';
        // A general format with 0 decimals means as many as needed, which SPSS cannot say, so 2
        // are shown. A stated number is kept: "%10.3g" becomes F10.3.
        if (type == 'g') {
            decimals = decimals == 0 ? 2 : decimals;
        } else if (type != 'f' && type != 'e') {
            return {};
        }
        // Width first, then decimals, since the decimals must stay below the final width. "%3.2f"
        // needs 4 and becomes F4.2; no width goes above 40 and no number of decimals above 16.
        width = std::clamp(width, std::min(decimals > 0 ? decimals + 2 : 1, 40), 40);
        decimals = std::min({decimals, 16, width - 1});
        const std::string size = std::to_string(width) + "." + std::to_string(decimals);
        return (type == 'e' ? "E" : commas ? "COMMA" : "F") + size;
    }

    // User-missing values end in one of three ways: kept as ranges, turned into tagged missing
    // values, or left as plain values with a report. It runs before labelSet, which needs the
    // tags.
    void missing(const Variable& variable, ColumnConversion& conversion, TargetVariable& target) {
        if (variable.ranges.empty()) {
            return;
        }
        // Keeping the ranges comes before tagging, so a target that has user-missing values of its
        // own gets them unchanged even when tags were asked for.
        if (rules.keepsUserMissing && sourcePackage(variable) == SourcePackage::spss) {
            target.missing = variable.ranges;
            return;
        }
        std::vector<MissingRange> plain = variable.ranges;
        if (tagUserMissing && variable.isNumeric()) {
            plain = tagCodes(variable, conversion);
            // Each code found a tag, so no value is left plain and the sentence below would have
            // nothing to list.
            if (plain.empty()) {
                return;
            }
        }
        std::string values;
        // Lists single codes and ranges in one sentence, such as "8, 9" or "90 thru 99". After
        // tagging, only what could not be tagged is named.
        for (const MissingRange& range : plain) {
            values += values.empty() ? "" : ", ";
            values += range.lo == range.hi
                          ? range.lo.displayText()
                          : range.lo.displayText() + " thru " + range.hi.displayText();
        }
        conversion.dropsUserMissing = true;
        conversion.userMissingChange =
            change(variable,
                   "its user-missing values (" + values + ") are plain values: " +
                       std::string(packageName(format)) + " has no user-missing values",
                   true);
    }

    // The variable's single user-missing codes as tagged missing values, in their order; the
    // ranges, which no tag can stand for, are returned to stay plain values.
    std::vector<MissingRange> tagCodes(const Variable& variable, ColumnConversion& conversion) {
        std::vector<double> codes;
        std::vector<MissingRange> ranges;
        for (const MissingRange& range : variable.ranges) {
            // Only a range whose two ends are the same number counts as a single code. Anything
            // else goes back to the caller.
            if (range.lo == range.hi && range.lo.isNumber()) {
                codes.push_back(*range.lo.numberValue());
            } else {
                ranges.push_back(range);
            }
        }
        // Sorting and removing duplicates before letters are given makes the tags independent of
        // the order of the codes: 99, 98 and 99 again give 98 the tag a and 99 the tag b.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        if (codes.size() > 26) {
            codes.resize(26); // as many as there are letters; SPSS keeps at most three
        }
        std::string told;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto tag = static_cast<char>('a' + i);
            conversion.userMissingTags.emplace_back(codes[i], tag);
            told += (i == 0 ? "" : ", ") + Cell::number(codes[i]).displayText() + " \u2192 .";
            // Capitals are for the sentence only; the tag kept in the conversion is the small
            // letter for each target.
            told += rules.tagsInCapitals ? static_cast<char>(std::toupper(tag)) : tag;
        }
        if (!codes.empty()) {
            conversion.userMissingTagChange =
                change(variable,
                       "its user-missing values are " + std::string(packageName(format)) +
                           "\u2019s " + std::string(rules.tagsCalled) + ": " + told,
                       true);
        }
        return ranges;
    }

    // Compares exactly, which suits codes and label values that stand for the same number in the
    // source. It needs the number before any date conversion.
    static std::optional<char> tagOf(const ColumnConversion& conversion, double code) {
        for (const auto& [value, tag] : conversion.userMissingTags) {
            if (value == code) {
                return tag;
            }
        }
        return std::nullopt;
    }

    // The target's set of the variable's labels, made once for each source set.
    std::int32_t labelSet(std::size_t column, const Variable& variable,
                          const ColumnConversion& conversion) {
        const std::string& setName = table.sets()[column];
        auto source = table.labels().find(setName);
        // The search result is tested against end() before it is used. A column without a set,
        // with an unknown one or with an empty one has nothing to lose and is not reported.
        if (setName.empty() || source == table.labels().end() || source->second.empty()) {
            return -1;
        }
        if (rules.labelKeys == LabelKeys::none) {
            change(variable,
                   "its " + plural(source->second.size(), "value label is", "value labels are") +
                       " not written: " + std::string(rules.kind) + " holds no value labels");
            return -1;
        }
        if (rules.labelKeys == LabelKeys::wholeNumbers && !variable.isNumeric()) {
            change(variable,
                   "its " + plural(source->second.size(), "value label is", "value labels are") +
                       " not written: " + std::string(rules.kind) + " labels only whole numbers");
            return -1;
        }
        // The set's name alone is not enough as a key: a date conversion changes the numbers that
        // labels hang on, so the same source set can need several target sets. Control characters
        // keep the parts of the key apart.
        std::string key = setName + (conversion.date ? "\x1F" + conversion.date->format : "");
        // A set whose codes became tags is this variable's own way of the set.
        for (const auto& [code, tag] : conversion.userMissingTags) {
            key += "\x1E" + Cell::number(code).displayText() + "=" + tag;
        }
        // The set was built for an earlier variable, but its losses concern this one too, so they
        // are reported again under its name. The stored index may be -1, for a set that came out
        // empty.
        if (auto made = madeSets.find(key); made != madeSets.end()) {
            reportDropped(variable, made->second.second);
            return made->second.first;
        }
        TargetLabelSet set;
        set.forText = !variable.isNumeric();
        Dropped dropped;
        for (const auto& [value, text] : source->second) {
            TargetLabel label;
            label.label = fittedLabelText(text, dropped);
            if (set.forText) {
                label.key = TargetLabel::Key::text;
                label.text = value;
            } else if (value.size() == 2 && value[0] == '.' &&
                       std::isalpha(static_cast<unsigned char>(value[1]))) {
                if (!rules.labelsTags) {
                    ++dropped.tagged;
                    continue;
                }
                label.key = TargetLabel::Key::tagged;
                label.tag = static_cast<char>(std::tolower(static_cast<unsigned char>(value[1])));
            } else {
                double number = 0;
                auto parsed = std::from_chars(value.data(), value.data() + value.size(), number);
                // The whole key must be a number; one with anything left over after the digits is
                // counted as dropped and not labelled by its first part.
                if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size()) {
                    ++dropped.other;
                    continue;
                }
                // The tag is looked up before the date conversion, because the user-missing codes
                // are in the source's numbers. A label of code 99 with the tag b thus moves from
                // the number to .b, along with the code it explains.
                if (const std::optional<char> tag = tagOf(conversion, number);
                    tag && rules.labelsTags) {
                    label.key = TargetLabel::Key::tagged;
                    label.tag = *tag;
                    set.labels.push_back(std::move(label));
                    continue;
                }
                // Labels go through the same conversion as the cells, or they would hang on values
                // that no longer occur. The whole-number test below therefore sees the converted
                // number.
                number = conversion.date ? conversion.date->apply(number) : number;
                // A key of 1.5, or one outside the lowest and highest allowed, cannot be written.
                // Both cases share one count and one sentence.
                if (rules.labelKeys == LabelKeys::wholeNumbers &&
                    (number != std::floor(number) || number < rules.lowestLabelKey ||
                     number > rules.highestLabelKey)) {
                    ++dropped.fractional;
                    continue;
                }
                label.number = number;
            }
            set.labels.push_back(std::move(label));
        }
        if (set.labels.empty()) {
            // Every label was left out: no set rather than an empty one.
            madeSets.emplace(key, std::make_pair(-1, dropped));
            // The -1 was stored with its counts, so the next variable with this key takes the
            // short way and still gets its own report.
            reportDropped(variable, dropped);
            return -1;
        }
        const auto index = static_cast<std::int32_t>(plan.dictionary.labelSets.size());
        // Grows in step with the dictionary's label sets; nameLabelSets relies on the same
        // position in both.
        setSourceNames.push_back(setName);
        plan.dictionary.labelSets.push_back(std::move(set));
        madeSets.emplace(key, std::make_pair(index, dropped));
        reportDropped(variable, dropped);
        return index;
    }

    // Counts why labels of a set were left out or cut, kept with the finished set so that each
    // variable using it can be told. The count called fractional also includes whole numbers out
    // of range.
    struct Dropped {
        std::size_t fractional = 0;
        std::size_t tagged = 0;
        std::size_t other = 0;
        std::size_t cut = 0;
    };

    // Adds 1 to the count when the text was cut, as the comparison turns into 0 or 1.
    std::string fittedLabelText(const std::string& text, Dropped& dropped) const {
        std::string fitted = PlanBuilder::fitted(text, rules.valueLabel);
        dropped.cut += fitted != text;
        return fitted;
    }

    // Each reason gets a sentence of its own, and a count of 0 gives none. None of these are tied
    // to cells, so they stay in the finished report.
    void reportDropped(const Variable& variable, const Dropped& dropped) {
        if (dropped.fractional > 0) {
            change(variable, plural(dropped.fractional, "value label is", "value labels are") +
                                 " not written: " + std::string(rules.kind) +
                                 " labels only whole numbers up to " +
                                 std::string(rules.highestLabelKeyWords));
        }
        if (dropped.tagged > 0) {
            change(variable, plural(dropped.tagged, "value label", "value labels") +
                                 " of tagged missing values not written: " +
                                 std::string(rules.kind) + " has none");
        }
        if (dropped.other > 0) {
            change(variable, plural(dropped.other, "value label", "value labels") +
                                 " of missing values not written");
        }
        if (dropped.cut > 0) {
            change(variable, plural(dropped.cut, "value label is", "value labels are") +
                                 " cut to " + std::string(rules.valueLabel.words) +
                                 ", as long as " + std::string(rules.name) + " keeps");
        }
    }

public:
    // Stata names its label sets like variables; SPSS files keep no set names.
    void nameLabelSets() {
        if (!rules.namesLabelSets) {
            for (std::size_t i = 0; i < plan.dictionary.labelSets.size(); ++i) {
                plan.dictionary.labelSets[i].name = "labels" + std::to_string(i + 1);
            }
            return;
        }
        const std::vector<std::string> names =
            targetNames(setSourceNames, format, transport.version);
        for (std::size_t i = 0; i < names.size(); ++i) {
            plan.dictionary.labelSets[i].name = names[i];
        }
    }

private:
    const DataTable& table;
    StatisticalFormat format;
    const TargetRules& rules;
    TransportOptions transport;
    bool tagUserMissing = false;
    ConversionPlan plan;
    std::size_t capitalised = 0;
    // From the key built in labelSet to the index of the target set and what was lost in making
    // it; -1 marks a set with no labels left.
    std::map<std::string, std::pair<std::int32_t, Dropped>> madeSets;
    std::vector<std::string> setSourceNames;
};

} // namespace

// To be called once cells have been counted; before that, all provisional changes still stand at 0
// and are left out. It returns a copy, because the indexes kept in the columns point into the full
// report and would not fit the shortened one.
ConversionReport ConversionPlan::finishedReport() const {
    ConversionReport finished;
    for (std::size_t i = 0; i < report.changes.size(); ++i) {
        if (!onlyWithCells[i] || report.changes[i].cells > 0) {
            finished.changes.push_back(report.changes[i]);
        }
    }
    return finished;
}

// Needs one survey entry for each column, in the same order. It throws when the target cannot hold
// the request, and no partial plan is returned.
ConversionPlan planConversion(const DataTable& table, std::span<const std::size_t> columns,
                              std::span<const ColumnSurvey> survey, StatisticalFormat format,
                              const TransportOptions& transport, std::optional<std::size_t> weight,
                              bool tagUserMissing) {
    const TargetRules& rules = targetRules(format, transport.version);
    // Checked before anything is built, so a request that is too large fails at once, with the
    // limit and the number asked for in the message.
    if (columns.size() > rules.variableLimit) {
        throw orvo::OrvoError(std::string(rules.kind) + " holds at most " +
                              std::string(rules.variableLimitWords) + " variables, and " +
                              std::to_string(columns.size()) +
                              " are to be written; choose fewer (--variables).");
    }
    std::vector<std::string> sourceNames;
    // The source names are gathered first because targetNames has to see them together to settle
    // clashes between them.
    for (std::size_t column : columns) {
        sourceNames.push_back(table.variables()[column].name);
    }
    PlanBuilder builder(table, format, transport, tagUserMissing);
    // The first two calls put the changes to the file as a whole at the head of the report, ahead
    // of those to single variables.
    builder.memberName();
    builder.fileLabel();
    builder.variables(columns, survey, targetNames(sourceNames, format, transport.version));
    builder.nameLabelSets();
    ConversionPlan plan = builder.take();
    // Works on the plan after it has left the builder, with the variables and label sets complete,
    // and adds to it in place.
    planDictionaryDetails(table, columns, weight, plan);
    return plan;
}

} // namespace lumetra
