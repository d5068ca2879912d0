// Allowed in a view: the types of the core's commands.
import type { ArgsOf } from "../../bridge";

export type Planted = ArgsOf<"read_text_file">;
