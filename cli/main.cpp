// urlkit: the URI record's work for scripts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Errors.h"
#include "cli/Options.h"
#include "cli/Platform.h"
#include "cli/Usage.h"

#ifndef URLLIST_VERSION
#define URLLIST_VERSION "0"
#endif

namespace {

constexpr const char* kFooter =
    "Inputs come from the operands; \"-\" reads stdin, one input per line (LF, CRLF or CR; a\n"
    "last line without one counts); then from each -f FILE in turn, read the same way. With\n"
    "no operands and no -f, stdin is read unless it is a terminal. A UTF-8 byte-order mark\n"
    "at the start of a file or of stdin is dropped. A file is read up to the size it had\n"
    "when urlkit started, whatever -j is; the file that stdout writes to is not read\n"
    "(\"FILE: input file is output file\"). Input and output are UTF-8.\n"
    "\n"
    "The output has exactly one record per input, in input order: a line, or for parents a\n"
    "listing. A failed input gives an empty one, and its error on stderr names the place:\n"
    "\"argument N\", \"line N\" or \"FILE: line N\" (\"record N\" under -z). A result that would\n"
    "hold a line break, or a NUL under -z, is such an error. An error ends with a code for\n"
    "scripts, which stays when the words change: \"line 3: empty host [host-empty]\" (man\n"
    "urlkit lists them).\n"
    "\n"
    "Every command takes -j N (worker threads, one per core by default; the output comes in\n"
    "input order, the same for any N), -f FILE, -z, -u (each distinct output line once;\n"
    "memory grows with the number of distinct lines; a failed input then writes nothing)\n"
    "and --max-record SIZE (64M by default).\n"
    "\n"
    "Exit status: 0 success; 1 some input failed (reported on stderr, the others are still\n"
    "processed), or stdout could not be written (reported once, and the run stops); 2 usage\n"
    "error.";

int Run(std::vector<std::string> AArgs) {
  urlkit::InitStreams();
  urlkit::TOutput out(stdout);
  urlkit::TContext context{out, {}, 0, {}};

  const std::string version = std::string("urlkit ") + URLLIST_VERSION;
  CLI::App app{"urlkit: URL parent listing, parsing, editing, normalizing, resolving, composing and percent-encoding.",
               "urlkit"};
  app.set_version_flag("--version", version);
  app.require_subcommand(0, 1); // a missing or unknown command is reported below
  urlkit::AddParents(app, context);
  urlkit::AddParse(app, context);
  urlkit::AddGet(app, context);
  urlkit::AddCompose(app, context);
  urlkit::AddEncode(app, context);
  urlkit::AddDecode(app, context);
  urlkit::AddEdit(app, context);
  urlkit::AddNormalize(app, context);
  urlkit::AddResolve(app, context);
  // Set after the commands were added: a command takes over its parent's
  // footer when it is created, and would show this one twice.
  app.footer(kFooter);
  std::string names;
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    urlkit::AddInputOptions(*sub, context.Options);
    const std::string own = sub->get_footer();
    sub->footer(own.empty() ? kFooter : own + "\n\n" + kFooter);
    sub->set_version_flag("--version", version);
  }
  for (const std::string& name : urlkit::CommandNames(app)) names += (names.empty() ? "" : ", ") + name;
  auto usageError = [&](const std::string& AMsg) {
    urlkit::ReportError(AMsg);
    std::fputs("Run 'urlkit --help' for usage.\n", stderr);
    return 2;
  };

  std::string command; // the command's name, once known
  try {
    try {
      // The operands are kept from CLI11, which would rewrite some (Args.h).
      urlkit::TArguments split = urlkit::SplitArguments(app, AArgs);
      command = split.Command;
      if (split.UnknownOption)
        return usageError(urlkit::UnknownOptionMessage(command.empty() ? app : *app.get_subcommand(command), command,
                                                       *split.UnknownOption));
      if (split.UnknownCommand) return usageError(urlkit::UnknownCommandMessage(app, *split.UnknownCommand));
      context.Operands = std::move(split.Operands);
      std::vector<std::string>& parsed = split.ForParser;
      std::reverse(parsed.begin(), parsed.end()); // CLI11 takes them last first
      app.parse(parsed);
      if (app.get_subcommands().empty()) return usageError("no command given; the commands are " + names);
    } catch (const CLI::CallForHelp&) {
      // Help and version end in LF, -z or not, and are flushed below: a
      // failed write of them fails the run too.
      out.Write(app.help() + "\n");
    } catch (const CLI::CallForAllHelp&) {
      out.Write(app.help("", CLI::AppFormatMode::All) + "\n");
    } catch (const CLI::CallForVersion& e) {
      out.Write(std::string(e.what()) + "\n");
    } catch (const CLI::ParseError& e) {
      return usageError(urlkit::UsageMessage(e, command));
    }
    if (context.Status == 2) {
      // No operands, and stdin is a terminal: nothing to read. The app's
      // help is the command's, with the usage line "urlkit COMMAND".
      urlkit::ReportError("no input: give operands, or pipe lines into stdin");
      std::fputs(app.help().c_str(), stderr);
    }
    out.Flush();
  } catch (const urlkit::EOutputClosed&) {
    return context.Status == 2 ? 2 : 0; // the reader went away: nothing left to say
  } catch (const urlkit::EOutputFailed& e) {
    // Once, however many inputs were still to come: the run stopped there.
    urlkit::ReportError(
        urlkit::WithCode(std::string("cannot write to standard output: ") + std::strerror(e.Errno), "cannot-write"));
    return 1;
  } catch (const rtl::Exception& e) {
    urlkit::ReportError(urlkit::ErrorText(e));
    return 1;
  } catch (const std::exception& e) {
    urlkit::ReportError(e.what());
    return 1;
  }
  return context.Status;
}

} // namespace

// Both entry points are written out, with no #ifdef: Windows programs are
// linked to start at wmain (-municode), where the arguments arrive as
// UTF-16, the others at main.
int wmain(int argc, wchar_t** argv) { return Run(urlkit::Utf8Arguments(argc, argv)); }
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
