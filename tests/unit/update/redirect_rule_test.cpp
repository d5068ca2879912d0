/*
 * Tests the rule that decides, for one HTTP response, whether the update client goes on to another
 * URL. decide_redirect gets the current URL, the response and the number of redirects followed so
 * far, and returns a kind and, when following, the absolute next URL. No request is sent: the
 * responses are built by hand.
 */
#include <gtest/gtest.h>

#include "update/update_client.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

const std::string kHost(update_settings::kUpdateHost);
// The folder part matters, because a relative Location such as "c.json" is resolved against it.
const std::string kStart = "https://" + kHost + "/tessaro/updates/latest.json";

HttpResponse answer(int status, std::optional<std::string> location) {
  HttpResponse response;
  response.status = status;
  // Without a location the header is left out altogether, which is not the same as an empty one.
  if (location) response.headers.push_back({"Location", *location});
  return response;
}

TEST(RedirectRule, FollowsHttpsToTheUpdateHostOnly) {
  using Kind = RedirectDecision::Kind;
  // Kind::answer means the response is taken as it is, so next is empty. Status and target must
  // both qualify: 300, 304 and 200 are not followed even with a good target.
  const struct {
    int status;
    std::optional<std::string> location;
    Kind kind;
    std::string next;
  } cases[] = {
      {301, "https://" + kHost + "/a", Kind::follow, "https://" + kHost + "/a"},
      {302, "/relative/b?q=1", Kind::follow, "https://" + kHost + "/relative/b?q=1"},
      {303, "c.json", Kind::follow, "https://" + kHost + "/tessaro/updates/c.json"},
      {307, "https://UPDATES.CORVALE.COM/d", Kind::follow, "https://" + kHost + "/d"},
      {308, "//" + kHost + "/e", Kind::follow, "https://" + kHost + "/e"},
      {302, "http://" + kHost + "/a", Kind::answer, ""},
      {302, "https://example.com/a", Kind::answer, ""},
      {302, "https://" + kHost + ".example.com/a", Kind::answer, ""},
      {302, "https://exa mple.com/", Kind::answer, ""},  // not a URL
      {302, std::nullopt, Kind::answer, ""},
      {300, "https://" + kHost + "/a", Kind::answer, ""},
      {304, "https://" + kHost + "/a", Kind::answer, ""},
      {200, "https://" + kHost + "/a", Kind::answer, ""},
  };
  for (const auto& c : cases) {
    const RedirectDecision decision = decide_redirect(kStart, answer(c.status, c.location), 0);
    EXPECT_EQ(decision.kind, c.kind) << c.status << " " << c.location.value_or("-");
    EXPECT_EQ(decision.next_url, c.next) << c.status << " " << c.location.value_or("-");
  }
}

TEST(RedirectRule, TheFifthRedirectToFollowIsTooMany) {
  const HttpResponse to_host = answer(302, "https://" + kHost + "/next");
  // With three already followed this is the fourth, which is still allowed; with four it would be
  // the fifth.
  EXPECT_EQ(decide_redirect(kStart, to_host, 3).kind, RedirectDecision::Kind::follow);
  EXPECT_EQ(decide_redirect(kStart, to_host, 4).kind, RedirectDecision::Kind::too_many);
  // A redirect that would not be followed anyway stays the answer.
  EXPECT_EQ(decide_redirect(kStart, answer(302, "https://example.com/"), 4).kind,
            RedirectDecision::Kind::answer);
}

}  // namespace
}  // namespace tessaro
