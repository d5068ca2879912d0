#include "lib/app.hpp"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/embedded_files.hpp"
#include "base/log_file.hpp"
#include "grants/outside_open.hpp"
#include "grants/vault.hpp"
#include "lib/bridge_declaration.hpp"
#include "lib/commands.hpp"
#include "lib/dispatcher.hpp"
#include "lib/executor.hpp"
#include "lib/job_gate.hpp"
#include "lib/preview_cache.hpp"
#include "lib/preview_cuts.hpp"
#include "lib/preview_route.hpp"
#include "lib/scheme_call.hpp"
#include "lib/scheme_call_outline.hpp"
#include "lib/scheme_uploads.hpp"
#include "lib/scheme_writes.hpp"

#include "ai/key_store.hpp"
#include "net/http_client.hpp"
#include "platform/dirs.hpp"
#include "platform/secret_store.hpp"
#include "platform/shell.hpp"
#include "platform/tool_runner.hpp"
#include "speech/extraction.hpp"
#include "update/pending_open.hpp"

namespace tessaro {
namespace {

struct Options {
  bool automation = false;
  bool print_declaration = false;
  std::optional<std::string> dev_server;
  std::vector<std::filesystem::path> files;  // absolute
};

// A file as the launch names it, relative to the folder it was started in.
Result<std::filesystem::path> file_argument(const std::string& arg) {
  std::error_code ec;
  auto path = std::filesystem::absolute(arg, ec);
  if (ec) return fail("Cannot read the path " + arg + ": " + ec.message());
  return path;
}

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (only_files || arg.empty() || arg.front() != '-') {
      auto file = file_argument(arg);
      if (!file) return fail(std::move(file.error()));
      options.files.push_back(std::move(*file));
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--print-bridge-declaration") {
      options.print_declaration = true;
#ifdef TESSARO_TESTING
    } else if (arg == "--automation") {
      options.automation = true;
#endif
#ifndef NDEBUG
    } else if (arg == "--dev") {
      // Development builds can load the interface from the Vite server instead.
      options.dev_server = "http://localhost:1420/";
#endif
    } else {
      return fail("Unknown argument: " + arg);
    }
  }
  return options;
}

// The services of the core that do not depend on the window.
struct Core {
  std::unique_ptr<Vault> vault;
  PendingOpen pending_open;
  OutsideOpens outside_opens;
  HttpClient http;
  std::unique_ptr<platform::SecretStore> secrets = platform::make_system_secret_store();
  KeyStore keys{*secrets};
};

// Kept cuts go in the user's cache folder; with none known, in a private folder of the
// temporary one (never a shared name others could have made first).
std::unique_ptr<PreviewCache> make_preview_cache() {
  std::filesystem::path folder;
  if (auto cache = platform::app_cache_folder()) {
    folder = *cache / "previews";
  } else {
    std::error_code ec;
    std::string name =
        (std::filesystem::temp_directory_path(ec) / "tessaro-previews-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) folder = name;
  }
  return std::make_unique<PreviewCache>(folder);
}

Result<platform::ToolOutput> run_preview_tool(const std::vector<std::string>& args, int input_fd,
                                              platform::ToolStop& stop, int niceness) {
  auto ffmpeg = resolve_ffmpeg_path();
  if (!ffmpeg) return fail(std::move(ffmpeg.error()));
  return platform::run_tool(*ffmpeg, args, input_fd, stop, niceness);
}

platform::FileLookup embedded_files() {
  return [](std::string_view path) -> std::optional<std::string_view> {
    if (auto file = find_embedded_file(path)) return file->data;
    return std::nullopt;
  };
}

// Where a call runs, by its kind.
void run_by_kind(Executor& executor, CommandKind kind, std::function<void()> job) {
  switch (kind) {
    case CommandKind::sync:
      executor.run_sync(std::move(job));
      return;
    case CommandKind::async:
      executor.run_async(std::move(job));
      return;
    case CommandKind::dialog:
      executor.run_dialog(std::move(job));
      return;
  }
}

void route_call(Executor& executor, const Dispatcher& dispatcher, std::string message,
                platform::Reply reply) {
  auto call = dispatcher.prepare(message);
  if (!call) {
    reply(fail(call.error()));
    return;
  }
  const CommandKind kind = call->command->kind;
  run_by_kind(executor, kind, [call = std::move(*call), reply = std::move(reply)] {
    auto answer = call.run();
    // A failure reaches the log by the command's name and the user's message; the message
    // never carries a key (the log masks anything shaped like one all the same).
    if (!answer && call.command->name != "write_log") {
      std::cerr << "[" << call.command->name << "] " << answer.error() << "\n" << std::flush;
    }
    reply(std::move(answer));
  });
}

// A call with a large payload over the scheme: taken in (body read, arguments checked) in the
// same intake as the channel's messages, then run where the channel's calls run. A part of a
// large body is only kept until the call it belongs to arrives. A write of a file is
// remembered, so that the next save of it may send only what changed.
void route_scheme_call(Executor& executor, const Dispatcher& dispatcher, SchemeUploads& uploads,
                       WrittenFiles& written_files, const Vault& vault,
                       platform::SchemeRequest request, platform::SchemeReply reply) {
  auto answer = [reply = std::move(reply)](SchemeAnswer a, platform::SchemeFileNote note = {}) {
    const auto kind = a.kind == SchemeAnswer::Kind::value  ? platform::SchemeResultKind::value
                      : a.kind == SchemeAnswer::Kind::text ? platform::SchemeResultKind::text
                                                           : platform::SchemeResultKind::error;
    reply(kind, std::move(a.body), std::move(note));
  };
  const auto malformed = [&answer](const std::string& why) {
    answer(scheme_refusal("Malformed command message: " + why));
  };
  if (!request.part.empty()) {
    auto ref = parse_upload_ref(request.part);
    if (!ref) return malformed("the part is not named");
    auto body = request.read_body();
    if (!body) return malformed(body.error());
    auto kept = uploads.add(ref->id, ref->number, std::move(*body));
    if (!kept) return malformed(kept.error());
    return answer({SchemeAnswer::Kind::value, "null"});
  }
  // The file a write names, when its writes are remembered; the file a read names, whose text
  // is remembered the same way.
  std::optional<std::string> written_path;
  std::optional<std::string> read_path;
  if (request.command == kSplicedCommand && request.body_arg == kSplicedBodyArg) {
    written_path = scheme_text_arg(request.encoded_args, kSplicedPathArg);
  } else if (request.command == kReadCommand && request.body_arg.empty()) {
    read_path = scheme_text_arg(request.encoded_args, kSplicedPathArg);
  }
  if (!request.splice.empty() && !written_path) {
    return malformed("only a file's own text can be put together from its earlier write");
  }
  SchemeCall call{
      std::move(request.command), std::move(request.encoded_args), std::move(request.body_arg), {}};
  std::shared_ptr<SplicedBody> spliced;
  if (!call.body_arg.empty()) {
    auto body = request.read_body();
    if (!body) return malformed(body.error());
    // With a splice, the call's own body holds the steps and the parts hold the changed text.
    std::string last = request.splice.empty() ? std::move(*body) : std::string();
    if (!request.parts.empty()) {
      auto ref = parse_upload_ref(request.parts);
      if (!ref) return malformed("the parts are not named");
      auto joined = uploads.take(ref->id, ref->number, std::move(last));
      if (!joined) return malformed(joined.error());
      last = std::move(*joined);
    }
    if (!request.splice.empty()) {
      // Written out from the earlier file in steps when the call runs: the earlier file and
      // the whole new body are never in memory together.
      auto opened = written_files.open_splice(vault, *written_path, request.splice,
                                              std::move(*body), std::move(last));
      if (!opened) return answer(scheme_refusal(std::move(opened.error())));
      spliced = std::move(*opened);
    } else {
      call.body = std::move(last);
    }
  }
  // Taken before the body moves into the call; kept only once the write succeeded. A spliced
  // body's digest is taken as it is written.
  std::optional<std::uint64_t> digest;
  std::size_t size = spliced ? spliced->size() : call.body.size();
  if (written_path && !spliced) digest = text_digest(call.body);
  auto prepared = prepare_scheme_call(dispatcher, std::move(call));
  if (!prepared) return answer(scheme_refusal(std::move(prepared.error())));
  if (spliced) {
    auto streamed = std::make_shared<StreamedText>();
    streamed->arg = std::string(kSplicedBodyArg);
    streamed->size = spliced->size();
    streamed->write_to = [spliced](int fd, std::string& refusal) {
      Status written = spliced->write_to(fd);
      refusal = spliced->refusal();
      return written;
    };
    prepared->streamed = std::move(streamed);
  }
  const CommandKind kind = prepared->command->kind;
  run_by_kind(executor, kind,
              [prepared = std::move(*prepared), answer = std::move(answer), &written_files,
               written_path = std::move(written_path), read_path = std::move(read_path), digest,
               size, accept = std::move(request.accept), spliced]() mutable {
                SchemeAnswer outcome = answer_scheme_call(prepared);
                platform::SchemeFileNote note;
                // The text is compressed for the way while its digests are taken: the notes
                // are of the text itself, and both passes over it take a while for a large file.
                std::future<std::optional<std::string>> packed;
                if (outcome.kind == SchemeAnswer::Kind::text && !accept.empty() &&
                    outcome.body.size() >= kCompressedFrom) {
                  try {
                    packed = std::async(std::launch::async, [&outcome, &accept] {
                      return compress_for_page(outcome, accept);
                    });
                  } catch (const std::system_error&) {
                    // No thread to spare: the text goes as it is.
                  }
                }
                // Only a file's text read for a page that asked: other answers never have it.
                std::future<std::optional<std::vector<std::size_t>>> outlined;
                if (read_path && outcome.kind == SchemeAnswer::Kind::text &&
                    accepts_token(accept, kOutlineToken)) {
                  try {
                    outlined = std::async(std::launch::async,
                                          [&outcome] { return transcripts_outline(outcome.body); });
                  } catch (const std::system_error&) {
                    // No thread to spare: the page parses the text whole.
                  }
                }
                if (spliced) digest = spliced->digest();
                if (written_path && outcome.kind != SchemeAnswer::Kind::error) {
                  note.written = written_files.record(*written_path, size, *digest);
                } else if (read_path && outcome.kind == SchemeAnswer::Kind::text) {
                  note.written = written_files.record(*read_path, outcome.body.size(),
                                                      text_digest(outcome.body));
                  note.digest = check_digest(outcome.body);
                }
                if (auto outline = outlined.valid() ? outlined.get() : std::nullopt) {
                  note.outline = outline_header(*outline);
                }
                if (auto body = packed.valid() ? packed.get() : std::nullopt) {
                  outcome.body = std::move(*body);
                  note.encoding = std::string(kDeflateEncoding);
                }
                answer(std::move(outcome), std::move(note));
              });
}

}  // namespace

int run_app(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "tessaro: %s\n", options.error().c_str());
    return 2;
  }

  if (options->print_declaration) {
    // The declaration does not depend on the state the handlers reach: give them an empty
    // store that is never written. The shell is made but never run.
    Core core;
    auto shell = platform::make_system_shell(platform::ShellOptions{});
    Vault unused("/nonexistent/access.json", "/nonexistent", "/nonexistent", Store{});
    AppContext ctx{unused, core.pending_open, core.keys,         core.http, shell->dialogs(),
                   *shell, shell->opener(),   core.outside_opens};
    LogFile unused_log("/nonexistent");
    std::cout << bridge_declaration(build_command_table(ctx, unused_log));
    return 0;
  }

  // The log on disk gets every line written to std::cerr (the bracketed diagnostics and the
  // core's failures) and what the page hands it; the terminal still sees them too.
  auto state = platform::app_state_folder();
  // With no state folder known there is no log: never a shared folder such as /tmp instead.
  LogFile log(state ? *state / "logs" : std::filesystem::path());
  LogTeeBuffer tee(std::cerr.rdbuf(), log);
  std::streambuf* const terminal = std::cerr.rdbuf(&tee);
  struct RestoreCerr {
    std::streambuf* buffer;
    ~RestoreCerr() { std::cerr.rdbuf(buffer); }
  } restore{terminal};
  std::cerr << "[app] Tessaro " << TESSARO_VERSION << " started\n" << std::flush;

  Core core;
  auto shell = platform::make_system_shell(platform::ShellOptions{
      embedded_files(), options->automation, options->dev_server, std::move(options->files)});
  std::unique_ptr<AppContext> ctx;
  std::unique_ptr<Dispatcher> dispatcher;
  SchemeUploads uploads;
  WrittenFiles written_files;
  JobGate preview_jobs;
  std::unique_ptr<PreviewCuts> previews;
  auto executor = std::make_unique<Executor>();

  // Runs in the first instance only, once its window exists: a later launch must not open (and
  // so perhaps rewrite) the grant store the running one holds in memory.
  const int status = shell->run([&]() -> Result<platform::PageHandlers> {
    // The grant store must open before the first command is served; without it nothing works.
    auto vault = open_vault();
    if (!vault) {
      std::cerr << "Tessaro could not start: " << vault.error() << "\n" << std::flush;
      return fail(std::move(vault.error()));
    }
    core.vault = std::move(*vault);
    previews = std::make_unique<PreviewCuts>(*core.vault, make_preview_cache(), run_preview_tool,
                                             std::cerr);
    // Handlers keep referring to the context: it lives as long as the dispatcher.
    ctx = std::make_unique<AppContext>(
        AppContext{*core.vault, core.pending_open, core.keys, core.http, shell->dialogs(), *shell,
                   shell->opener(), core.outside_opens, previews.get()});
    dispatcher = std::make_unique<Dispatcher>(build_command_table(*ctx, log));
    platform::PageHandlers handlers;
    handlers.messages = [&dispatcher, &executor](std::string message, platform::Reply reply) {
      Executor* runner = executor.get();
      const Dispatcher* table = dispatcher.get();
      runner->run_intake(
          [runner, table, message = std::move(message), reply = std::move(reply)]() mutable {
            route_call(*runner, *table, std::move(message), std::move(reply));
          });
    };
    handlers.calls = [&dispatcher, &executor, &uploads, &written_files, &core](
                         platform::SchemeRequest request, platform::SchemeReply reply) {
      Executor* runner = executor.get();
      const Dispatcher* table = dispatcher.get();
      SchemeUploads* held = &uploads;
      WrittenFiles* written = &written_files;
      const Vault* vault = &*core.vault;
      runner->run_intake([runner, table, held, written, vault, request = std::move(request),
                          reply = std::move(reply)]() mutable {
        route_scheme_call(*runner, *table, *held, *written, *vault, std::move(request),
                          std::move(reply));
      });
    };
    // Cuts run on the shell's preview threads, not the executor: the gate makes closing wait
    // for them.
    handlers.preview = [&previews, &preview_jobs](std::string_view query) {
      platform::MediaResponse closing;
      closing.status = 503;
      closing.message = kPreviewFailedMessage;
      if (!preview_jobs.enter()) return closing;
      struct Leave {
        JobGate& gate;
        ~Leave() { gate.leave(); }
      } leave{preview_jobs};
      return previews->answer(query);
    };
    // Files opened from outside are admitted in the order of the page's own calls (after a
    // save already sent, before the next list), then the page is told to take them. One that
    // arrives before the page listens waits for the page's first look.
    handlers.open = [&core, &executor, &shell](std::vector<std::filesystem::path> files) {
      Vault* vault = &*core.vault;
      OutsideOpens* opens = &core.outside_opens;
      platform::EventSink* events = shell.get();
      executor->run_sync([vault, opens, events, files = std::move(files)] {
        std::vector<OutsideOpen> admitted;
        for (const auto& file : files) admitted.push_back(admit_outside_project(*vault, file));
        opens->add(std::move(admitted));
        events->emit("outside-opens", Json::object());
      });
    };
    return handlers;
  });

  // Closing the window ends the application. What still runs or waits would only answer a
  // closed page, or (a download, an upload) go on unseen: queued calls are dropped, transfers
  // aborted and tools killed, so each running call ends at once and removes its own part and
  // temporary files on its way out. Synchronous calls already sent still run: a save must land.
  executor->drop_waiting_calls();
  core.http.abort_all();
  platform::stop_all_tools();
  preview_jobs.close_and_wait();
  if (previews) previews->close();
  executor.reset();
  return status;
}

}  // namespace tessaro
