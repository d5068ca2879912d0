// The one channel to the core: a script message handler whose reply is a Promise.

export interface Transport {
  /** Sends one encoded `{cmd, args}` envelope; resolves with the command's JSON value. */
  post(envelope: string): Promise<unknown>;
}

interface MessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface WebkitWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

export const NO_CORE_MESSAGE =
  "The Tessaro core is not reachable: this page is not running inside the Tessaro application.";

export const webkitTransport: Transport = {
  post(envelope) {
    const handler = (globalThis as WebkitWindow).webkit?.messageHandlers?.tessaro;
    if (!handler || typeof handler.postMessage !== "function") {
      return Promise.reject(new Error(NO_CORE_MESSAGE));
    }
    return handler.postMessage(envelope);
  },
};
