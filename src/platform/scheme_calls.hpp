// Command calls the page makes over the application's own scheme, as the shell hands them to
// the core: for payloads too large for the message channel (a text argument as the request
// body, a text result as the response body). Only the interface's own page may make them.
#pragma once

#include <functional>
#include <string>

#include "base/result.hpp"

namespace tessaro::platform {

// The request headers of a call: the arguments other than the body, as percent-encoded JSON
// text, and the name of the text argument the body carries (absent: no body argument).
inline constexpr const char* kSchemeArgsHeader = "X-Tessaro-Args";
inline constexpr const char* kSchemeBodyHeader = "X-Tessaro-Body";
// The response header that says what the body holds: "value" (JSON text), "text" (a text
// result as it is) or "error" (the one message).
inline constexpr const char* kSchemeResultHeader = "X-Tessaro-Result";
// A large body may come in parts: each part is a call with "<upload id>/<index>" in the part
// header and a piece of the body as its own body (it is only kept); the call itself then names
// "<upload id>/<number of parts before it>" in the parts header and carries the last piece.
inline constexpr const char* kSchemePartHeader = "X-Tessaro-Part";
inline constexpr const char* kSchemePartsHeader = "X-Tessaro-Parts";
// A save that sends only what changed: the call names the earlier write of the same file in the
// splice header, its parts hold the changed text, and its body says how the new text is made of
// the two (lib/scheme_writes.hpp). Each write of a file over the scheme is answered with its name
// in the written header.
inline constexpr const char* kSchemeSpliceHeader = "X-Tessaro-Splice";
inline constexpr const char* kSchemeWrittenHeader = "X-Tessaro-Written";
// A file's text read over the scheme is remembered like a write (named in the written header),
// with the check digest of its bytes in the digest header.
inline constexpr const char* kSchemeDigestHeader = "X-Tessaro-Digest";
// A page that can take a compressed answer says so in the accept header ("deflate"); a large
// text result then comes compressed, named in the encoding header. Not Content-Encoding: the
// page alone decides how the body is read, whatever the web view would do with that header.
inline constexpr const char* kSchemeAcceptHeader = "X-Tessaro-Accept";
inline constexpr const char* kSchemeEncodingHeader = "X-Tessaro-Encoding";
// A page that can parse a project file's text in pieces adds "outline" to the accept header; a
// file read whose text has that shape is then answered with where it splits in the outline
// header (lib/scheme_call_outline.hpp).
inline constexpr const char* kSchemeOutlineHeader = "X-Tessaro-Outline";

struct SchemeRequest {
  std::string command;
  std::string encoded_args;
  std::string body_arg;
  std::string part;    // the part header, or empty
  std::string parts;   // the parts header, or empty
  std::string splice;  // the splice header, or empty
  std::string accept;  // the accept header, or empty
  // Reads the whole request body. Call at most once, from any one thread.
  std::function<Result<std::string>()> read_body;
};

enum class SchemeResultKind { value, text, error };

// What an answer says about the file a call wrote or read, for later saves of it that send only
// what changed: the core's name of that content and, for a read, its check digest.
// `encoding` names how the answer's body was compressed for the way ("deflate"), or is empty;
// `outline` is where a read project file's text splits, or is empty.
struct SchemeFileNote {
  std::string written;
  std::string digest;
  std::string encoding;
  std::string outline;
};

// Answers one call. Safe to call from any thread, exactly once.
using SchemeReply =
    std::function<void(SchemeResultKind kind, std::string body, SchemeFileNote note)>;
using SchemeCallHandler = std::function<void(SchemeRequest request, SchemeReply reply)>;

}  // namespace tessaro::platform
