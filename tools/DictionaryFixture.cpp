/*
 * Writes a small survey as a compressed SPSS file through ReadStat, then splices three extension
 * records into the finished file as raw bytes. Both public functions go through one routine and
 * differ only in the texts they pass for those records. That routine declares label sets,
 * variables, weight and notes first, then announces the row count and writes the rows, and lets go
 * of the writer before the file is read back and rewritten. The record texts name variables by
 * hand, so renaming a variable there means changing the texts too.
 */
#include "tools/DictionaryFixture.h"

#include "helper/SavExtensionWriter.h"
#include "tools/SourceWriter.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumetra::tools {

namespace {

// Marks an empty numeric cell. NaN is unequal even to itself, so it has to be tested with
// std::isnan, not with ==.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// The table below fills these fields by position, so reordering the numeric ones would silently
// move values between variables.
struct Respondent {
    double id, region, satisfaction, income;
    const char* comment;
    double brand1, brand2, brand3, ownsTv, ownsCar, weight;
};

// Weights 0, missing and -1 are no usable weights: rows 4, 5 and 6.
constexpr Respondent respondents[] = {
    {1, 1, 5, 1200, "Fine", 1, 2, none, 1, 0, 1},
    {2, 2, 4, 2500.5, "", 2, none, none, 0, 1, 2},
    {3, 1, 3, 980, "Too long", 3, 1, 4, 1, 1, 0.5},
    {4, 3, 2, 4100, "", 1, none, none, 0, 0, 0},
    {5, 2, 1, 3300, "Call back", 4, 3, none, 1, 0, none},
    {6, 3, 5, 1500, "", 2, 4, none, 0, 1, -1},
    {7, 1, 4, 2750, "", 1, 3, 2, 1, 1, 3},
    {8, 2, none, 1900, "No answer", none, none, none, 0, 0, 1},
    {9, 3, 3, 3600, "", 3, none, none, 1, 0, 1},
    {10, 1, 2, 2200, "", 2, 1, none, 1, 1, 2},
    {11, 2, 4, 5100, "", 4, 2, 1, 0, 1, 1},
    {12, 3, 5, 800, "Great", 1, none, none, 1, 0, 1.5},
};

// Puts the records just before record type 999, where SPSS keeps its extensions. The records
// are written as given, malformed ones included, which the writer's own would never make.
void insertRecords(const std::filesystem::path& path, const std::string& records) {
    // The records go into the middle of the file, so all of it is read into memory, and the stream
    // is closed before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Throwing here, before the truncation below, leaves the file as the writer finished it.
    if (!helper::insertBeforeDictionaryEnd(bytes, records)) {
        throw std::runtime_error("Cannot walk the dictionary of " + path.string());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void setLayout(readstat_variable_t* variable, readstat_measure_t measure, int width,
               readstat_alignment_t alignment) {
    readstat_variable_set_measure(variable, measure);
    readstat_variable_set_display_width(variable, width);
    readstat_variable_set_alignment(variable, alignment);
}

// Texts are preceded by their length: 12 for "Brands known", 20 for "Things owned at home". C
// starts a category set; D starts a dichotomy set and is followed by its counted value, here "1"
// of length 1. A changed label needs its length changed as well.
const char* const goodSets = "$brands=C 12 Brands known brand1 brand2 brand3\n"
                             "$owns=D1 1 20 Things owned at home own_tv own_car\n";
// Each value stands in single quotes and ends with a newline, and the parentheses hold one
// attribute's values: Project has one, Waves three.
const char* const goodFileAttributes = "Project('Lumetra field test'\n)Waves('1'\n'2'\n'3'\n)";
// A variable's name and a colon precede its attributes, and a slash separates variables: income
// has Source and Unit, region has $@Role and Codes.
const char* const goodVariableAttributes =
    "income:Source('Q12'\n)Unit('EUR'\n)/region:$@Role('0'\n)Codes('ISO 3166'\n)";

void writeSurvey(const std::filesystem::path& path, std::string_view sets,
                 std::string_view fileAttributes, std::string_view variableAttributes) {
    {
        // The inner block ends the writer's life before insertRecords opens the same path.
        SourceWriter writer(path, SourceKind::spssRowCompressed);
        readstat_label_set_t* regions = writer.addLabelSet(READSTAT_TYPE_DOUBLE, "regions");
        readstat_label_double_value(regions, 1, "North");
        readstat_label_double_value(regions, 2, "South");
        readstat_label_double_value(regions, 3, "East");
        readstat_label_set_t* scale = writer.addLabelSet(READSTAT_TYPE_DOUBLE, "scale");
        const char* scaleLabels[] = {"Very unhappy", "Unhappy", "Neutral", "Happy", "Very happy"};
        // Codes start at 1 while the array starts at 0: i = 0 labels code 1 "Very unhappy", i = 4
        // labels code 5 "Very happy". The brands below are numbered the same way.
        for (int i = 0; i < 5; ++i) {
            readstat_label_double_value(scale, i + 1, scaleLabels[i]);
        }
        readstat_label_set_t* brands = writer.addLabelSet(READSTAT_TYPE_DOUBLE, "brands");
        const char* brandLabels[] = {"Acme", "Bolt", "Core", "Dyna"};
        for (int i = 0; i < 4; ++i) {
            readstat_label_double_value(brands, i + 1, brandLabels[i]);
        }
        // The 1 for "Yes" is the value that the $owns set counts.
        readstat_label_set_t* yesNo = writer.addLabelSet(READSTAT_TYPE_DOUBLE, "yesno");
        readstat_label_double_value(yesNo, 0, "No");
        readstat_label_double_value(yesNo, 1, "Yes");

        auto* id = writer.addVariable("id", READSTAT_TYPE_DOUBLE, 0, "Respondent", "F4.0");
        setLayout(id, READSTAT_MEASURE_SCALE, 5, READSTAT_ALIGNMENT_RIGHT);
        auto* region = writer.addVariable("region", READSTAT_TYPE_DOUBLE, 0, "Region", "F1.0");
        readstat_variable_set_label_set(region, regions);
        setLayout(region, READSTAT_MEASURE_NOMINAL, 10, READSTAT_ALIGNMENT_LEFT);
        auto* satisfaction = writer.addVariable("satisfaction", READSTAT_TYPE_DOUBLE, 0,
                                                "Satisfaction with the service", "F1.0");
        readstat_variable_set_label_set(satisfaction, scale);
        setLayout(satisfaction, READSTAT_MEASURE_ORDINAL, 12, READSTAT_ALIGNMENT_CENTER);
        auto* income =
            writer.addVariable("income", READSTAT_TYPE_DOUBLE, 0, "Monthly income", "F8.2");
        setLayout(income, READSTAT_MEASURE_SCALE, 10, READSTAT_ALIGNMENT_RIGHT);
        auto* comment = writer.addVariable("comment", READSTAT_TYPE_STRING, 20, "Comment", "A20");
        setLayout(comment, READSTAT_MEASURE_NOMINAL, 20, READSTAT_ALIGNMENT_LEFT);
        readstat_variable_t* brand[3];
        for (int i = 0; i < 3; ++i) {
            // Gives brand1, brand2 and brand3, the names that the $brands set lists. The pointers
            // are kept because the rows are filled through them.
            brand[i] = writer.addVariable("brand" + std::to_string(i + 1), READSTAT_TYPE_DOUBLE, 0,
                                          "Brand named " + std::to_string(i + 1), "F1.0");
            readstat_variable_set_label_set(brand[i], brands);
            setLayout(brand[i], READSTAT_MEASURE_NOMINAL, 8, READSTAT_ALIGNMENT_RIGHT);
        }
        auto* ownsTv = writer.addVariable("own_tv", READSTAT_TYPE_DOUBLE, 0, "Television", "F1.0");
        auto* ownsCar = writer.addVariable("own_car", READSTAT_TYPE_DOUBLE, 0, "Car", "F1.0");
        for (auto* owns : {ownsTv, ownsCar}) {
            readstat_variable_set_label_set(owns, yesNo);
            setLayout(owns, READSTAT_MEASURE_NOMINAL, 8, READSTAT_ALIGNMENT_RIGHT);
        }
        auto* weight = writer.addVariable("wt", READSTAT_TYPE_DOUBLE, 0, "Survey weight", "F6.2");
        setLayout(weight, READSTAT_MEASURE_SCALE, 8, READSTAT_ALIGNMENT_RIGHT);
        writer.setWeight(weight);
        writer.setFileLabel("Lumetra field test, wave 3");
        writer.addNote("Wave 3 of the Lumetra field test.");
        writer.addNote("Weights make the sample match the census of 2021.");

        // The row count is announced before the first row. Taking it from the array that the loop
        // walks keeps the two equal when respondents are added or removed.
        writer.begin(static_cast<long>(std::size(respondents)));
        for (const Respondent& row : respondents) {
            writer.beginRow();
            // Turns NaN into a missing cell, so row 5 gets no weight at all, while the 0 of row 4
            // and the -1 of row 6 are stored as ordinary numbers.
            auto number = [&](readstat_variable_t* variable, double value) {
                if (std::isnan(value)) {
                    writer.insertMissing(variable);
                } else {
                    writer.insertDouble(variable, value);
                }
            };
            number(id, row.id);
            number(region, row.region);
            number(satisfaction, row.satisfaction);
            number(income, row.income);
            // An empty comment goes in as an empty string, not through insertMissing.
            writer.insertString(comment, row.comment);
            number(brand[0], row.brand1);
            number(brand[1], row.brand2);
            number(brand[2], row.brand3);
            number(ownsTv, row.ownsTv);
            number(ownsCar, row.ownsCar);
            number(weight, row.weight);
            writer.endRow();
        }
        writer.finish();
    }
    // Has to follow finish, since it searches the complete dictionary on disk. The three records
    // are joined and inserted in one go, in the order 7, 17, 18.
    insertRecords(path, helper::savExtensionRecord(7, sets) +
                            helper::savExtensionRecord(17, fileAttributes) +
                            helper::savExtensionRecord(18, variableAttributes));
}

} // namespace

void writeDictionaryFixture(const std::filesystem::path& path) {
    writeSurvey(path, goodSets, goodFileAttributes, goodVariableAttributes);
}

// Replaces one record's text and keeps the other two good, so a reading problem can be traced to
// that record. The name must match exactly; with any other, the payload is not used and the good
// survey is written.
void writeDictionaryFixture(const std::filesystem::path& path, std::string_view whichRecord,
                            std::string_view payload) {
    writeSurvey(path, whichRecord == "mrsets" ? payload : goodSets,
                whichRecord == "file attributes" ? payload : goodFileAttributes,
                whichRecord == "variable attributes" ? payload : goodVariableAttributes);
}

} // namespace lumetra::tools
