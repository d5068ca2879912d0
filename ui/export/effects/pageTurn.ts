// A turn of the page's event loop between two slices of long work, so input and drawing run.
// A message task rather than a zero timer: nested timers are held back to 4 ms each.

export function pageTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
