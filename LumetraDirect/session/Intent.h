#pragma once

#include <QString>

namespace lumetra::app {

// What the user can ask of a window's table. The session says whether each may be asked now;
// the window enables its actions from that and asks without checking.
enum class Intent {
    reopen,           // read the file again, in another encoding
    chooseCatalog,    // read it again with a SAS format catalog
    exportTable,      // write the table shown
    batchExport,      // convert files into a folder
    chooseRows,       // filter and sort the rows
    goToRow,          // and the table's first and last cells
    findValue,        // in the selected variable
    weigh,            // by a number variable, or by none
    countResponseSet, // a multiple-response set's answers
    compare,          // the table against another file
    append,           // stack files into one table
    arrangeVariables, // hide, show and move them; copy cells; fit columns
};

// Whether an intent may be asked now, and if not, what to tell a user who asks anyway.
struct Availability {
    bool allowed = false;
    // Empty where the intent is simply off (nothing open, or other work running); a sentence
    // where asking deserves an answer ("Open a table first.").
    QString refusal;

    // Whether its action is offered: allowed, or refused with a sentence to say.
    bool offered() const { return allowed || !refusal.isEmpty(); }
    static Availability yes() { return {true, {}}; }
    static Availability off() { return {false, {}}; }
    static Availability refused(QString sentence) { return {false, std::move(sentence)}; }
};

} // namespace lumetra::app
