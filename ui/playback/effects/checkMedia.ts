// Asks the core whether a media file can be played before the player reads it: a media
// element reports only that loading failed, and the editor needs to know why.

import { invoke } from "../../bridge";
import { errorText } from "../../model/errorText";
import { NO_MEDIA_MESSAGE, missingMediaMessage } from "../model/media";

export type CoreCheck = (path: string) => Promise<boolean>;

const checkFile: CoreCheck = (path) => invoke("check_file_exists", { path });

/**
 * Null when the file can be played; otherwise the message to show: the core's own refusal
 * for a file the editor never granted, or that the file is missing.
 */
export async function mediaProblem(
  path: string,
  check: CoreCheck = checkFile,
): Promise<string | null> {
  if (path === "") return NO_MEDIA_MESSAGE;
  try {
    return (await check(path)) ? null : missingMediaMessage(path);
  } catch (error: unknown) {
    return errorText(error, "The media file cannot be reached.");
  }
}
