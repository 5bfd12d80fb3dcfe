// lumetra-cli: look into SPSS, Stata and SAS files and convert them from the command line. This
// file only wires the parser to the commands, each of which lives in a file of its own.
#include "LumetraCore/export/StagingDirectory.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/SourceFormat.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "cli/AppendCommand.h"
#include "cli/CodebookCommand.h"
#include "cli/CommandRun.h"
#include "cli/CommandSuggestion.h"
#include "cli/CompareCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/DescribeCommand.h"
#include "cli/FreqCommand.h"
#include "cli/HeadCommand.h"
#include "cli/SignalStop.h"
#include "cli/StatsCommand.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

using namespace lumetra;

// Everything printed must have reached standard output: a full disk or a closed pipe there is a
// failure like any other, not a success with nothing to show for it.
int finishStandardOutput(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (errno == EPIPE) {
            return 128 + SIGPIPE; // its reader went away (… | head): as a pipe's end has it
        }
        cli::printError("Cannot write to standard output: " + std::string(std::strerror(errno)) +
                        ".\n");
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    cli::SignalStop signals;
    // A reader of standard output that goes away (… | head) makes the next write fail with
    // EPIPE, and the export then removes what it staged; SIGPIPE's default would end the program
    // mid-export and leave its work folder behind.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"Look into " + dataFileKinds(" and ") + " files and convert them.", "lumetra-cli"};
    app.set_version_flag("--version", cli::versionText());
    app.require_subcommand(1);
    cli::DescribeOptions describe;
    cli::StatsOptions stats;
    cli::ConvertOptions convert;
    cli::HeadOptions head;
    cli::FreqOptions freq;
    cli::CodebookOptions codebook;
    cli::CompareOptions compare;
    cli::AppendCommandOptions append;
    auto* describeCommand = cli::addDescribeCommand(app, describe);
    auto* statsCommand = cli::addStatsCommand(app, stats);
    cli::addConvertCommand(app, convert);
    auto* headCommand = cli::addHeadCommand(app, head);
    auto* freqCommand = cli::addFreqCommand(app, freq);
    auto* codebookCommand = cli::addCodebookCommand(app, codebook);
    auto* compareCommand = cli::addCompareCommand(app, compare);
    auto* appendCommand = cli::addAppendCommand(app, append);

    const std::vector<std::string_view> commandNames = {"describe", "stats",   "head",    "freq",
                                                        "codebook", "compare", "convert", "append"};
    if (auto suggestion = cli::unknownCommandSuggestion(argc, argv, commandNames)) {
        cli::printError(*suggestion + "\nRun lumetra-cli --help for every command.\n");
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const auto useOf = [&](std::string_view command, const std::string& name) {
            const CLI::Option* option =
                app.get_subcommand(std::string(command))->get_option_no_throw(name);
            if (option == nullptr) {
                return cli::OptionUse::unknown;
            }
            return option->get_expected_min() > 0 ? cli::OptionUse::takesValue
                                                  : cli::OptionUse::flag;
        };
        auto sentence = error.get_exit_code() == 0
                            ? std::nullopt
                            : cli::unknownOptionSentence(argc, argv, commandNames, useOf);
        if (!sentence) {
            sentence = cli::usageSentence(error.what(), argc, argv, commandNames);
        }
        if (sentence) {
            cli::printError(*sentence + "\nRun lumetra-cli --help for every command.\n");
            return 2;
        }
        // CLI11 gives 0 for --help and --version; every usage error is status 2.
        return finishStandardOutput(app.exit(error) == 0 ? 0 : 2);
    }

    cli::FailureSubject subject;
    cli::CommandContext context{subject, signals.token()};
    int status = 0;
    // A conversion that was killed left its staging folder, hundreds of megabytes for a big
    // workbook; whatever the next command is, it cleans up for it.
    removeOrphanedStagingDirectories(orvo::temporaryDirectory());
    try {
        if (describeCommand->parsed()) {
            status = cli::runDescribe(describe, context);
        } else if (statsCommand->parsed()) {
            status = cli::runStats(stats, context);
        } else if (headCommand->parsed()) {
            status = cli::runHead(head, context);
        } else if (freqCommand->parsed()) {
            status = cli::runFreq(freq, context);
        } else if (codebookCommand->parsed()) {
            status = cli::runCodebook(codebook, context);
        } else if (compareCommand->parsed()) {
            context.failureStatus = 2;
            status = cli::runCompare(compare, context);
        } else if (appendCommand->parsed()) {
            status = cli::runAppend(append, context);
        } else {
            status = cli::runConvert(convert, context);
        }
    } catch (const cli::UsageError& error) {
        cli::printError(std::string(error.what()) +
                        "\nRun lumetra-cli --help for every command.\n");
        return 2;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        if (signals.signal() != 0) {
            return signals.exitStatus(); // what the signal broke is no failure of its own
        }
        if (orvo::failureOf(error).code == std::errc::broken_pipe) {
            return 128 + SIGPIPE; // as the pipe's end would have had it, and without a word
        }
        std::string sentence = subject.path.empty()
                                   ? std::string(error.what())
                                   : fileFailureSentence(subject.path, error, subject.whatFailed);
        sentence += remedyHint(error, {"--partial", "--encoding"});
        cli::printError(sentence + "\n");
        return context.failureStatus;
    }
    if (signals.signal() != 0) {
        return signals.exitStatus();
    }
    return finishStandardOutput(status);
}
