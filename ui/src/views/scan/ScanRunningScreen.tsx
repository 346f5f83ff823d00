// The screen of a running scan: the orb with the figure, the pipeline and live paths.
import { formatBytes, formatCount, formatPercent } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { ViewHeader } from '@/components/ViewHeader';
import { recentPathOpacity, SCAN_PIPELINE } from './scanProgress';

export function ScanRunningScreen({
  cancelling,
  error,
  scanId,
  elapsed,
  shown,
  phase,
  filesScanned,
  bytesFound,
  recentPaths,
  onCancel,
}: {
  cancelling: boolean;
  error: string | null;
  scanId: string | null;
  elapsed: number;
  shown: number;
  phase: number;
  filesScanned: number;
  bytesFound: number;
  recentPaths: string[];
  onCancel(): void;
}) {
  const { t } = useI18n();
  const phaseId = SCAN_PIPELINE[phase];
  const percent = formatPercent(shown);
  const subtitle = error
    ? t('scanning.error', { error })
    : `${t(`scanning.phase.${phaseId}.label`)} · ${scanId ? t(`scanning.phase.${phaseId}.detail`) : t('scanning.starting')}`;

  return (
    <div className="scroll h-full" data-testid="view-scanning" data-status={cancelling ? 'cancelling' : 'scanning'}>
      <div className="mx-auto flex max-w-[1120px] flex-col gap-5 px-7 pt-7 pb-10">
        <ViewHeader
          title={cancelling ? t('scanning.status.cancelling') : t('scanning.status.scanning')}
          subtitle={subtitle}
          subtitleClassName={error ? 'text-danger' : 'text-ink-2'}
          subtitleTestId="scan-subtitle"
          topAligned
        >
          <div className="flex items-center gap-2">
            <span className="chip num" data-testid="scan-elapsed">
              <Icon name="clock" size={12} />
              {t('scanning.runningFor', { seconds: elapsed })}
            </span>
            {scanId && (
              <span className="chip mono" data-testid="scan-id">
                {scanId.slice(0, 8)}
              </span>
            )}
            <Button variant="outline" size="sm" disabled={cancelling || !scanId} onClick={onCancel} data-testid="scan-cancel">
              {cancelling && <Icon name="refresh" size={12} className="animate-spin" />}
              {cancelling ? t('scanning.cancelling') : t('scanning.cancel')}
            </Button>
          </div>
        </ViewHeader>

        <div className="grid grid-cols-1 gap-5 min-[1040px]:grid-cols-[minmax(0,0.9fr)_minmax(0,1.1fr)]">
          <section className="card flex flex-col items-center justify-center px-6 py-7">
            <div className="relative flex h-[156px] w-[156px] items-center justify-center">
              <span className="absolute inset-0 rounded-full border-2 border-brand" style={{ animation: 'pulse-ring 2.4s ease-out infinite' }} />
              <span className="absolute inset-0 rounded-full border-2 border-brand" style={{ animation: 'pulse-ring 2.4s ease-out 0.6s infinite' }} />
              <span
                className="absolute inset-[14px] rounded-full"
                style={{ background: 'radial-gradient(circle at 35% 30%, color-mix(in srgb, var(--brand) 30%, transparent), color-mix(in srgb, var(--brand) 10%, transparent))' }}
              />
              <OrbitDot startDeg={40} />
              <OrbitDot startDeg={200} />
              <span className="relative">
                <BrandLogo size={62} animated />
              </span>
            </div>
            <div className="num mt-5 text-display-xl leading-none font-[760] tracking-[-0.03em]" data-testid="scan-percent">
              {percent}
            </div>
            <div className="num mt-1.5 text-body text-ink-2" data-testid="scan-bytes">
              {formatBytes(bytesFound)}
            </div>
            <div className="progress mt-4 !h-2 w-full">
              <div className="progress-fill" style={{ width: `${shown * 100}%`, background: 'linear-gradient(90deg, var(--brand), var(--brand-deep))' }} />
            </div>
            <div className="mt-4 grid w-full grid-cols-2 gap-3">
              <Tile label={t('scanning.filesScanned')} value={formatCount(filesScanned)} testId="scan-files" />
              <Tile label={t('scanning.candidates')} value={formatBytes(bytesFound)} testId="scan-candidates" />
            </div>
          </section>

          <section className="card flex min-w-0 flex-col px-5 py-5">
            <div className="flex items-center gap-2">
              <div className="min-w-0 flex-1">
                <h2 className="m-0 text-subhead font-semibold">{t('scanning.pipeline')}</h2>
                <div className="text-small text-ink-2">{t('scanning.currentPhase', { phase: t(`scanning.phase.${phaseId}.label`) })}</div>
              </div>
              <span className="chip num">{percent}</span>
            </div>
            <ol className="m-0 mt-3 flex list-none flex-col gap-0.5 p-0" data-testid="scan-pipeline">
              {SCAN_PIPELINE.map((id, index) => (
                <PipelineRow key={id} id={id} state={index < phase ? 'done' : index === phase ? 'current' : 'later'} />
              ))}
            </ol>
            <div className="mt-4 text-small font-semibold text-ink-2">{t('scanning.livePath')}</div>
            <div
              className="mono relative mt-1.5 h-[112px] overflow-hidden rounded-[10px] bg-[#0e1411] px-3 py-2 text-tiny leading-[12px] text-[#d8efe7]"
              data-testid="scan-live-paths"
            >
              <span
                aria-hidden
                className="pointer-events-none absolute inset-x-0 top-0 h-1/2"
                style={{ background: 'linear-gradient(180deg, transparent, rgb(36 214 176 / 10%), transparent)', animation: 'scan-line 2s linear infinite' }}
              />
              {recentPaths.length === 0 ? (
                <div className="text-[#d8efe7]/55">{t('scanning.waitingPath')}</div>
              ) : (
                recentPaths.map((path, index) => (
                  <div key={`${index}-${path}`} className="truncate" style={{ opacity: recentPathOpacity(index, recentPaths.length) }} data-path>
                    <span className="mr-2 text-[#24d6b0]">scan</span>
                    {path}
                  </div>
                ))
              )}
            </div>
          </section>
        </div>
      </div>
    </div>
  );
}

function OrbitDot({ startDeg }: { startDeg: number }) {
  return (
    <span className="absolute inset-0" style={{ transform: `rotate(${startDeg}deg)` }}>
      <span className="absolute inset-0" style={{ animation: 'orbit 4s linear infinite' }}>
        <span className="absolute top-[6px] left-1/2 h-2 w-2 -translate-x-1/2 rounded-full bg-brand shadow-[0_0_10px_var(--brand)]" />
      </span>
    </span>
  );
}

function Tile({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="card-soft px-3.5 py-2.5">
      <div className="text-footnote text-ink-3">{label}</div>
      <div className="num mt-0.5 text-title font-semibold" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}

function PipelineRow({ id, state }: { id: string; state: 'done' | 'current' | 'later' }) {
  const { t } = useI18n();
  return (
    <li className="flex items-center gap-3 rounded-[8px] px-2 py-1.5" data-phase={id} data-state={state}>
      <span
        className={cn(
          'flex h-[14px] w-[14px] flex-none items-center justify-center rounded-full',
          state === 'done' && 'bg-brand',
          state === 'current' && 'border-2 border-brand',
          state === 'later' && 'bg-track',
        )}
        style={state === 'current' ? { animation: 'ai-dot-pulse 1.6s ease-out infinite' } : undefined}
      >
        {state === 'done' && <Icon name="check" size={9} color="#fff" />}
      </span>
      <span className={cn('min-w-0 flex-1 truncate text-body', state === 'current' ? 'font-semibold text-ink' : state === 'done' ? 'text-ink-2' : 'text-ink-3')}>
        {t(`scanning.phase.${id}.label`)}
      </span>
      <span className="hidden truncate text-right text-footnote text-ink-3 min-[1180px]:block">{t(`scanning.phase.${id}.detail`)}</span>
    </li>
  );
}
