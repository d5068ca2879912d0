// The self-update through the page: a manifest signed with a throw-away key on a fake update
// host, the disk image downloaded with progress events, checked by stand-in codesign/spctl and
// handed to the system opener.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { APP, invoke, makeSandbox, openedUris, startApp, waitFor } from "./harness.mjs";
import { MANIFEST_PATH, startUpdateServer } from "./updateServer.mjs";

const SIGN_MANIFEST =
  process.env.TESSARO_SIGN_MANIFEST ??
  join(dirname(APP), "tools", "sign-manifest", "sign-manifest");
const TEAM = "CORVALE000";
const INTEGRITY = "Integrity check failed: downloaded file hash did not match manifest";

// Stand-ins for Apple's tools, in place of the update host's lenient ones: they accept only the
// exact arguments of a real check and log each call. The requirement texts are written out
// here, not taken from the app.
function writeStandIns(folder, version) {
  mkdirSync(folder, { recursive: true });
  const log = join(folder, "calls.log");
  const script = (name, body) => {
    writeFileSync(join(folder, name), `#!/bin/sh\nLOG='${log}'\n${body}`);
    chmodSync(join(folder, name), 0o755);
  };
  script(
    "codesign",
    `[ "$#" -eq 6 ] && [ "$1" = --verify ] && [ "$2" = --strict ] && [ "$3" = -R ] && [ "$5" = -- ] && [ -f "$6" ] ||
  { echo "stand-in codesign: unexpected arguments" >&2; exit 64; }
case "$4" in
  '=anchor apple generic and certificate leaf[subject.OU] = "${TEAM}"') echo "codesign publisher $6" >> "$LOG" ;;
  '=identifier "Tessaro_${version}_aarch64"') echo "codesign version $6" >> "$LOG" ;;
  *) echo "stand-in codesign: unknown requirement $4" >&2; exit 65 ;;
esac
`,
  );
  script(
    "spctl",
    `[ "$#" -eq 7 ] && [ "$1" = -a ] && [ "$2" = -t ] && [ "$3" = open ] && [ "$4" = --context ] &&
  [ "$5" = context:primary-signature ] && [ "$6" = -- ] && [ -f "$7" ] ||
  { echo "stand-in spctl: unexpected arguments" >&2; exit 64; }
echo "spctl $7" >> "$LOG"
`,
  );
  return {
    calls: () => (existsSync(log) ? readFileSync(log, "utf8").trim().split("\n") : []),
  };
}

describe("update from a signed manifest on the update host", () => {
  let sandbox;
  let server;
  let app;
  let standIns;
  let manifest;
  let imagePath;
  let version;
  const image = randomBytes(3 * 1024 * 1024 + 17);
  const digest = createHash("sha256").update(image).digest("hex");

  before(async () => {
    sandbox = makeSandbox();
    mkdirSync(join(sandbox.home, "Downloads"));
    // Signed by the publisher's own tool, with a key it made.
    server = await startUpdateServer(join(sandbox.root, "update-host"), {
      publisherTool: SIGN_MANIFEST,
    });
    assert.match(server.env.TESSARO_TEST_UPDATE_PUBLIC_KEY, /^[A-Za-z0-9+/]{43}=$/);

    // The running version is known only once the app runs; the page's own start-up check meets
    // a missing manifest until the update is published.
    // A D-Bus session of its own, so nothing the app starts on a bus outlives the test.
    app = await startApp(sandbox, server.env, { wrapper: ["dbus-run-session", "--"] });
    const running = (await app.driver.executeScript("return window.__TESSARO_VERSION__"))
      .split(".")
      .map(Number);
    version = `${running[0]}.${running[1]}.${running[2] + 1}`;
    standIns = writeStandIns(dirname(server.env.TESSARO_TEST_CODESIGN), version);

    const published = server.publish({ version, image, notes: "Faster exports." });
    imagePath = published.imagePath;
    manifest = { version, sha256: digest, url: published.url, notes: "Faster exports." };
  });

  after(async () => {
    await app?.stop();
    await server?.close();
    sandbox?.cleanup();
  });

  it("fetches the signed manifest of a newer version", async () => {
    assert.deepEqual(await invoke(app.driver, "fetch_update_manifest"), {
      ok: true,
      value: manifest,
    });
    const [request] = server.requestsTo(MANIFEST_PATH).slice(-1);
    assert.equal(request.headers["cache-control"], "no-cache");
  });

  it("downloads the image with progress events, checks it and hands it to the system", async () => {
    await app.driver.executeScript(`
      window.__recordedEvents = [];
      const inner = window.__tessaro_event__;
      window.__tessaro_event__ = (name, payload) => {
        window.__recordedEvents.push({ name, payload });
        return inner && inner(name, payload);
      };`);
    const downloaded = await invoke(app.driver, "download_verified_dmg", {
      url: manifest.url,
      expectedSha256: digest.toUpperCase(),
      expectedVersion: version,
    });
    const final = join(sandbox.home, "Downloads", `Tessaro_${version}.dmg`);
    assert.deepEqual(downloaded, { ok: true, value: final });
    assert.ok(readFileSync(final).equals(image));

    const events = await waitFor(
      async () => {
        const recorded = await app.driver.executeScript("return window.__recordedEvents");
        return recorded.at(-1)?.payload.downloaded === image.length && recorded;
      },
      { what: "the last progress event" },
    );
    assert.ok(events.length > 1, "the download reported progress only once");
    for (const [i, { name, payload }] of events.entries()) {
      assert.equal(name, "update://progress");
      assert.equal(payload.total, image.length);
      if (i > 0)
        assert.ok(payload.downloaded > events[i - 1].payload.downloaded, "progress went backwards");
    }

    // Each tool saw the part file in the staging folder, before it was moved.
    const staged = join(sandbox.appData, "updates", "downloading-");
    assert.deepEqual(
      standIns
        .calls()
        .map((line) => line.replace(staged, "<staged>").replace(/\d+\.part$/, "<pid>.part")),
      [
        "codesign publisher <staged><pid>.part",
        "spctl <staged><pid>.part",
        "codesign version <staged><pid>.part",
      ],
    );

    assert.deepEqual(await invoke(app.driver, "open_downloaded_update"), { ok: true, value: null });
    assert.deepEqual(openedUris(sandbox), [`file://${final}`]);
    assert.deepEqual(await invoke(app.driver, "open_downloaded_update"), {
      ok: false,
      message: "No verified download is waiting to be opened",
    });
  });

  it("downloads only what the checked manifest names", async () => {
    const last = digest.at(-1);
    const offByOne = digest.slice(0, -1) + ((parseInt(last, 16) + 1) % 16).toString(16);
    const imageRequests = () => server.requestsTo(imagePath).length;
    const requestsBefore = imageRequests();
    for (const args of [
      { url: manifest.url, expectedSha256: offByOne, expectedVersion: version },
      {
        url: manifest.url.replace(/[^/]+$/, "Other.dmg"),
        expectedSha256: digest,
        expectedVersion: version,
      },
    ]) {
      assert.deepEqual(await invoke(app.driver, "download_verified_dmg", args), {
        ok: false,
        message:
          "Refusing to download: this is not the update Tessaro checked. Check for updates again, then install from there.",
      });
    }
    assert.equal(imageRequests(), requestsBefore, "an unchecked address or digest was downloaded");
  });

  it("refuses an image that differs from its manifest and keeps nothing of it", async () => {
    server.corruptNextDownloads(1);
    const callsBefore = standIns.calls().length;
    const refused = await invoke(app.driver, "download_verified_dmg", {
      url: manifest.url,
      expectedSha256: digest,
      expectedVersion: version,
    });
    assert.deepEqual(refused, { ok: false, message: INTEGRITY });
    assert.deepEqual(readdirSync(join(sandbox.appData, "updates")), []);
    assert.deepEqual(readdirSync(join(sandbox.home, "Downloads")), [`Tessaro_${version}.dmg`]);
    assert.equal(
      standIns.calls().length,
      callsBefore,
      "an image that failed its digest was shown to codesign",
    );
  });
});
