import { safeHexColor } from '@/lib/safeValues';
import type { DiskUsage } from '@/lib/types';
import { formatBytes, splitSize } from '@/i18n/format';

const SIZE = 180;
const STROKE = 22;
const RADIUS = (SIZE - STROKE) / 2;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

/** Arc lengths and offsets of the breakdown, clockwise from twelve o'clock. */
export function ringArcs(disk: DiskUsage): { id: string; color: string; length: number; offset: number }[] {
  let start = 0;
  return disk.breakdown.map((segment) => {
    const length = disk.total > 0 ? (segment.size / disk.total) * CIRCUMFERENCE : 0;
    const arc = { id: segment.id, color: safeHexColor(segment.color, '#9aa5a0'), length, offset: start };
    start += length;
    return arc;
  });
}

export function DiskRing({ disk, freeLabel }: { disk: DiskUsage; freeLabel: string }) {
  const free = splitSize(formatBytes(disk.free));
  return (
    <div className="relative flex-none" style={{ width: SIZE, height: SIZE }} data-testid="disk-ring">
      <svg width={SIZE} height={SIZE} viewBox={`0 0 ${SIZE} ${SIZE}`} style={{ transform: 'rotate(-90deg)' }} aria-hidden>
        <circle cx={SIZE / 2} cy={SIZE / 2} r={RADIUS} fill="none" stroke="var(--progress-track)" strokeWidth={STROKE} />
        {ringArcs(disk).map((arc) =>
          arc.length > 0 ? (
            <circle
              key={arc.id}
              cx={SIZE / 2}
              cy={SIZE / 2}
              r={RADIUS}
              fill="none"
              stroke={arc.color}
              strokeWidth={STROKE}
              strokeLinecap="butt"
              strokeDasharray={`${arc.length} ${CIRCUMFERENCE - arc.length}`}
              strokeDashoffset={-arc.offset}
            />
          ) : null,
        )}
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center">
        <div className="num flex items-baseline gap-1 font-semibold" data-testid="disk-free">
          <span className="text-display-lg leading-none tracking-[-0.03em]">{free.value}</span>
          <span className="text-title-sm text-ink-2">{free.unit}</span>
        </div>
        <div className="mt-1 text-footnote text-ink-3">{freeLabel}</div>
      </div>
    </div>
  );
}
