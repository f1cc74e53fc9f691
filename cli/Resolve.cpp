/*
 * Adds the resolve subcommand, which is a thin front over the edit machinery: its callback turns
 * the first operand into the base of a set of edit steps and leaves the remaining operands as
 * inputs. EditEachInput then makes the function that runs once per reference. The options are
 * filled in while the command line is parsed, so the base is built in the callback and not in
 * AddResolve itself.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/EditCommand.h"

namespace urlkit {

void AddResolve(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand(
      "resolve", "Resolve each relative reference against BASE by RFC 3986 section 5.2, one URL per line.");
  cmd->footer(
      "Reads BASE and the references the RFC 3986 way (its appendix-B split into\n"
      "scheme, authority, path, query and fragment), not by the record's rules as\n"
      "parse does. BASE must have a scheme; its fragment is ignored. Against\n"
      "http://a/b/c/d;p?q:\n"
      "  g      http://a/b/c/g          ../g   http://a/b/g\n"
      "  /g     http://a/g              //g    http://g\n"
      "  ?y     http://a/b/c/d;p?y      #s     http://a/b/c/d;p?q#s\n"
      "A reference with a scheme stands for itself (http:g gives http:g), and an\n"
      "empty one for BASE. Dot segments are removed and nothing else changes: edit\n"
      "--base BASE --normalize also normalizes. Blanks at both ends are dropped.\n"
      "A crawler's links: urlkit resolve BASE -f links.txt. --default-scheme\n"
      "applies to BASE only.");
  cmd->formatter(std::make_shared<TLeadingOperandFormatter>("BASE"));
  auto shown = std::make_shared<std::string>();
  cmd->add_option("BASE", *shown, "the URL the references are relative to, e.g. 'https://example.com/a/'");
  // The callback holds its own copy of this handle, since it runs after AddResolve has returned.
  auto scheme = AddDefaultScheme(*cmd, "read a BASE without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "REF", "references; \"-\" reads one per line from stdin", kLines,
            [scheme](std::vector<std::string>& AOperands) -> TEachInput {
              if (AOperands.empty()) throw CLI::RequiredError("BASE");
              auto steps = std::make_shared<TEditSteps>();
              steps->Base = MakeBase("BASE", AOperands.front(), *scheme);
              // Erased only after MakeBase has read front(), and before blocks are made that point
              // into the operands. ProduceBlocks reads stdin when the operands left and the files
              // are both empty.
              AOperands.erase(AOperands.begin());
              return EditEachInput(std::move(steps));
            });
}

} // namespace urlkit
