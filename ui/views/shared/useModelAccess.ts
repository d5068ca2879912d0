// The model lists' view of the store for a view: one object while nothing it is made of changes.

import { useMemo } from "react";
import type { ModelAccess } from "../../ai/models";
import { isKeptOnThisMachine } from "../../model/localOnly";
import { localModelName, selectCurrentProject, useAppStore } from "../../store";

export function useModelAccess(): ModelAccess {
  const keys = useAppStore((s) => s.apiKeyStatus);
  const localModel = useAppStore((s) => localModelName(s.localServices));
  const localOnly = useAppStore((s) => isKeptOnThisMachine(selectCurrentProject(s)));
  return useMemo(() => ({ ...keys, localModel, localOnly }), [keys, localModel, localOnly]);
}
