#include "update/update_url.hpp"

#include "update/manifest.hpp"
#include "update/update_settings.hpp"

namespace tessaro {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_update_host(std::string_view host) {
  const std::string_view expected = update_settings::kUpdateHost;
  if (host.size() != expected.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (ascii_lower(host[i]) != ascii_lower(expected[i])) return false;
  }
  return true;
}

bool is_update_host_https(const Url& url) {
  return url.scheme == "https" && url.host && is_update_host(*url.host);
}

Result<std::string> parse_update_url(std::string_view text) {
  const auto url = parse_url(text);
  if (!url) return fail("Invalid update URL");
  if (url->scheme != "https") return fail("Update URL must use https");
  if (!url->host || !is_update_host(*url->host)) {
    return fail("Update URL host must be " + std::string(update_settings::kUpdateHost));
  }
  return serialize(*url);
}

}  // namespace tessaro
