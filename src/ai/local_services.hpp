// The servers on the editor's own machine: a language model and a speech model, each an address
// and a model name. They belong to this machine, not to a project, so the core keeps them in
// its state folder; no key is involved.
#pragma once

#include <filesystem>
#include <string>

#include "base/json.hpp"
#include "base/result.hpp"

namespace tessaro {

struct LocalServices {
  std::string model_url;  // empty: none
  std::string model_name;
  std::string speech_url;
  std::string speech_model;

  bool operator==(const LocalServices&) const = default;
};

// The page's form: {modelUrl, modelName, speechUrl, speechModel}.
Json local_services_json(const LocalServices& services);

// Checks what the page sends: each address empty or on this machine (`local_service_address`),
// stored in its normalized form; names trimmed of surrounding white space. The error names the
// field ("Model server address: …").
Result<LocalServices> checked_local_services(const LocalServices& given);

// The file in the state folder. A missing file is the empty settings; an unreadable or broken
// one fails with "Could not read the settings of the servers on this machine: …".
Result<LocalServices> load_local_services(const std::filesystem::path& file);
Status save_local_services(const std::filesystem::path& file, const LocalServices& services);

}  // namespace tessaro
