// The service keys in the system's key store, through the core.

import { invoke } from "../../bridge";
import type { ApiKeyStatus } from "../../model/types";
import type { Provider } from "../../model/providers";
import { appStore } from "../../store";

/** Which keys the key store holds. */
export function readKeyStatus(): Promise<ApiKeyStatus> {
  return invoke("get_api_key_status");
}

/** Reads which keys are stored and puts the answer into the store. */
export async function refreshKeyStatus(store = appStore): Promise<ApiKeyStatus> {
  const status = await readKeyStatus();
  store.getState().setApiKeyStatus(status);
  return status;
}

/** Asks the provider whether `key` is accepted; rejects with the core's message. */
export async function testKey(provider: Provider, key: string): Promise<void> {
  await invoke("test_api_key", { provider, key });
}

/** Stores `value` as the provider's key, exactly as typed. */
export async function saveKey(provider: Provider, value: string): Promise<void> {
  await invoke("save_api_key", { provider, value });
}
