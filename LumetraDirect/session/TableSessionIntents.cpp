/*
 * Decides what the user may do now, from the session's current state and running job, and keeps
 * nothing of its own. An answer is one of three: yes, off (silently not possible), or refused with
 * a sentence that tells why. availability() only works out the answer and changes nothing, so it
 * can be asked at any time. admits() is the gate a command passes before it acts: it asks the same
 * question and also shows the sentence of a refusal.
 */
#include "LumetraDirect/session/SessionTexts.h"
#include "LumetraDirect/session/TableSession.h"

#include <QCoreApplication>

namespace lumetra::app {

namespace {

// What needs the whole table waits while only its first rows are shown; `waits` says what does
// ("Go to Row waits", "filtering and sorting wait").
Availability stillReading(const WindowState& state, const char* waits) {
    // Reads the table's source without a check, so each caller must first have made sure that a
    // table is open.
    return Availability::refused(
        translated("\u201C%1\u201D is still being read: %2 until it is whole.")
            .arg(QString::fromStdString(state.table->source()), translated(waits)));
}

} // namespace

Availability TableSession::availability(Intent intent) const {
    const bool table = current.table != nullptr;
    const bool busy = job.has_value();
    switch (intent) {
    case Intent::reopen:
        // An open table is not needed when a file was refused for its encoding: that file can be
        // reopened with nothing shown.
        return !busy && ((table && !current.file.empty()) || !current.refusedForItsEncoding.empty())
                   ? Availability::yes()
                   : Availability::off();
    case Intent::chooseCatalog:
        // The order of the tests matters: the table must be known to exist before its label
        // catalog is looked at.
        return table && !busy && !current.file.empty() &&
                       current.table->labelCatalog().takesCatalogs
                   ? Availability::yes()
                   : Availability::off();
    case Intent::exportTable:
        if (busy) {
            return Availability::off();
        }
        return table ? Availability::yes()
                     : Availability::refused(translated("Open a table first."));
    case Intent::batchExport:
    case Intent::append:
        return busy ? Availability::off() : Availability::yes();
    case Intent::chooseRows:
        if (!table) {
            return Availability::off();
        }
        // Tested before the running job, so that the user is told why it waits instead of meeting
        // a silent off.
        if (current.firstRowsOnly) {
            return stillReading(current, "filtering and sorting wait");
        }
        // A new choice replaces one being made.
        return !busy || job == JobKind::view ? Availability::yes() : Availability::off();
    case Intent::goToRow:
        if (!table) {
            return Availability::off();
        }
        if (current.firstRowsOnly) {
            return stillReading(current, "Go to Row waits");
        }
        // Counts the rows of the view, so a condition that no row meets turns this off even when
        // the table has rows.
        return !busy && rowCount(current) > 0 ? Availability::yes() : Availability::off();
    case Intent::findValue:
        // A valid selection implies an open table, which the sentence below relies on.
        if (!hasValidSelection(current)) {
            return Availability::off();
        }
        if (current.firstRowsOnly) {
            return stillReading(current, "Find Value waits");
        }
        return busy ? Availability::off() : Availability::yes();
    case Intent::weigh:
        if (!table) {
            return Availability::off();
        }
        // A running job does not matter here, unlike for most of the choices around it.
        return current.firstRowsOnly ? stillReading(current, "weighting waits")
                                     : Availability::yes();
    case Intent::countResponseSet:
        if (!table) {
            return Availability::off();
        }
        if (current.firstRowsOnly) {
            return stillReading(current, "counting the answers waits");
        }
        return busy ? Availability::off() : Availability::yes();
    case Intent::compare:
        // A running job is tested first, so while one runs the answer is a silent off even with no
        // table open.
        if (busy) {
            return Availability::off();
        }
        if (!table) {
            return Availability::refused(translated("Open a table first."));
        }
        return current.firstRowsOnly ? stillReading(current, "comparing waits")
                                     : Availability::yes();
    case Intent::arrangeVariables:
        // Allowed during a job and while only the first rows are shown.
        return table ? Availability::yes() : Availability::off();
    }
    // Reached only by a value that is none of the cases. The switch has no default, so a compiler
    // can warn when a new intent is left out.
    return Availability::off();
}

bool TableSession::admits(Intent intent) {
    const Availability now = availability(intent);
    if (!now.allowed && !now.refusal.isEmpty()) {
        fail(now.refusal);
    }
    return now.allowed;
}

} // namespace lumetra::app
