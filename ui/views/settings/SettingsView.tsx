// Settings: service keys, backups of the open project, what the app can reach, and the version.

import { Check, KeyRound, Loader2, Save, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button } from "../../components";
import { errorText } from "../../model/errorText";
import { describeKeyTestError, KEY_TEST_FALLBACK } from "../../model/keyTestError";
import { openLogFolder } from "../../settings/effects/log";
import {
  KEY_CARDS,
  SAVE_ORDER,
  currentPlatform,
  emptyFields,
  keyStoreName,
  type Provider,
} from "../../model/providers";
import { refreshKeyStatus, saveKey, testKey } from "../../settings/effects/keys";
import { appVersion } from "../../settings/effects/version";
import { selectCurrentProject, useAppStore } from "../../store";
import { useResettingState } from "../shared/useResettingState";
import { AboutPanel } from "./AboutPanel";
import { BackupsPanel } from "./BackupsPanel";
import { KeepLocalCard } from "./KeepLocalCard";
import { KeyCard, type TestState } from "./KeyCard";
import { LocalModelCard } from "./LocalModelCard";
import { ReachablePathsPanel } from "./ReachablePathsPanel";
import "./settings.css";

const TEST_SUCCESS_MS = 3000;
const TEST_FAILURE_MS = 15000;
const SAVED_MS = 2000;
const KEYCHAIN_CHECK_MS = 3000;

type KeychainCheck = "idle" | "checking" | "found" | "empty";

function idleTests(): Record<Provider, TestState> {
  return { anthropic: "idle", google: "idle", openai: "idle", assemblyai: "idle" };
}

/** The per-card key tests: their states, and the timers that return them to idle. */
function useKeyTests() {
  const [states, setStates] = useState(idleTests);
  const [errorText, setErrorText] = useState("");
  const timers = useRef(new Map<Provider, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);

  const setState = useCallback((provider: Provider, state: TestState, ms?: number) => {
    clearTimeout(timers.current.get(provider));
    timers.current.delete(provider);
    setStates((current) => ({ ...current, [provider]: state }));
    if (ms !== undefined) {
      timers.current.set(
        provider,
        setTimeout(() => {
          timers.current.delete(provider);
          setStates((current) => ({ ...current, [provider]: "idle" }));
        }, ms),
      );
    }
  }, []);

  const run = async (provider: Provider, key: string) => {
    setState(provider, "testing");
    setErrorText("");
    try {
      await testKey(provider, key);
      setState(provider, "success", TEST_SUCCESS_MS);
    } catch (error) {
      setState(provider, "error", TEST_FAILURE_MS);
      setErrorText(describeKeyTestError(error, provider));
    }
  };

  const anyFailed = Object.values(states).includes("error");
  return { states, run, shownError: anyFailed ? errorText : "" };
}

export function SettingsView() {
  const previousView = useAppStore((s) => s.previousView);
  const apiKeyStatus = useAppStore((s) => s.apiKeyStatus);
  const filePath = useAppStore((s) => selectCurrentProject(s)?.filePath);
  const setView = useAppStore((s) => s.setView);
  const [version, setVersion] = useState("");
  const [fields, setFields] = useState(emptyFields);
  const [saving, setSaving] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const [saved, setSaved] = useResettingState(false);
  const [keychain, setKeychain] = useResettingState<KeychainCheck>("idle");
  const tests = useKeyTests();

  useEffect(() => {
    let live = true;
    appVersion().then(
      (v) => live && v !== null && setVersion(v),
      () => undefined,
    );
    refreshKeyStatus().catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const leave = () => setView(previousView ?? "home");

  const saveKeys = async () => {
    setSaving(true);
    setSaveFailure(null);
    const chosen = SAVE_ORDER.filter((provider) => fields[provider].trim() !== "");
    // Every save runs to its end, so the status below shows each key that did get stored.
    const outcomes = await Promise.allSettled(
      chosen.map((provider) => saveKey(provider, fields[provider])),
    );
    const failure = outcomes.find((o): o is PromiseRejectedResult => o.status === "rejected");
    if (failure) {
      await refreshKeyStatus().catch(() => undefined);
      // Deliberately not silent: a save that ends without a word looks like a stored key, and
      // the user only finds out when a later request says no key is set. The message is the key
      // store's own, and the fields keep what was typed so nothing has to be entered again.
      const error: unknown = failure.reason;
      setSaveFailure(errorText(error, "Failed to store key"));
      setSaving(false);
      return;
    }
    await refreshKeyStatus().catch(() => undefined);
    setFields(emptyFields());
    setSaving(false);
    setSaved(true, SAVED_MS);
  };

  const checkKeychain = async () => {
    setKeychain("checking");
    let found: boolean;
    try {
      const status = await refreshKeyStatus();
      found = Object.values(status).some(Boolean);
    } catch {
      found = false;
    }
    setKeychain(found ? "found" : "empty", KEYCHAIN_CHECK_MS);
  };

  return (
    <div className="view settings">
      <div className="settings-heading">
        <h1>Settings</h1>
        <Button variant="ghost" size="icon" aria-label="Close settings" onClick={leave}>
          <X size={20} aria-hidden="true" />
        </Button>
      </div>

      {KEY_CARDS.map((info) => (
        <KeyCard
          key={info.provider}
          info={info}
          value={fields[info.provider]}
          stored={apiKeyStatus[info.provider]}
          testState={tests.states[info.provider]}
          onChange={(value) => setFields((current) => ({ ...current, [info.provider]: value }))}
          onTest={() => {
            const key = fields[info.provider];
            if (key.trim() !== "") void tests.run(info.provider, key);
          }}
        />
      ))}

      {tests.shownError !== "" && (
        <div className="key-error" role="alert">
          {tests.shownError}
          {tests.shownError === KEY_TEST_FALLBACK && (
            <>
              {" "}
              <button
                type="button"
                className="link-button"
                onClick={() => void openLogFolder().catch(() => undefined)}
              >
                Open the log folder
              </button>
            </>
          )}
        </div>
      )}

      <LocalModelCard />
      <KeepLocalCard />

      {filePath !== undefined && <BackupsPanel filePath={filePath} />}
      <ReachablePathsPanel />
      <AboutPanel version={version} />

      <div className="settings-actions">
        <Button onClick={leave}>Back</Button>
        <Button
          variant="primary"
          className={saved ? "btn-success" : undefined}
          disabled={saving}
          icon={
            saved ? (
              <Check size={16} aria-hidden="true" />
            ) : saving ? (
              <Loader2 size={16} className="spinner" aria-hidden="true" />
            ) : (
              <Save size={16} aria-hidden="true" />
            )
          }
          onClick={() => void saveKeys()}
        >
          {saved ? "Saved to Keychain" : "Save API Keys"}
        </Button>
        <Button
          className={keychain === "found" ? "btn-success" : undefined}
          disabled={keychain === "checking"}
          icon={
            keychain === "checking" ? (
              <Loader2 size={16} className="spinner" aria-hidden="true" />
            ) : (
              <KeyRound size={16} aria-hidden="true" />
            )
          }
          onClick={() => void checkKeychain()}
        >
          {KEYCHAIN_LABELS[keychain]}
        </Button>
      </div>
      {saveFailure !== null && (
        <p className="text-error settings-save-failure" role="alert">
          {saveFailure}
        </p>
      )}

      <p className="settings-note text-muted">
        API keys are stored securely in your {keyStoreName(currentPlatform())}. You need at least
        one AI key (Anthropic, Google, or OpenAI) to use AI features.
      </p>
    </div>
  );
}

const KEYCHAIN_LABELS: Record<KeychainCheck, string> = {
  idle: "Check Keychain",
  checking: "Checking...",
  found: "Keys Loaded",
  empty: "No Keys Found",
};
