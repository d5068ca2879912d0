// Planted in pure logic or a view: a direct call of the core.
import { invoke } from "../../bridge";

export const planted = invoke;
