// The servers on this machine, kept by the core in its state folder.

import { invoke } from "../../bridge";
import type { LocalServices } from "../../model/types";
import { appStore } from "../../store";

/** Reads the stored servers and puts them into the store. */
export async function refreshLocalServices(store = appStore): Promise<LocalServices> {
  const services = await invoke("get_local_services");
  store.getState().setLocalServices(services);
  return services;
}

/** Stores the servers; the core refuses an address off this machine before anything is kept. */
export async function saveLocalServices(
  services: LocalServices,
  store = appStore,
): Promise<LocalServices> {
  const saved = await invoke("save_local_services", { ...services });
  store.getState().setLocalServices(saved);
  return saved;
}

/** A one-token request to the model server; resolves with the answer's status line. */
export function testLocalModel(modelUrl: string, modelName: string): Promise<string> {
  return invoke("test_local_model", { modelUrl, modelName });
}

/** Half a second of silence sent to the speech server; resolves with the answer's status line. */
export function testLocalSpeech(speechUrl: string, speechModel: string): Promise<string> {
  return invoke("test_local_speech", { speechUrl, speechModel });
}
