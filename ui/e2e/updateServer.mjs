// A stand-in of the update host for end-to-end runs, on the fake services' loopback server.
import { createHash, generateKeyPairSync, sign } from "node:crypto";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { HOSTS, reply, startServices } from "./services.mjs";

/**
 * A stand-in of the update host on loopback: the fake services with a manifest signed with a
 * throw-away Ed25519 key, the disk image, and stand-ins of Apple's signing tools that accept it.
 * `env` holds what the application needs to talk to it and trust it. The first
 * `corruptDownloads` downloads are served with one byte changed.
 */
export async function startUpdateServer(folder, { version, image, notes, corruptDownloads = 0 }) {
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);
  const services = await startServices(folder);

  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const publicKeyBase64 = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString(
    "base64",
  );
  const imagePath = `/tessaro/releases/Tessaro_${version}.dmg`;
  const url = `https://${HOSTS.update}${imagePath}`;
  const sha256 = createHash("sha256").update(image).digest("hex");
  const signed =
    "Tessaro signed update manifest\n" + JSON.stringify({ version, sha256, url, notes });
  const manifest = {
    signed,
    signature: sign(null, Buffer.from(signed), privateKey).toString("base64"),
    version,
    sha256,
    url,
  };

  for (const tool of ["codesign", "spctl"]) {
    writeFileSync(
      at(tool),
      `#!/bin/sh\nprintf '%s\\n' "$*" >> "${at("signing-calls.log")}"\nexit 0\n`,
    );
    chmodSync(at(tool), 0o755);
  }

  services.route("GET", HOSTS.update, "/tessaro/updates/latest.json", reply(200, manifest));
  services.route("GET", HOSTS.update, imagePath, (_, res) => {
    // In pieces, so the application reports progress between them.
    res.writeHead(200, {
      "content-type": "application/octet-stream",
      "content-length": image.length,
    });
    let body = image;
    if (corruptDownloads > 0) {
      corruptDownloads -= 1;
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
  return {
    env: {
      ...services.env(),
      TESSARO_TEST_UPDATE_PUBLIC_KEY: publicKeyBase64,
      TESSARO_TEST_CODESIGN: at("codesign"),
      TESSARO_TEST_SPCTL: at("spctl"),
    },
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
