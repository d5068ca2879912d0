// Page-script text for the benchmarks that time how long the app's page went without a turn of
// its event loop while it worked.

// Defines `watchTurns()` in the page. Its clock starts at the call; `start()` asks for the first
// turn (after work that is to be counted in the first gap), and each turn, a message task, asks
// for the next. `stop()` ends the watch and answers the longest gap between two turns that ran;
// `end()` counts the gap still open as well and lets the channel go.
export const WATCH_TURNS = `
  const watchTurns = () => {
    const channel = new MessageChannel();
    let last = performance.now();
    let longest = 0;
    let on = true;
    channel.port1.onmessage = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (on) channel.port2.postMessage(0);
    };
    return {
      start() { channel.port2.postMessage(0); },
      stop() { on = false; return longest; },
      end() {
        on = false;
        longest = Math.max(longest, performance.now() - last);
        channel.port1.close();
        return longest;
      },
    };
  };`;
