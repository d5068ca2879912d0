/*
 * Checks, loads and saves the settings of the two local servers as one small JSON object.
 * `checked_local_services` turns typed input into the normalized form, `local_services_json` gives
 * the object that is written, and loading reads the same four member names back. Absence is not an
 * error at either end: a blank address and a missing file both become empty settings.
 */
#include "ai/local_services.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ai/text.hpp"
#include "base/atomic_file.hpp"
#include "base/json_read.hpp"
#include "base/private_folder.hpp"
#include "net/loopback_address.hpp"

namespace tessaro {

namespace {

// Four short texts; anything larger is not this file.
constexpr std::uintmax_t kFileLimit = 64 * 1024;

// Starts each failure of `load_local_services`; the reason is appended.
constexpr std::string_view kReadFailure =
    "Could not read the settings of the servers on this machine: ";

// A blank text succeeds as the empty string, which stands for "no server". Otherwise the result is
// the parsed address written out again, so what is stored can differ from what was typed.
Result<std::string> checked_address(std::string_view label, const std::string& text) {
  if (is_blank(text)) return std::string();
  auto url = local_service_address(trim_whitespace(text));
  if (!url) return fail(std::string(label) + ": " + url.error());
  return serialize(*url);
}

// A member that is missing or not a string reads as empty, so a file lacking one of the names
// still loads.
std::string text_member(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

Json local_services_json(const LocalServices& s) {
  return Json{{"modelUrl", s.model_url},
              {"modelName", s.model_name},
              {"speechUrl", s.speech_url},
              {"speechModel", s.speech_model}};
}

// The model address is checked before the speech address, and the first failure is the one
// reported. Names are only trimmed, so an empty name passes.
Result<LocalServices> checked_local_services(const LocalServices& given) {
  LocalServices checked;
  auto model_url = checked_address("Model server address", given.model_url);
  if (!model_url) return fail(model_url.error());
  auto speech_url = checked_address("Speech server address", given.speech_url);
  if (!speech_url) return fail(speech_url.error());
  checked.model_url = std::move(*model_url);
  checked.speech_url = std::move(*speech_url);
  checked.model_name = std::string(trim_whitespace(given.model_name));
  checked.speech_model = std::string(trim_whitespace(given.speech_model));
  return checked;
}

Result<LocalServices> load_local_services(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Must come before the general error test, or a first start without a file would be reported as
  // a failure.
  if (ec == std::errc::no_such_file_or_directory) return LocalServices{};
  if (ec) return fail(std::string(kReadFailure) + ec.message());
  // Tested before the file is opened, so an oversized one is never read into memory; exactly 65536
  // bytes still passes.
  if (size > kFileLimit) return fail(std::string(kReadFailure) + "the file is too large");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(std::string(kReadFailure) + std::generic_category().message(errno));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto parsed = parse_json_bounded(text);
  if (!parsed) return fail(std::string(kReadFailure) + parsed.error());
  if (!parsed->is_object()) return fail(std::string(kReadFailure) + "not a JSON object");
  return LocalServices{text_member(*parsed, "modelUrl"), text_member(*parsed, "modelName"),
                       text_member(*parsed, "speechUrl"), text_member(*parsed, "speechModel")};
}

Status save_local_services(const std::filesystem::path& file, const LocalServices& services) {
  std::error_code ec;
  // The atomic write puts its temporary file beside the target and creates no folders itself, so
  // the folder has to exist first.
  create_private_folders(file.parent_path(), ec);
  if (ec)
    return fail("Could not save the settings of the servers on this machine: " + ec.message());
  auto written = write_file_atomically(file, local_services_json(services).dump(2) + "\n");
  if (!written) {
    return fail("Could not save the settings of the servers on this machine: " + written.error());
  }
  return ok();
}

}  // namespace tessaro
