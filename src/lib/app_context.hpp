// The shared state and services every command handler can reach. Created once at start-up,
// before the first command is served, and passed by reference (no globals).
#pragma once

#include "platform/dialogs.hpp"
#include "platform/events.hpp"
#include "platform/opener.hpp"

namespace tessaro {

class Vault;
class PendingOpen;
class KeyStore;
class HttpClient;
class OutsideOpens;
class PreviewCuts;

struct AppContext {
  Vault& vault;
  PendingOpen& pending_open;
  KeyStore& keys;
  HttpClient& http;
  platform::Dialogs& dialogs;
  platform::EventSink& events;
  platform::Opener& opener;
  OutsideOpens& outside_opens;
  // Absent where nothing is played (the declaration's own run, tests of other commands).
  PreviewCuts* previews = nullptr;
};

}  // namespace tessaro
