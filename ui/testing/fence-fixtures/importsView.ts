// Planted in an effect: a view.
import { HomeView } from "../../views/home/HomeView";

export const planted = HomeView;
