// Placeholder of the declaration generated from the core's command table; the build replaces
// it with the generated file of the same shape.

export interface Commands {
  read_text_file: { args: { path: string }; result: string };
  write_text_file: { args: { path: string; contents: string }; result: null };
  write_binary_file_base64: { args: { path: string; dataBase64: string }; result: null };
  list_directory: { args: { path: string }; result: string[] };
  check_file_exists: { args: { path: string }; result: boolean };
  delete_file: { args: { path: string }; result: null };
  pick_open: { args: { opts: Record<string, unknown> }; result: null | string | string[] };
  pick_save: { args: { opts: Record<string, unknown> }; result: null | string };
  registry_list: { args: Record<string, never>; result: string[] };
  registry_add: { args: { path: string }; result: null };
  registry_remove: { args: { path: string }; result: null };
  list_reachable_paths: { args: Record<string, never>; result: { path: string; kind: string }[] };
  revoke_reachable_path: { args: { path: string }; result: null };
  save_api_key: { args: { provider: string; value: string }; result: null };
  get_api_key_status: {
    args: Record<string, never>;
    result: { anthropic: boolean; google: boolean; openai: boolean; assemblyai: boolean };
  };
  test_api_key: { args: { provider: string; key: string }; result: null };
  ai_generate: {
    args: {
      provider: string;
      modelId: string;
      system: string;
      userMessage: string;
      maxTokens: number;
    };
    result: string;
  };
  extract_and_upload: { args: { filePath: string }; result: string };
  assemblyai_start_transcription: { args: { uploadUrl: string }; result: string };
  assemblyai_poll_transcription: {
    args: { transcriptId: string };
    result: Record<string, unknown>;
  };
  fetch_update_manifest: {
    args: Record<string, never>;
    result: {
      version: string;
      sha256: string;
      url: string;
      notes?: string;
      pub_date?: string;
    } | null;
  };
  download_verified_dmg: {
    args: { url: string; expectedSha256: string; expectedVersion: string };
    result: string;
  };
  open_downloaded_update: { args: Record<string, never>; result: null };
}

export type CommandName = keyof Commands;
