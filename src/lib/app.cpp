#include "lib/app.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/embedded_files.hpp"
#include "grants/vault.hpp"
#include "lib/bridge_declaration.hpp"
#include "lib/commands.hpp"
#include "lib/dispatcher.hpp"
#include "lib/executor.hpp"
#include "lib/scheme_call.hpp"
#include "platform/linux/gio_opener.hpp"
#include "platform/linux/gtk_dialogs.hpp"
#include "platform/linux/webkit_shell.hpp"

#include "ai/key_store.hpp"
#include "net/http_client.hpp"
#include "platform/secret_store.hpp"
#include "update/pending_open.hpp"

namespace tessaro {
namespace {

struct Options {
  bool automation = false;
  bool print_declaration = false;
  std::optional<std::string> dev_server;
};

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--print-bridge-declaration") {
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
  HttpClient http;
  std::unique_ptr<platform::SecretStore> secrets = platform::make_system_secret_store();
  KeyStore keys{*secrets};
  platform::GtkDialogs dialogs;
  platform::GioOpener opener;
};

}  // namespace

int run_app(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "tessaro: %s\n", options.error().c_str());
    return 2;
  }

  if (options->print_declaration) {
    // The declaration does not depend on the state the handlers reach: give them an empty
    // store that is never written.
    Core core;
    struct NullEvents final : platform::EventSink {
      void emit(const std::string&, const Json&) override {}
    } events;
    Vault unused("/nonexistent/access.json", "/nonexistent", "/nonexistent", Store{});
    AppContext ctx{unused, core.pending_open, core.keys, core.http, core.dialogs,
                   events, core.opener};
    std::cout << bridge_declaration(build_command_table(ctx));
    return 0;
  }

  gtk_init(&argc, &argv);
  Core core;
  platform::WebKitShell shell(
      platform::ShellOptions{[](std::string_view path) -> std::optional<std::string_view> {
                               if (auto file = find_embedded_file(path)) return file->data;
                               return std::nullopt;
                             },
                             options->automation, options->dev_server},
      core.opener);
  core.dialogs.set_parent(shell.create_window());

  // The grant store must open before the first command is served; without it nothing works.
  auto vault = open_vault();
  if (!vault) {
    std::fprintf(stderr, "Tessaro could not start: %s\n", vault.error().c_str());
    return 1;
  }
  core.vault = std::move(*vault);

  AppContext ctx{*core.vault, core.pending_open, core.keys, core.http, core.dialogs,
                 shell,       core.opener};
  Dispatcher dispatcher(build_command_table(ctx));
  auto executor = std::make_unique<Executor>();

  auto run_call = [&executor](CommandKind kind, std::function<void()> job) {
    if (kind == CommandKind::sync) {
      executor->run_sync(std::move(job));
    } else {
      executor->run_async(std::move(job));
    }
  };
  // Calls with large payloads over the scheme: taken in (body read, arguments checked) in the
  // same intake as the channel's messages, then run where the channel's calls run.
  auto scheme_calls = [&dispatcher, &executor, run_call](platform::SchemeRequest request,
                                                         platform::SchemeReply reply) {
    executor->run_intake([&dispatcher, run_call, request = std::move(request),
                          reply = std::move(reply)]() mutable {
      auto answer = [reply = std::move(reply)](SchemeAnswer a) {
        const auto kind = a.kind == SchemeAnswer::Kind::value  ? platform::SchemeResultKind::value
                          : a.kind == SchemeAnswer::Kind::text ? platform::SchemeResultKind::text
                                                               : platform::SchemeResultKind::error;
        reply(kind, std::move(a.body));
      };
      SchemeCall call{std::move(request.command),
                      std::move(request.encoded_args),
                      std::move(request.body_arg),
                      {}};
      if (!call.body_arg.empty()) {
        auto body = request.read_body();
        if (!body) return answer(scheme_refusal("Malformed command message: " + body.error()));
        call.body = std::move(*body);
      }
      auto prepared = prepare_scheme_call(dispatcher, std::move(call));
      if (!prepared) return answer(scheme_refusal(std::move(prepared.error())));
      const CommandKind kind = prepared->command->kind;
      run_call(kind, [prepared = std::move(*prepared), answer = std::move(answer)]() mutable {
        answer(answer_scheme_call(prepared));
      });
    });
  };

  shell.load(
      [&dispatcher, &executor](std::string message, platform::Reply reply) {
        Executor* runner = executor.get();
        runner->run_intake([&dispatcher, runner, message = std::move(message),
                            reply = std::move(reply)]() mutable {
          auto call = dispatcher.prepare(message);
          if (!call) {
            reply(fail(call.error()));
            return;
          }
          const CommandKind kind = call->command->kind;
          auto job = [call = std::move(*call), reply = std::move(reply)] { reply(call.run()); };
          if (kind == CommandKind::sync) {
            runner->run_sync(std::move(job));
          } else {
            runner->run_async(std::move(job));
          }
        });
      },
      scheme_calls);
  shell.run();
  // Calls still running answer into a closed page; let them finish before the state goes away.
  // A dialog left open would keep its call waiting for ever.
  core.dialogs.close_all();
  executor.reset();
  return 0;
}

}  // namespace tessaro
