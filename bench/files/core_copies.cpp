// Where the core's copies of a large text come from, step by step, with the same JSON library
// and calls as the command path (message -> parse_json_bounded -> handler -> dump), next to the
// alternatives suggested for it. Each step runs in a forked child so its peak resident size
// (VmHWM) is its own.
//
//   scripts/tessaro bench core-copies [megabytes]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/deflate.hpp"
#include "base/json_read.hpp"
#include "grants/file_io.hpp"
#include "lib/scheme_writes.hpp"

using tessaro::Json;

namespace {

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  }
  return -1;
}

std::string make_text(std::size_t bytes) {
  const std::string line = "[0042] so we went back to the farm and he said \"never again\"\n";
  std::string text;
  text.reserve(bytes);
  while (text.size() + line.size() <= bytes) text += line;
  text.append(bytes - text.size(), 'x');
  return text;
}

// A DOM builder that takes each string out of the lexer's buffer instead of copying it (the
// library's own builder copies: it receives the buffer as an lvalue).
class MovingSax {
 public:
  explicit MovingSax(Json& root) : root_(root) {}
  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  Json* slot(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    Json& member = top[key_];
    member = std::move(value);
    return &member;
  }
  bool put(Json value) {
    slot(std::move(value));
    return true;
  }
  bool open(Json value) {
    stack_.push_back(slot(std::move(value)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  Json& root_;
  std::vector<Json*> stack_;
  std::string key_;
};

// Steps whose child did not finish (killed for memory, a crash): the run fails, not just
// misses a row of its table.
int failed_steps = 0;

void run_step(const char* name, std::size_t payload, const std::function<void()>& prepare,
              const std::function<void()>& step) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    prepare();
    // The peak of the preparation is not the step's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long peak = status_kb("VmHWM:");
    const double extra_mb = (peak - before) / 1024.0;
    std::printf("| %s | %.0f ms | +%.1f MB | %.1fx |\n", name, ms, extra_mb,
                extra_mb * 1024 * 1024 / static_cast<double>(payload));
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "step failed: %s\n", name);
    ++failed_steps;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const std::size_t bytes = mb * 1024 * 1024;
  std::printf("%zu MB of text; peak = VmHWM above the resident size before the step\n", mb);
  std::printf("| step | time | peak extra | in payloads |\n|---|---|---|---|\n");

  // Write direction: the message as the shell hands it over.
  static std::string message;
  static char* from_glib = nullptr;
  auto make_message = [&] {
    message = Json{{"cmd", "write_text_file"},
                   {"args", {{"path", "/tmp/x.txt"}, {"contents", make_text(bytes)}}}}
                  .dump();
    message.shrink_to_fit();
  };
  run_step(
      "shell: C string from JSC copied into std::string", bytes,
      [&] {
        make_message();
        from_glib = strdup(message.c_str());
        message.clear();
        message.shrink_to_fit();
      },
      [&] {
        std::string copy = from_glib;
        std::free(from_glib);
        std::printf("%s", copy.empty() ? "?" : "");
      });
  run_step("Json::parse(message) (the library's DOM parser, no depth bound)", bytes, make_message,
           [&] {
             Json parsed = Json::parse(message, nullptr, false);
             std::printf("%s", parsed.is_discarded() ? "?" : "");
           });
  run_step("dispatcher: parse_json_bounded(message) (as now)", bytes, make_message, [&] {
    auto parsed = tessaro::parse_json_bounded(message);
    std::printf("%s", parsed ? "" : "?");
  });
  run_step("Json::parse with a SAX that moves strings out of the lexer", bytes, make_message, [&] {
    Json parsed;
    MovingSax sax(parsed);
    const bool good = Json::sax_parse(message, &sax);
    std::printf("%s", good && parsed["args"]["contents"].is_string() ? "" : "?");
  });

  // Read direction: the handler's result and what is done with it.
  static Json result;
  auto make_result = [&] { result = Json(make_text(bytes)); };
  run_step("dispatcher: result.dump() (as now)", bytes, make_result, [&] {
    std::string out = result.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::printf("%s", out.empty() ? "?" : "");
  });
  run_step("result.dump() into a string reserved to size + 10%", bytes, make_result, [&] {
    std::string out;
    out.reserve(result.get_ref<const std::string&>().size() * 11 / 10 + 16);
    nlohmann::detail::serializer<Json> s(nlohmann::detail::output_adapter<char>(out), ' ',
                                         Json::error_handler_t::replace);
    s.dump(result, false, false, 0);
    std::printf("%s", out.empty() ? "?" : "");
  });
  run_step("string result handed over as is (no dump)", bytes, make_result, [&] {
    std::string out = std::move(result.get_ref<std::string&>());
    std::printf("%s", out.empty() ? "?" : "");
  });
  run_step("read answer compressed for the page (deflate, level 1)", bytes, make_result, [&] {
    auto packed = tessaro::deflate_bytes(result.get_ref<const std::string&>());
    std::printf("%s", packed && !packed->empty() ? "" : "?");
  });

  // A save after one change: a few bytes changed in the middle, the rest copied from the
  // earlier file, written atomically next to it.
  const std::string folder = "/tmp/tessaro-core-copies-" + std::to_string(getpid());
  const std::string earlier_path = folder + "/earlier.tessaro";
  const std::string target = folder + "/next.tessaro";
  mkdir(folder.c_str(), 0700);
  {
    std::ofstream out(earlier_path, std::ios::binary);
    out << make_text(bytes);
  }
  const std::string recipe = "c0," + std::to_string(bytes / 2) + " d5 c" +
                             std::to_string(bytes / 2 + 5) + "," +
                             std::to_string(bytes - bytes / 2 - 5);
  run_step(
      "spliced save: earlier file read, body put together, written (before)", bytes, [] {},
      [&] {
        auto earlier = tessaro::read_whole_file(earlier_path);
        auto body = tessaro::splice_text(recipe, "Delta", *earlier, SIZE_MAX);
        auto written = tessaro::write_file_atomically(target, *body);
        std::printf("%s", written ? "" : "?");
      });
  run_step(
      "spliced save: written out from the earlier file in steps (now)", bytes, [] {},
      [&] {
        const int fd = ::open(earlier_path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        tessaro::SplicedBody body(fd, st, recipe, "Delta", bytes);
        auto written = tessaro::write_file_atomically_with(
            target, [&](int out) { return body.write_to(out); });
        std::printf("%s", written ? "" : "?");
      });
  std::remove(target.c_str());
  std::remove(earlier_path.c_str());
  rmdir(folder.c_str());
  return failed_steps == 0 ? 0 : 1;
}
