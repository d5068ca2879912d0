import { createContext, useContext } from "react";

/** Opens the update dialog that the shell hosts. */
export const OpenUpdateDialogContext = createContext<() => void>(() => undefined);

export function useOpenUpdateDialog(): () => void {
  return useContext(OpenUpdateDialogContext);
}
