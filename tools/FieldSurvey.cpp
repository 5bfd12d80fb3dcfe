/*
 * Writes a plain SPSS survey of 1500 invented respondents, with labels, user-missing codes and
 * system-missing cells. Label sets and variables are declared first, then begin, the rows and
 * finish follow in that order. A single Dice supplies the random answers, and each draw advances
 * its state, so adding, dropping or moving a draw changes the answers that come after it.
 */
#include "tools/Fixtures.h"
#include "tools/SourceWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace lumetra::tools {

namespace {

// splitmix64: a tiny generator whose output is the same on every platform and library,
// unlike the distributions of <random>.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state(seed) {}

    // The state only steps by an odd constant, wrapping modulo 2^64, so it visits every 64-bit
    // value before repeating. The mixing works on a copy and never feeds back.
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi inclusive.
    int between(int lo, int hi) {
        // Needs hi no lower than lo, since hi = lo - 1 would divide by zero. For 3 to 5 the
        // remainder is 0, 1 or 2.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never 1, so chance(0) is never true and chance(1) always is.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double probability) { return unit() < probability; }
    // Roughly normal, by the sum of twelve uniforms.
    double normal(double mean, double sd) {
        // Twelve uniforms have mean 6 and variance 1, so taking off 6 leaves a standard deviation
        // of 1. No result lies more than six deviations from the mean.
        double sum = 0;
        for (int i = 0; i < 12; ++i) {
            sum += unit();
        }
        return mean + (sum - 6.0) * sd;
    }

private:
    std::uint64_t state;
};

// SPSS dates are seconds since 14 October 1582.
double spssDate(int year, int month, int day) {
    // Days from civil, after Howard Hinnant's algorithm.
    year -= month <= 2;
    // January and February now count with the year before, which puts the leap day at the year's
    // end. The 399 makes the division round down for negative years.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    // Counts from 1 March as day 0: 15 April gives 155 / 5 + 14 = 45.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long daysSince1970 = era * 146097L + dayOfEra - 719468L;
    // For 1 March 2026 the sum is 20513 + 141428 = 161941 days, or 13991702400 seconds.
    constexpr long daysFrom1582To1970 = 141428L;
    return static_cast<double>(daysSince1970 + daysFrom1582To1970) * 86400.0;
}

// "Retired" must stay last: the random draw covers only the seven entries before it.
const std::array<const char*, 8> occupations = {
    "Teacher", "Farmer", "Nurse", "Engineer", "Shop assistant", "Driver", "Student", "Retired",
};

const std::array<const char*, 6> remarks = {
    "Reads the local paper every day.",
    "Prefers audio books; says \"no time\" for print.",
    "Library card lapsed in 2019.",
    "Asked for the questionnaire in Fran\u00e7ais.",
    "Very keen on the reading programme \u2013 wants more.",
    "Interview interrupted, resumed next day.",
};

} // namespace

void writeFieldSurvey(const std::filesystem::path& file) {
    SourceWriter survey(file, SourceKind::spssPlain);

    auto* regions = survey.addLabelSet(READSTAT_TYPE_DOUBLE, "regions");
    readstat_label_double_value(regions, 1, "North");
    readstat_label_double_value(regions, 2, "South");
    readstat_label_double_value(regions, 3, "East");
    readstat_label_double_value(regions, 4, "West");
    auto* genders = survey.addLabelSet(READSTAT_TYPE_DOUBLE, "genders");
    readstat_label_double_value(genders, 1, "Female");
    readstat_label_double_value(genders, 2, "Male");
    readstat_label_double_value(genders, 3, "Other");
    readstat_label_double_value(genders, 9, "Prefer not to say");
    auto* satisfaction = survey.addLabelSet(READSTAT_TYPE_DOUBLE, "satisfaction");
    readstat_label_double_value(satisfaction, 1, "Very dissatisfied");
    readstat_label_double_value(satisfaction, 2, "Dissatisfied");
    readstat_label_double_value(satisfaction, 3, "Neither");
    readstat_label_double_value(satisfaction, 4, "Satisfied");
    readstat_label_double_value(satisfaction, 5, "Very satisfied");
    readstat_label_double_value(satisfaction, 8, "Don't know");
    readstat_label_double_value(satisfaction, 9, "Refused");
    auto* yesNo = survey.addLabelSet(READSTAT_TYPE_DOUBLE, "yesno");
    readstat_label_double_value(yesNo, 0, "No");
    readstat_label_double_value(yesNo, 1, "Yes");
    auto* incomeCodes = survey.addLabelSet(READSTAT_TYPE_DOUBLE, "incomecodes");
    readstat_label_double_value(incomeCodes, -9, "Refused");
    readstat_label_double_value(incomeCodes, -8, "Don't know");

    auto* id = survey.addVariable("respondent", READSTAT_TYPE_DOUBLE, 0, "Respondent ID", "F6.0");
    auto* date = survey.addVariable("interview_date", READSTAT_TYPE_DOUBLE, 0, "Date of interview",
                                    "DATE11");
    auto* region = survey.addVariable("region", READSTAT_TYPE_DOUBLE, 0, "Region", "F1.0");
    readstat_variable_set_label_set(region, regions);
    auto* gender = survey.addVariable("gender", READSTAT_TYPE_DOUBLE, 0, "Gender", "F1.0");
    readstat_variable_set_label_set(gender, genders);
    readstat_variable_add_missing_double_value(gender, 9);
    auto* age = survey.addVariable("age", READSTAT_TYPE_DOUBLE, 0, "Age in years", "F3.0");
    readstat_variable_add_missing_double_value(age, 999);
    auto* household =
        survey.addVariable("household", READSTAT_TYPE_DOUBLE, 0, "Household size", "F2.0");
    auto* income =
        survey.addVariable("income", READSTAT_TYPE_DOUBLE, 0, "Monthly household income", "F10.2");
    readstat_variable_set_label_set(income, incomeCodes);
    // One range covers both labelled codes, -9 and -8.
    readstat_variable_add_missing_double_range(income, -9, -1);
    auto* reading =
        survey.addVariable("reading", READSTAT_TYPE_DOUBLE, 0, "Reading score (0-100)", "F5.1");
    auto* satisfied = survey.addVariable("satisfaction", READSTAT_TYPE_DOUBLE, 0,
                                         "Satisfaction with local library", "F1.0");
    readstat_variable_set_label_set(satisfied, satisfaction);
    readstat_variable_add_missing_double_value(satisfied, 8);
    readstat_variable_add_missing_double_value(satisfied, 9);
    auto* internet = survey.addVariable("internet", READSTAT_TYPE_DOUBLE, 0,
                                        "Uses the internet at home", "F1.0");
    readstat_variable_set_label_set(internet, yesNo);
    auto* occupation =
        survey.addVariable("occupation", READSTAT_TYPE_STRING, 30, "Occupation", "A30");
    auto* remark =
        survey.addVariable("remarks", READSTAT_TYPE_STRING, 120, "Interviewer remarks", "A120");

    constexpr int respondents = 1500;
    Dice dice(20260315);
    survey.begin(respondents);
    for (int i = 0; i < respondents; ++i) {
        survey.beginRow();
        survey.insertDouble(id, 1001 + i);
        // Days stop at 28, so the date exists in whichever month is drawn.
        survey.insertDouble(date, spssDate(2026, dice.between(3, 5), dice.between(1, 28)));
        survey.insertDouble(region, dice.between(1, 4));
        // About 2% decline with 9. Of the rest, 3% draw from all three codes, so "Other" comes to
        // roughly 1% of respondents.
        survey.insertDouble(gender,
                            dice.chance(0.02) ? 9 : dice.between(1, dice.chance(0.03) ? 3 : 2));
        // The real age is kept apart from the cell, because it still steers the reading score and
        // occupation when the cell says 999.
        const int years = dice.between(18, 84);
        survey.insertDouble(age, dice.chance(0.01) ? 999 : years);
        survey.insertDouble(household, dice.between(1, 7));
        // About 4% get a user-missing code, split evenly, and 1% of the remainder get a
        // system-missing cell.
        if (dice.chance(0.04)) {
            survey.insertDouble(income, dice.chance(0.5) ? -9 : -8);
        } else if (dice.chance(0.01)) {
            survey.insertMissing(income);
        } else {
            survey.insertDouble(income, std::round(dice.normal(2400, 700) * 100) / 100);
        }
        if (dice.chance(0.03)) {
            survey.insertMissing(reading);
        } else {
            // The mean drops one point per ten years of age, 65 at 20 and 59 at 80. The clamp is
            // needed because the spread can leave the 0 to 100 scale.
            double score = std::clamp(dice.normal(62 - (years - 50) * 0.1, 14), 0.0, 100.0);
            survey.insertDouble(reading, std::round(score * 10) / 10);
        }
        survey.insertDouble(satisfied, dice.chance(0.05) ? dice.between(8, 9) : dice.between(1, 5));
        survey.insertDouble(internet, dice.chance(0.82) ? 1 : 0);
        // Occupation is drawn only below 67, so rows use differing numbers of draws.
        survey.insertString(occupation, years >= 67 ? "Retired" : occupations[dice.between(0, 6)]);
        // The upper bound 5 is the last index of remarks and must follow its size. About 85% of
        // the cells stay empty.
        survey.insertString(remark, dice.chance(0.15) ? remarks[dice.between(0, 5)] : "");
        survey.endRow();
    }
    survey.finish();
}

} // namespace lumetra::tools
