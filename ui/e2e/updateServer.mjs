// A stand-in of the update host for end-to-end runs, on the fake services' loopback server.
import { execFileSync } from "node:child_process";
import { createHash, generateKeyPairSync, sign } from "node:crypto";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { HOSTS, reply, startServices } from "./services.mjs";

export const MANIFEST_PATH = "/tessaro/updates/latest.json";

/** Signs with a throw-away Ed25519 key made here. */
function keySigner() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  return {
    publicKeyBase64: Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString(
      "base64",
    ),
    document({ version, sha256, url, notes }) {
      const signed =
        "Tessaro signed update manifest\n" + JSON.stringify({ version, sha256, url, notes });
      return JSON.stringify({
        signed,
        signature: sign(null, Buffer.from(signed), privateKey).toString("base64"),
        version,
        sha256,
        url,
      });
    },
  };
}

/** Signs as the publisher does: a key made by the publisher's own tool, which signs too. */
function toolSigner(tool, folder) {
  const secretKey = join(folder, "update.key");
  const publicKeyBase64 = execFileSync(tool, ["keygen", secretKey], { encoding: "utf8" }).trim();
  return {
    publicKeyBase64,
    document({ version, sha256, url, notes }) {
      const args = ["sign", secretKey, "--version", version, "--sha256", sha256, "--url", url];
      return execFileSync(tool, notes === undefined ? args : [...args, "--notes", notes], {
        encoding: "utf8",
      });
    },
  };
}

/**
 * A stand-in of the update host on loopback: the fake services with a signed manifest, the disk
 * image, and stand-ins of Apple's signing tools that accept it. `env` holds what the application
 * needs to talk to it and trust it. The manifest is signed with a throw-away Ed25519 key, or, with
 * `publisherTool`, by the publisher's own signing tool with a key it made.
 *
 * With `version` the update is published at once; else `publish` does it later (until then the
 * manifest is missing), for a test that learns the running version from the started app. The
 * first `corruptDownloads` downloads (and as many more as `corruptNextDownloads` asks for) are
 * served with one byte changed.
 *
 * @param {string} folder
 * @param {{ version?: string, image?: Buffer, notes?: string, corruptDownloads?: number,
 *   publisherTool?: string }} [options]
 */
export async function startUpdateServer(
  folder,
  { version, image, notes, corruptDownloads = 0, publisherTool } = {},
) {
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);
  const services = await startServices(folder);
  const signer = publisherTool ? toolSigner(publisherTool, folder) : keySigner();
  let corrupt = corruptDownloads;

  for (const tool of ["codesign", "spctl"]) {
    writeFileSync(
      at(tool),
      `#!/bin/sh\nprintf '%s\\n' "$*" >> "${at("signing-calls.log")}"\nexit 0\n`,
    );
    chmodSync(at(tool), 0o755);
  }

  /**
   * Serves the manifest of `version` and its image; answers what the manifest says.
   * @param {{ version: string, image: Buffer, notes?: string }} update
   */
  function publish({ version, image, notes }) {
    const imagePath = `/tessaro/releases/Tessaro_${version}.dmg`;
    const url = `https://${HOSTS.update}${imagePath}`;
    const sha256 = createHash("sha256").update(image).digest("hex");
    services.route(
      "GET",
      HOSTS.update,
      MANIFEST_PATH,
      reply(200, signer.document({ version, sha256, url, notes }), {
        "content-type": "application/json",
      }),
    );
    services.route("GET", HOSTS.update, imagePath, (_, res) => {
      // In pieces, so the application reports progress between them.
      res.writeHead(200, {
        "content-type": "application/octet-stream",
        "content-length": image.length,
      });
      let body = image;
      if (corrupt > 0) {
        corrupt -= 1;
        body = Buffer.from(image);
        body[body.length >> 1] ^= 0x01;
      }
      let offset = 0;
      const piece = 256 * 1024;
      const next = () => {
        if (offset >= body.length) return res.end();
        res.write(body.subarray(offset, offset + piece));
        offset += piece;
        setTimeout(next, 20);
      };
      next();
    });
    return { version, sha256, url, imagePath, ...(notes === undefined ? {} : { notes }) };
  }

  if (version !== undefined && image !== undefined) publish({ version, image, notes });
  return {
    env: {
      ...services.env(),
      TESSARO_TEST_UPDATE_PUBLIC_KEY: signer.publicKeyBase64,
      TESSARO_TEST_CODESIGN: at("codesign"),
      TESSARO_TEST_SPCTL: at("spctl"),
    },
    publish,
    corruptNextDownloads: (/** @type {number} */ count) => {
      corrupt += count;
    },
    /** Answers `method` `path` on `host` with `handler`, as the fake services do. */
    route: (method, host, path, handler) => services.route(method, host, path, handler),
    /** The requests the update host received for `path`, oldest first. */
    requestsTo: (/** @type {string} */ path) => services.requestsTo(HOSTS.update, path),
    signingCalls: () => {
      try {
        return readFileSync(at("signing-calls.log"), "utf8").trim().split("\n");
      } catch {
        return [];
      }
    },
    close: () => services.close(),
  };
}
