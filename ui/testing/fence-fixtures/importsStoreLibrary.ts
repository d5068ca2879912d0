// Planted in pure logic: the store library.
import { createStore } from "zustand/vanilla";

export const planted = createStore;
