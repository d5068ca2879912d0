import { Card } from "../../components";

/** Stands in for a view that is not built yet, so navigation can reach it. */
export function Placeholder({ title, viewId }: { title: string; viewId: string }) {
  return (
    <div className="view">
      <h1>{title}</h1>
      <Card>
        <p className="text-secondary">
          The <span className="mono">{viewId}</span> view is not available in this build yet.
        </p>
      </Card>
    </div>
  );
}
