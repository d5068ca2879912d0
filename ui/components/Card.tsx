import type { HTMLAttributes, ReactNode } from "react";

export interface CardProps extends Omit<HTMLAttributes<HTMLElement>, "title"> {
  title?: ReactNode;
}

export function Card({ title, children, className, ...rest }: CardProps) {
  return (
    <section className={className ? `card ${className}` : "card"} {...rest}>
      {title !== undefined && <h2 className="card-title">{title}</h2>}
      {children}
    </section>
  );
}
