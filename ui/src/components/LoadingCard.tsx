import { useEffect, useState } from 'react';
import { formatPercent } from '@/i18n/format';
import { Icon } from './Icon';
import { LOADING_START, LOADING_TICK_MS, loadingStep, nextLoadingProgress } from './loadingProgress';

export function LoadingCard({
  title,
  detail,
  steps,
  icon = 'scan',
}: {
  title: string;
  detail: string;
  steps: string[];
  icon?: string;
}) {
  const [progress, setProgress] = useState(LOADING_START);
  useEffect(() => {
    const timer = window.setInterval(() => setProgress(nextLoadingProgress), LOADING_TICK_MS);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <div className="card relative min-h-[260px] overflow-hidden p-6">
      <div
        className="scan-band pointer-events-none absolute inset-x-0 top-0 h-1/2"
        style={{ background: 'linear-gradient(180deg, transparent, var(--wash-brand), transparent)' }}
      />
      <div className="relative flex items-start gap-4">
        <div className="flex h-[46px] w-[46px] flex-none items-center justify-center rounded-[12px] bg-[var(--wash-brand)] text-brand-deep">
          <Icon name={icon} size={22} />
        </div>
        <div className="min-w-0 flex-1">
          <div className="text-headline font-semibold">{title}</div>
          <div className="mt-0.5 text-body text-ink-2">{detail}</div>
        </div>
      </div>
      <div className="relative mt-6 flex items-center justify-between text-small">
        <span className="text-ink-2">{loadingStep(steps, progress)}</span>
        <span className="num font-semibold text-brand-deep">{formatPercent(progress)}</span>
      </div>
      <div className="progress relative mt-2">
        <div className="progress-fill" style={{ width: `${progress * 100}%` }} />
      </div>
      <div className="relative mt-6 flex flex-col gap-2.5">
        {[86, 73, 60].map((width) => (
          <div key={width} className="shimmer h-2.5 rounded-full" style={{ width: `${width}%` }} />
        ))}
      </div>
    </div>
  );
}
