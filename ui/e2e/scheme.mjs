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

/**
 * The same call with its body sent ahead in parts of a few bytes (as ui/bridge does for very
 * large bodies, in parts of megabytes), so parts end inside characters; the call carries the
 * last part and names the others.
 */
export async function invokeOverSchemeInParts(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, bodyArg, done] = arguments;
     const rest = { ...args };
     const headers = {};
     let body = new Uint8Array(0);
     if (bodyArg && bodyArg in rest) {
       body = new TextEncoder().encode(rest[bodyArg]);
       delete rest[bodyArg];
       headers["X-Tessaro-Body"] = bodyArg;
     }
     headers["X-Tessaro-Args"] = encodeURIComponent(JSON.stringify(rest));
     const url = "/__call/" + encodeURIComponent(cmd);
     const id = "e2e-" + Math.random().toString(36).slice(2);
     const size = 5;
     (async () => {
       let sent = 0;
       for (; (sent + 1) * size < body.length; sent++) {
         const part = await fetch(url, {
           method: "POST",
           headers: { "X-Tessaro-Part": id + "/" + sent },
           body: body.slice(sent * size, (sent + 1) * size),
         });
         const kind = part.headers.get("X-Tessaro-Result");
         if (kind !== "value") return { ok: false, message: "part refused: " + (await part.text()) };
       }
       if (sent > 0) headers["X-Tessaro-Parts"] = id + "/" + sent;
       const response = await fetch(url, { method: "POST", headers, body: body.slice(sent * size) });
       const kind = response.headers.get("X-Tessaro-Result");
       const text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
       if (kind === "text") return { ok: true, value: text };
       if (kind === "value") return { ok: true, value: JSON.parse(text) };
       return { ok: false, message: text };
     })().then(done, (error) => done({ ok: false, message: "fetch failed: " + String(error && error.message) }));`,
    cmd,
    args,
    BODY_ARGS[cmd] ?? null,
  );
}
