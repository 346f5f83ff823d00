import { useId } from 'react';

/** The product mark: a brand-green disc with two white waves and two dots. */
export function BrandLogo({ size = 22, animated = false }: { size?: number; animated?: boolean }) {
  const gradientId = `brand-${useId().replace(/:/g, '')}`;
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden
      className={animated ? 'brand-logo-animated' : undefined}
      style={{ flex: 'none', display: 'block' }}
    >
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" stopColor="var(--brand)" />
          <stop offset="100%" stopColor="var(--brand-deep)" />
        </linearGradient>
      </defs>
      <circle cx="12" cy="12" r="10" fill={`url(#${gradientId})`} />
      <path d="M6.5 10.4c1.8-1.6 3.7-1.6 5.5 0s3.7 1.6 5.5 0" fill="none" stroke="#fff" strokeWidth="1.4" strokeLinecap="round" />
      <path d="M6.5 14.2c1.8-1.6 3.7-1.6 5.5 0s3.7 1.6 5.5 0" fill="none" stroke="#fff" strokeWidth="1.4" strokeLinecap="round" />
      <circle cx="9" cy="17.3" r="0.9" fill="#fff" />
      <circle cx="15" cy="6.9" r="0.9" fill="#fff" />
    </svg>
  );
}
