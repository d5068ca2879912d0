// A turn of the page's event loop between two slices of long work, so input, drawing and timers
// run. A message to oneself rather than a zero timer: nested timers are held back to 4 ms each.

export function nextTurn(): Promise<void> {
  if (typeof MessageChannel !== "function") {
    return new Promise((resolve) => setTimeout(resolve, 0));
  }
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
