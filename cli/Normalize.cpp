/*
 * Turns normalize into an edit run with fixed steps, so the rewriting itself happens in what
 * EditEachInput returns and not here. AddNormalize only declares the options and hands AddInputs a
 * callback; that callback reads the chosen values, builds the steps and wraps the result for
 * inputs without a scheme.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/EditCommand.h"

namespace urlkit {

void AddNormalize(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("normalize", "Normalize each URL by RFC 3986 section 6.2.2, one per line.");
  cmd->footer(
      "Reads each URL the RFC 3986 way (its appendix-B split into scheme, authority,\n"
      "path, query and fragment), not by the record's rules as parse does. Lowers\n"
      "the case of the scheme and the host, writes escapes with upper-case hex\n"
      "digits, decodes the escapes of unreserved characters (A-Z a-z 0-9 - . _ ~)\n"
      "and no others, so %2F and %25 stay; removes \".\" and \"..\" segments, drops an\n"
      "empty or default port (80 for http and ws, 443 for https and wss, 21 for\n"
      "ftp), and gives an http(s) URL with a host and no path the path \"/\". IPv6\n"
      "hosts keep their brackets. Nothing else changes, and normalizing again\n"
      "changes nothing:\n"
      "  HTTP://EXAMPLE.COM:80/./a/../b/%7euser  gives  http://example.com/b/~user\n"
      "A relative reference (no scheme, no host) keeps its \"..\". Blanks at both\n"
      "ends are dropped. Nothing is escaped: for a URL with spaces or other\n"
      "characters that need escapes, run encode --url --keep-escapes first.\n"
      "edit --normalize does the same among its other steps.");
  // Shared because the option is filled in when the command line is parsed, after this function
  // has returned; the callback's copy of the pointer keeps it alive. AsWritten holds unless an
  // option changes it.
  auto form = std::make_shared<THostForm>(THostForm::AsWritten);
  AddHostForm(*cmd, *form);
  auto scheme = AddDefaultScheme(*cmd, "read inputs without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [form, scheme](std::vector<std::string>&) -> TEachInput {
              // Built inside the callback, not beside it: *form has its final value only once the
              // options are parsed.
              auto steps = std::make_shared<TEditSteps>();
              steps->Host = *form;
              steps->Normalize = true;
              return ReadWithDefaultScheme(*scheme, EditEachInput(std::move(steps)));
            });
}

} // namespace urlkit
