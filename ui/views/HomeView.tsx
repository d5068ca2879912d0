// Start page. For now it shows what the core reports: the recent projects and the stored keys.

import { useEffect, useState } from "react";
import { invoke } from "../bridge";
import { Button, Card, Chip } from "../components";
import { loadRegisteredProjects } from "../project/files";
import { useAppStore } from "../store";
import type { ApiKeyStatus } from "../model/types";

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function HomeView() {
  const projects = useAppStore((s) => s.projects);
  const apiKeyStatus = useAppStore((s) => s.apiKeyStatus);
  const setProjects = useAppStore((s) => s.setProjects);
  const setApiKeyStatus = useAppStore((s) => s.setApiKeyStatus);
  const setView = useAppStore((s) => s.setView);
  const [registry, setRegistry] = useState<string[] | null>(null);
  const [registryError, setRegistryError] = useState<string | null>(null);
  const [keyError, setKeyError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    invoke("registry_list").then(
      (paths) => live && setRegistry(paths),
      (error: unknown) => live && setRegistryError(errorText(error)),
    );
    loadRegisteredProjects().then((loaded) => live && setProjects(loaded));
    invoke("get_api_key_status").then(
      (status) => live && setApiKeyStatus(status),
      (error: unknown) => live && setKeyError(errorText(error)),
    );
    return () => {
      live = false;
    };
  }, [setProjects, setApiKeyStatus]);

  const providers: (keyof ApiKeyStatus)[] = ["anthropic", "google", "openai", "assemblyai"];

  return (
    <div className="view">
      <h1>Tessaro</h1>
      <p className="text-secondary">AI-powered documentary rough cut tool</p>
      <div className="button-row">
        <Button variant="primary" onClick={() => setView("project-setup")}>
          New Project
        </Button>
        <Button onClick={() => setView("settings")}>Settings</Button>
      </div>
      <Card title="Recent projects (registry)" aria-label="Registered project files">
        {registryError !== null ? (
          <p className="text-error" role="alert">
            {registryError}
          </p>
        ) : registry === null ? (
          <p className="text-muted">Loading...</p>
        ) : registry.length === 0 ? (
          <p className="text-muted">No projects yet. Create one to get started.</p>
        ) : (
          <ul className="path-list" data-testid="registry-list">
            {registry.map((path) => (
              <li key={path} title={path}>
                {path}
              </li>
            ))}
          </ul>
        )}
        {projects.length > 0 && (
          <p className="text-secondary">
            {projects.length} project{projects.length === 1 ? "" : "s"} loaded
          </p>
        )}
      </Card>
      <Card title="Service keys" aria-label="Stored service keys">
        {keyError !== null ? (
          <p className="text-error" role="alert">
            {keyError}
          </p>
        ) : (
          <div className="chip-row" data-testid="key-status">
            {providers.map((provider) => (
              <Chip key={provider} tone={apiKeyStatus[provider] ? "success" : "neutral"}>
                {provider}: {apiKeyStatus[provider] ? "stored" : "not stored"}
              </Chip>
            ))}
          </div>
        )}
      </Card>
    </div>
  );
}
