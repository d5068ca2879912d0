// Allowed anywhere: pure logic.
import { modeOf } from "../../model/helpers";

export const planted = modeOf;
