// The application's own version, as the window shell announces it.

export { appVersion } from "../../bridge";
