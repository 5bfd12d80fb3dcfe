#pragma once

#include <filesystem>

namespace lumetra::tools {

// Writes every file the test suite reads into folder (created if needed).
void writeFixtures(const std::filesystem::path& folder);

// The sample data set "Field survey.sav": 1,500 respondents, 12 variables, deterministic.
void writeFieldSurvey(const std::filesystem::path& file);

} // namespace lumetra::tools
