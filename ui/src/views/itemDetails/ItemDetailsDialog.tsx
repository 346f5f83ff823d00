// The details of one item (a scan item or a one-click plan item) with the AI review.
import type { ReactNode } from 'react';
import type { AiItemAnalysisResult, CleanItemMeta } from '@/lib/types';
import { formatBytes, formatCount, formatFileTimestamp } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { fileTypeKey, recommendationLabelKey } from '@/i18n/labels';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import { FeedbackBar } from './FeedbackBar';
import { isConfidentClean, type FeedbackState, type Rating, type VerdictState } from './verdicts';


export interface ItemDetailsSubject {
  label: string;
  name: string | null | undefined;
  path: string;
  size: number;
  meta: CleanItemMeta | null | undefined;
}

export function ItemDetailsDialog({
  subject,
  verdict,
  canReview,
  onReview,
  ratings,
  feedback,
  onRate,
  onClose,
}: {
  subject: ItemDetailsSubject | null;
  verdict: VerdictState | undefined;
  canReview: boolean;
  onReview(): void;
  ratings: readonly Rating[];
  feedback: FeedbackState | undefined;
  onRate(rating: Rating): void;
  onClose(): void;
}) {
  const { t } = useI18n();
  return (
    <Dialog open={subject !== null} onOpenChange={(open) => !open && onClose()}>
      {subject && (
        <DialogContent className="max-w-[520px]" data-testid="item-dialog" closeLabel="Close">
          <DialogHeader>
            <DialogTitle>{t('results.meta.title')}</DialogTitle>
            <DialogDescription className="break-all">
              {subject.label} · {subject.name || t('common.unknown')}
            </DialogDescription>
          </DialogHeader>
          {subject.meta ? (
            <>
              <MetaRows subject={subject} meta={subject.meta} />
              <div className="divider my-4" />
              <div className="flex flex-wrap items-center gap-2.5">
                <Button
                  variant="secondary"
                  size="sm"
                  disabled={!canReview || verdict?.kind === 'loading'}
                  onClick={onReview}
                  data-testid="item-review"
                >
                  <Icon name="brain" size={13} />
                  {verdict?.kind === 'loading' ? t('results.meta.aiAnalyzing') : t('results.meta.aiAnalyze')}
                </Button>
                <span className="text-footnote text-ink-3">{t('results.meta.privacy')}</span>
              </div>
              {verdict?.kind === 'ready' && (
                <VerdictPanel verdict={verdict.result}>
                  <FeedbackBar ratings={ratings} state={feedback} onRate={onRate} testId="item-feedback" />
                </VerdictPanel>
              )}
              {verdict?.kind === 'error' && (
                <p className="m-0 mt-3 text-body break-all text-danger" data-testid="item-verdict-error">
                  {verdict.message}
                </p>
              )}
            </>
          ) : (
            <p className="m-0 text-body text-ink-2" data-testid="item-no-meta">
              {t('results.meta.noMeta')}
            </p>
          )}
        </DialogContent>
      )}
    </Dialog>
  );
}

function MetaRows({ subject, meta }: { subject: ItemDetailsSubject; meta: CleanItemMeta }) {
  const { t, locale } = useI18n();
  const yesNo = (value: boolean) => (value ? t('common.yes') : t('common.no'));
  const stamp = (text: string | null | undefined) => formatFileTimestamp(text, locale, t('common.unknown'));
  const samples = Array.isArray(meta.sampleChildren) ? meta.sampleChildren : [];
  const rows: [string, string, string][] = [
    ['path', t('common.path'), subject.path],
    ['type', t('common.type'), t(fileTypeKey(meta.fileType) ?? 'common.unknown')],
    ['size', t('common.size'), formatBytes(subject.size)],
    ['modified', t('common.modifiedAt'), stamp(meta.modifiedAt)],
    ['accessed', t('common.accessedAt'), stamp(meta.accessedAt)],
    ['created', t('common.createdAt'), stamp(meta.createdAt)],
    ['hidden', t('common.hiddenItem'), yesNo(meta.isHidden)],
    ['symlink', t('common.symlink'), yesNo(meta.isSymlink)],
    [
      'children',
      t('common.children'),
      typeof meta.childCount === 'number' ? t('common.items', { count: formatCount(meta.childCount) }) : t('common.notApplicable'),
    ],
  ];
  if (samples.length > 0) rows.push(['samples', t('common.sampleChildren'), samples.join('、')]);
  return (
    <dl className="m-0 flex flex-col gap-1.5" data-testid="item-meta">
      {rows.map(([id, label, value]) => (
        <div key={id} className="grid grid-cols-[86px_minmax(0,1fr)] gap-3 text-body" data-row={id}>
          <dt className="text-ink-3">{label}</dt>
          <dd className="num m-0 break-all text-ink">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function VerdictPanel({ verdict, children }: { verdict: AiItemAnalysisResult; children: ReactNode }) {
  const { t } = useI18n();
  const labelKey = recommendationLabelKey(verdict.recommendation);
  const reasons = (verdict.reasons ?? []).slice(0, 3).join('；');
  const warnings = (verdict.warnings ?? []).slice(0, 2).join('；');
  return (
    <div className="card-soft mt-3 flex flex-col gap-2 px-3.5 py-3" data-testid="item-verdict" data-source={verdict.source}>
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-callout font-semibold">{labelKey ? t(labelKey) : verdict.recommendation}</span>
        <span className="chip num">{t('results.meta.confidence', { confidence: verdict.confidence })}</span>
        {verdict.source === 'local' && <span className="chip">{t('results.meta.localFallback')}</span>}
        {isConfidentClean(verdict) && (
          <span className="text-small font-semibold text-brand-deep" data-testid="item-no-danger">
            {t('results.meta.noDanger')}
          </span>
        )}
      </div>
      {verdict.summary && <p className="m-0 text-body break-words text-ink">{verdict.summary}</p>}
      {reasons && <p className="m-0 text-small break-words text-ink-2">{reasons}</p>}
      {warnings && <p className="m-0 text-small break-words text-danger">{warnings}</p>}
      {verdict.privacyNote && <p className="m-0 text-caption break-words text-ink-3">{verdict.privacyNote}</p>}
      <div className="mt-1">{children}</div>
    </div>
  );
}
