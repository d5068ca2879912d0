// Planted in pure logic: the application store.
import { appStore } from "../store";

export const planted = appStore;
