#pragma once

#include "LumetraCore/model/TableDictionary.h"

#include <string>
#include <string_view>

namespace lumetra {

// The parts of a dictionary beyond each variable's JSON form: every variable's layout and
// attributes, the documents, the weight variable, the file's attributes, the multiple-response
// sets and the warnings of their reading. One JSON form for all who carry them (the reader's
// report, describe --json):
//   {"variables":[{"measure":"scale","width":8,"alignment":"right",
//                  "attributes":[{"name":"Source","values":["Q4"]}]},{},…],
//    "documents":["…"],"weight":"wt","attributes":[…],
//    "responseSets":[{"name":"$brands","label":"…","kind":"categories"|"dichotomies",
//                     "countedValue":"1","answerLabels":"variableLabels"|"countedValueLabels",
//                     "variables":["b1","b2"]}],
//    "warnings":["…"],"cutShort":"…"}
// A variable's object leaves out what it does not have; so does the document.

// Whether the dictionary holds any of them.
bool hasDictionaryDetails(const TableDictionary& dictionary);

std::string dictionaryDetailsJson(const TableDictionary& dictionary);

// Sets the details of `dictionary`, whose variables are already there, from their JSON form.
// Throws JsonDecodingError for JSON out of shape or for another number of variables.
void applyDictionaryDetailsJson(std::string_view json, TableDictionary& dictionary);

} // namespace lumetra
