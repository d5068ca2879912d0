// A failed queue row's text: the message's start, an ellipsis where it was cut, and the whole
// message in a tooltip that opens on hover and on keyboard focus alike.

export function FailedStatus({
  id,
  text,
  cut,
  message,
}: {
  id: string;
  text: string;
  cut: boolean;
  message: string | undefined;
}) {
  if (!cut || !message) return <span className="queue-status">{text}</span>;
  return (
    <span className="queue-status queue-failure" tabIndex={0} aria-describedby={id}>
      <span className="queue-failure-text">{text}</span>
      <span aria-hidden="true">…</span>
      <span id={id} role="tooltip" className="queue-failure-tip">
        {message}
      </span>
    </span>
  );
}
