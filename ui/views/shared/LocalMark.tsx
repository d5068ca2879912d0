// The small mark of a project kept on this machine, on its card and in the header.

import { HardDrive } from "lucide-react";
import "./localMark.css";

export function LocalMark() {
  return (
    <span className="local-mark" title="Keep this project on this machine">
      <HardDrive size={12} aria-hidden="true" />
      On this machine
    </span>
  );
}
