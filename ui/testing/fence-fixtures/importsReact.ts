// Planted: React in pure logic or in an effect.
import { useState } from "react";

export const planted = useState;
