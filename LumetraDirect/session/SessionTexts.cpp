/*
 * Words file names, failures and finished writes as the translated sentences that a session's jobs
 * show.
 */
#include "LumetraDirect/session/SessionTexts.h"

#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/FailureSentence.h"
#include "OrvoKit/Utf8.h"

#include <QCoreApplication>
#include <QLocale>

namespace lumetra::app {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

QString fileNameText(const std::filesystem::path& file) {
    return QString::fromStdString(file.filename().string());
}

std::function<QString(const std::exception_ptr&)> namingFile(std::filesystem::path file,
                                                             const char* whatFailed) {
    // The function runs only if the job fails, perhaps long after this call: it owns its copy of
    // the path but keeps just the pointer whatFailed, which has to outlive it, as a string literal
    // does.
    return [file = std::move(file), whatFailed](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return QString::fromStdString(
                fileFailureSentence(file, error, whatFailed) +
                remedyHint(error, {"File \u25B8 Open Damaged File\u2026",
                                   "File \u25B8 Reopen with Encoding\u2026"}));
        }
    };
}

QString writtenSentence(const std::filesystem::path& destination, qlonglong rows) {
    std::error_code sizeError;
    // With an error code file_size() does not throw, so an unreadable size becomes "size unknown"
    // in the sentence.
    const auto bytes = std::filesystem::file_size(destination, sizeError);
    const QLocale locale;
    // One arg() call fills all four places at once, so a "%2" within a file name is not taken for
    // a place to fill.
    return translated("\u201C%1\u201D is written: %2, %3, in \u201C%4\u201D.")
        .arg(fileNameText(destination),
             (rows == 1 ? translated("%1 row") : translated("%1 rows")).arg(locale.toString(rows)),
             sizeError ? translated("size unknown")
                       : locale.formattedDataSize(static_cast<qint64>(bytes)),
             QString::fromStdString(orvo::printableText(
                 std::filesystem::absolute(destination).parent_path().string())));
}

} // namespace lumetra::app
