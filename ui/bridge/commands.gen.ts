// Generated from the core's command table by `tessaro --print-bridge-declaration`.
// Do not edit: the build regenerates it and CI fails when it is stale.

export interface FilterSpec {
  name: string;
  extensions: string[];
}

export interface PickOpts {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: FilterSpec[];
  defaultPath?: string;
  readOnly?: boolean;
}

export interface Commands {
  read_text_file: {
    args: {
      path: string;
    };
    result: string;
    kind: "sync";
  };
  project_summary: {
    args: {
      path: string;
    };
    result: { id: string | null; name: string | null; projectMode: string | null; createdAt: string | null; updatedAt: string | null; description: string | null; transcripts: number | null; narratives: number | null; localOnly?: unknown } | null;
    kind: "async";
  };
  write_text_file: {
    args: {
      path: string;
      contents: string;
    };
    result: null;
    kind: "sync";
  };
  write_binary_file_base64: {
    args: {
      path: string;
      dataBase64: string;
    };
    result: null;
    kind: "sync";
  };
  copy_project_file: {
    args: {
      from: string;
      to: string;
      stamp: string;
    };
    result: null;
    kind: "sync";
  };
  list_directory: {
    args: {
      path: string;
    };
    result: string[];
    kind: "sync";
  };
  check_file_exists: {
    args: {
      path: string;
    };
    result: boolean;
    kind: "sync";
  };
  volume_connected: {
    args: {
      path: string;
    };
    result: boolean;
    kind: "sync";
  };
  file_stamp: {
    args: {
      path: string;
    };
    result: string;
    kind: "sync";
  };
  last_write_stamp: {
    args: {
      path: string;
    };
    result: string | null;
    kind: "sync";
  };
  delete_file: {
    args: {
      path: string;
    };
    result: null;
    kind: "sync";
  };
  pick_open: {
    args: {
      opts?: PickOpts | null;
    };
    result: string | string[] | null;
    kind: "async";
  };
  pick_save: {
    args: {
      opts?: PickOpts | null;
    };
    result: string | null;
    kind: "async";
  };
  registry_list: {
    args: { [key: string]: never };
    result: string[];
    kind: "sync";
  };
  registry_add: {
    args: {
      path: string;
    };
    result: null;
    kind: "sync";
  };
  registry_remove: {
    args: {
      path: string;
    };
    result: null;
    kind: "sync";
  };
  take_outside_opens: {
    args: { [key: string]: never };
    result: { path: string; error: string | null }[];
    kind: "sync";
  };
  list_reachable_paths: {
    args: { [key: string]: never };
    result: { path: string; kind: "folder" | "folder-top-level" | "file" | "file-read-only" }[];
    kind: "sync";
  };
  revoke_reachable_path: {
    args: {
      path: string;
    };
    result: null;
    kind: "sync";
  };
  save_api_key: {
    args: {
      provider: string;
      value: string;
    };
    result: null;
    kind: "sync";
  };
  get_api_key_status: {
    args: { [key: string]: never };
    result: { anthropic: boolean; google: boolean; openai: boolean; assemblyai: boolean };
    kind: "sync";
  };
  test_api_key: {
    args: {
      provider: string;
      key: string;
    };
    result: null;
    kind: "async";
  };
  ai_generate: {
    args: {
      provider: string;
      modelId: string;
      system: string;
      userMessage: string;
      maxTokens: number;
    };
    result: string;
    kind: "async";
  };
  get_local_services: {
    args: { [key: string]: never };
    result: { modelUrl: string; modelName: string; speechUrl: string; speechModel: string };
    kind: "sync";
  };
  save_local_services: {
    args: {
      modelUrl: string;
      modelName: string;
      speechUrl: string;
      speechModel: string;
    };
    result: { modelUrl: string; modelName: string; speechUrl: string; speechModel: string };
    kind: "sync";
  };
  test_local_model: {
    args: {
      modelUrl: string;
      modelName: string;
    };
    result: string;
    kind: "async";
  };
  extract_and_upload: {
    args: {
      filePath: string;
    };
    result: string;
    kind: "async";
  };
  assemblyai_start_transcription: {
    args: {
      uploadUrl: string;
    };
    result: string;
    kind: "async";
  };
  assemblyai_poll_transcription: {
    args: {
      transcriptId: string;
    };
    result: Record<string, unknown>;
    kind: "async";
  };
  probe_media: {
    args: {
      path: string;
    };
    result: { durationSeconds: number | null; hasVideo: boolean; frameRate: number | null; startTimecode: { text: string; rate: number; dropFrame: boolean } | null; timeReferenceSeconds: number | null; audioChannels: number | null; audioSampleRate: number | null };
    kind: "async";
  };
  transcribe_on_this_machine: {
    args: {
      filePath: string;
    };
    result: Record<string, unknown>;
    kind: "async";
  };
  test_local_speech: {
    args: {
      speechUrl: string;
      speechModel: string;
    };
    result: string;
    kind: "async";
  };
  cancel_transcription_on_this_machine: {
    args: { [key: string]: never };
    result: null;
    kind: "sync";
  };
  fetch_update_manifest: {
    args: { [key: string]: never };
    result: { version: string; sha256: string; url: string; pub_date?: string; notes?: string } | null;
    kind: "async";
  };
  download_verified_dmg: {
    args: {
      url: string;
      expectedSha256: string;
      expectedVersion: string;
    };
    result: string;
    kind: "async";
  };
  open_downloaded_update: {
    args: { [key: string]: never };
    result: null;
    kind: "async";
  };
  get_update_handoff: {
    args: { [key: string]: never };
    result: { available: boolean; howToUpdate?: string };
    kind: "async";
  };
  write_log: {
    args: {
      line: string;
    };
    result: null;
    kind: "sync";
  };
  open_log_folder: {
    args: { [key: string]: never };
    result: null;
    kind: "async";
  };
  read_diagnostics: {
    args: { [key: string]: never };
    result: { version: string; platform: string; logFolder: string; lines: string[] };
    kind: "async";
  };
  preview_ahead: {
    args: {
      path: string;
      start: number;
      end: number;
      first: boolean;
    };
    result: null;
    kind: "async";
  };
}

export type CommandName = keyof Commands;
