// Calls a command over the application's own scheme, as ui/bridge does for large payloads: the
// arguments as percent-encoded JSON in a header, one text argument as the request body, a text
// result as the response body. Answers like harness.invoke: {ok, value} or {ok: false, message}.

/** The text argument each command sends as its body over the scheme. */
const BODY_ARGS = { write_text_file: "contents", write_binary_file_base64: "dataBase64" };

export async function invokeOverScheme(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, bodyArg, done] = arguments;
     const rest = { ...args };
     const headers = {};
     let body = "";
     if (bodyArg && bodyArg in rest) {
       body = rest[bodyArg];
       delete rest[bodyArg];
       headers["X-Tessaro-Body"] = bodyArg;
     }
     headers["X-Tessaro-Args"] = encodeURIComponent(JSON.stringify(rest));
     fetch("/__call/" + encodeURIComponent(cmd), { method: "POST", headers, body }).then(
       async (response) => {
         const kind = response.headers.get("X-Tessaro-Result");
         const text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
         if (kind === "text") done({ ok: true, value: text });
         else if (kind === "value") done({ ok: true, value: JSON.parse(text) });
         else done({ ok: false, message: text });
       },
       (error) => done({ ok: false, message: "fetch failed: " + String(error && error.message) }),
     );`,
    cmd,
    args,
    BODY_ARGS[cmd] ?? null,
  );
}
