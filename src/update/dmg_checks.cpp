/*
 * Runs codesign and spctl on a disk image and turns their exit codes into a Status with a message
 * for the user. Both checks build a requirement text and pass it through run_codesign; the
 * authenticity check then also asks Gatekeeper. A tool that could not be run and a tool that said
 * no are reported with different messages, and either one fails the check.
 */
#include "update/dmg_checks.hpp"

#include "net/answer_limits.hpp"
#include "platform/tool_runner.hpp"
#include "update/update_settings.hpp"
#include "update/version.hpp"

namespace tessaro {

namespace {

// A tool's complaint as a message quotes it: trimmed, valid UTF-8, and only its start when long.
std::string trimmed(const std::string& text) {
  // For "  x\n" the first and last kept positions are both 2, so one character remains. Text of
  // whitespace alone gives an empty string.
  constexpr std::string_view kWhitespace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return {};
  return quoted_body(
      std::string_view(text).substr(first, text.find_last_not_of(kWhitespace) - first + 1));
}

// The exit code counts only when the process ended by exiting.
bool succeeded(const platform::ToolOutput& output) {
  return output.exited && output.exit_code == 0;
}

// Fails only when the tool could not be run. A refused requirement still returns an output, so
// callers must ask succeeded() as well. The "--" keeps a path that starts with a dash from being
// read as an option.
Result<platform::ToolOutput> run_codesign(const SigningTools& tools, const std::string& requirement,
                                          const std::filesystem::path& dmg) {
  // "=" makes codesign read the argument as requirement text rather than a file name.
  auto output = platform::run_tool(
      tools.codesign, {"--verify", "--strict", "-R", "=" + requirement, "--", dmg.string()});
  if (!output) return fail("Could not run codesign: " + output.error());
  return output;
}

}  // namespace

SigningTools default_signing_tools() {
  return SigningTools{update_settings::codesign_path(), update_settings::spctl_path(),
                      std::string(update_settings::kTeamIdentifier)};
}

// Asks for a certificate chain that ends at Apple and a leaf certificate whose organizational unit
// is the team.
std::string publisher_requirement(std::string_view team_identifier) {
  return "anchor apple generic and certificate leaf[subject.OU] = \"" +
         std::string(team_identifier) + "\"";
}

// Version "1.4.2" gives the identifier "Tessaro_1.4.2_aarch64", compared as text, not as numbers.
std::string version_requirement(std::string_view version) {
  return "identifier \"Tessaro_" + std::string(version) + "_aarch64\"";
}

Status verify_dmg_authenticity(const SigningTools& tools, const std::filesystem::path& dmg) {
  auto codesign = run_codesign(tools, publisher_requirement(tools.team_identifier), dmg);
  if (!codesign) return fail(std::move(codesign.error()));
  if (!succeeded(*codesign)) {
    return fail("The downloaded update is not validly signed by Apple Developer team " +
                tools.team_identifier + ": " + trimmed(codesign->err));
  }
  // Assesses the image by its own signature, as Gatekeeper would on opening it.
  auto spctl = platform::run_tool(tools.spctl, {"-a", "-t", "open", "--context",
                                                "context:primary-signature", "--", dmg.string()});
  if (!spctl) return fail("Could not run spctl: " + spctl.error());
  if (!succeeded(*spctl)) {
    return fail("Gatekeeper rejected the downloaded update (" + trimmed(spctl->err) +
                "). It was not opened.");
  }
  return ok();
}

Status verify_dmg_is_claimed_version(const SigningTools& tools, const std::filesystem::path& dmg,
                                     std::string_view version) {
  // The numbers are not used further; parsing proves the form of the version before its text goes
  // inside the quotes of the requirement.
  if (auto numbers = parse_claimed_version(version); !numbers)
    return fail(std::move(numbers.error()));
  auto codesign = run_codesign(tools, version_requirement(version), dmg);
  if (!codesign) return fail(std::move(codesign.error()));
  if (!succeeded(*codesign)) {
    // Nothing is deleted here: the message relies on the caller, and in download_verified_dmg the
    // PartFile removes the image on failure.
    return fail(
        "The downloaded file is not the version the update said it was. It was announced "
        "as " +
        std::string(version) + ", and it isn't. It was deleted and not opened.");
  }
  return ok();
}

}  // namespace tessaro
