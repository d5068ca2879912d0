#include "net/loopback_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessaro {
namespace {

constexpr const char* kOnlyThisMachine =
    "Only addresses on this machine are accepted: http://127.0.0.1, http://localhost or "
    "http://[::1], with any port and an optional path such as /v1.";
constexpr const char* kNoUserinfo =
    "The address of a server on this machine must not carry a user name or password.";
constexpr const char* kNoQuery =
    "The address of a server on this machine must not have a query (?) or a fragment (#).";

TEST(LocalServiceAddress, LoopbackFormsAreTakenInTheirNormalForm) {
  struct Case {
    const char* typed;
    const char* normal;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"http://localhost:11434/v1", "http://localhost:11434/v1"},
      {"HTTP://LocalHost/v1/", "http://localhost/v1/"},
      {"http://[::1]:1234/api/v1", "http://[::1]:1234/api/v1"},
      {"http://[0:0:0:0:0:0:0:1]:9", "http://[::1]:9/"},
      // The parser reads these as 127.0.0.1, and that is the text sent.
      {"http://127.1:5000", "http://127.0.0.1:5000/"},
      {"http://0x7f000001/", "http://127.0.0.1/"},
      {"http://127.0.0.1:80/x", "http://127.0.0.1/x"},
  };
  for (const auto& c : cases) {
    auto url = local_service_address(c.typed);
    ASSERT_TRUE(url) << c.typed << ": " << url.error();
    EXPECT_EQ(serialize(*url), c.normal) << c.typed;
  }
}

TEST(LocalServiceAddress, EverythingElseIsRefusedWithItsReason) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", kOnlyThisMachine},
      {"127.0.0.1:8080", kOnlyThisMachine},
      {"localhost:8080", kOnlyThisMachine},
      {"https://127.0.0.1:8080", kOnlyThisMachine},
      {"ftp://localhost/", kOnlyThisMachine},
      {"ws://localhost:8080/", kOnlyThisMachine},
      {"http://192.168.1.20:8080/v1", kOnlyThisMachine},
      {"http://10.0.0.5/", kOnlyThisMachine},
      {"http://0.0.0.0:8080", kOnlyThisMachine},
      {"http://127.0.0.2:8080", kOnlyThisMachine},
      {"http://[::ffff:127.0.0.1]/", kOnlyThisMachine},
      {"http://[::]:8080", kOnlyThisMachine},
      {"http://api.openai.com/v1", kOnlyThisMachine},
      {"http://localhost.example.com/", kOnlyThisMachine},
      {"http://localhost./", kOnlyThisMachine},
      {"http://127.0.0.1.nip.io/", kOnlyThisMachine},
      {"http://example.com#@127.0.0.1/", kOnlyThisMachine},
      {"http://user:secret@127.0.0.1:8080/", kNoUserinfo},
      {"http://user@localhost/", kNoUserinfo},
      {"http://:pw@[::1]/", kNoUserinfo},
      {"http://127.0.0.1:8080/v1?key=1", kNoQuery},
      {"http://localhost/v1#x", kNoQuery},
  };
  for (const auto& c : cases) {
    auto url = local_service_address(c.typed);
    ASSERT_FALSE(url) << c.typed << " was taken as " << serialize(*url);
    EXPECT_EQ(url.error(), c.message) << c.typed;
  }
}

TEST(LocalServiceAddress, EndpointsFollowThePathPrefix) {
  struct Case {
    const char* base;
    const char* endpoint;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1/chat/completions"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/v1/chat/completions"},
      {"http://localhost:11434/v1", "http://localhost:11434/v1/chat/completions"},
      {"http://localhost:11434/v1/", "http://localhost:11434/v1/chat/completions"},
      {"http://[::1]/api/openai/v1", "http://[::1]/api/openai/v1/chat/completions"},
      {"http://[::1]/a%20b", "http://[::1]/a%20b/chat/completions"},
  };
  for (const auto& c : cases) {
    auto url = local_service_address(c.base);
    ASSERT_TRUE(url) << c.base;
    EXPECT_EQ(local_endpoint(*url, "/chat/completions"), c.endpoint) << c.base;
  }
}

}  // namespace
}  // namespace tessaro
