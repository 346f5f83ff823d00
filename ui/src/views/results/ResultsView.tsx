// The "results" view: headline figures, the AI card, the category blocks, export and
// the footer that starts the clean.
import { useEffect, useMemo, useRef, useState } from 'react';
import { effectiveSafety, itemKey } from '@/app/selection';
import { confirmDialog, saveDialog } from '@/lib/bridge';
import {
  analyzeCleanItemWithAi,
  exportScanResult,
  getAiAnalysisResult,
  getAiItemAnalysisResult,
  getPrefs,
  openSystemSettings,
  recordAiFeedback,
} from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import { onAiAnalysisProgress } from '@/lib/events';
import type { AiAnalysisResult, AiItemAnalysisResult, AiPrefs, Category, CleanItem, PageSelection, ScanPermissionDiagnostics } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { FeedbackBar } from '@/views/itemDetails/FeedbackBar';
import { ItemDetailsDialog } from '@/views/itemDetails/ItemDetailsDialog';
import {
  SCAN_ITEM_RATINGS,
  SCAN_SUMMARY_RATINGS,
  scanItemFeedback,
  scanSummaryFeedback,
  verdictDeselects,
  type FeedbackState,
  type Rating,
  type VerdictState,
} from '@/views/itemDetails/verdicts';
import { AiCard, aiBadgeKey } from './AiCard';
import { AiDiffDialog } from './AiDiffDialog';
import { mergeStoredStatus, selectAiProvider, statusFromEvent, statusFromStored, type AiCardStatus } from './aiCard';
import { CategoryBlock } from './CategoryBlock';
import { diffLists, mergedFigures, resultFigures, showsPermissionWarning } from './resultFigures';

type ExportStatus = { kind: 'idle' } | { kind: 'exporting' } | { kind: 'success' | 'error'; message: string };

export interface ResultsViewProps {
  categories: Category[];
  selections: PageSelection;
  scanId: string | null;
  permissionDiagnostics: ScanPermissionDiagnostics | null;
  onToggleCat(categoryId: string): void;
  onToggleItem(categoryId: string, key: string): void;
  onSelectSafe(): void;
  onSelectRecommended(): void;
  onSelectItemIds(ids: string[]): void;
  onDeselectItemIds(ids: string[]): void;
  onSelectAll(): void;
  onClean(): void;
  onOpenCat(categoryId: string): void;
}

export function ResultsView(props: ResultsViewProps) {
  const { categories, selections, scanId, permissionDiagnostics } = props;
  const { t } = useI18n();
  const [aiStatus, setAiStatus] = useState<AiCardStatus>({ kind: 'checking' });
  const [exportStatus, setExportStatus] = useState<ExportStatus>({ kind: 'idle' });
  const [diffOpen, setDiffOpen] = useState(false);
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const [verdicts, setVerdicts] = useState<Record<string, VerdictState>>({});
  const [itemFeedback, setItemFeedback] = useState<Record<string, FeedbackState>>({});
  const [summaryFeedback, setSummaryFeedback] = useState<FeedbackState | undefined>(undefined);
  const [target, setTarget] = useState<{ categoryId: string; key: string } | null>(null);
  const mounted = useMounted();
  const verdictsRef = useRef(verdicts);
  verdictsRef.current = verdicts;
  const deselectRef = useRef(props.onDeselectItemIds);
  deselectRef.current = props.onDeselectItemIds;


  // The AI card follows the stored analysis and the background analysis' events.
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    setAiStatus({ kind: 'checking' });
    onAiAnalysisProgress((event) => {
      if (!live || !event || event.scanId !== scanId) return;
      setAiStatus(statusFromEvent(event, t));
    })
      .then((unsubscribe) => (live ? (stop = unsubscribe) : unsubscribe()))
      .catch(() => undefined);
    (async () => {
      try {
        const prefs = await getPrefs<AiPrefs>();
        if (!live) return;
        if (!selectAiProvider(prefs)) {
          setAiStatus({ kind: 'unconfigured', message: t('results.ai.missingConfig') });
          return;
        }
        if (!scanId) {
          setAiStatus({ kind: 'fallback', message: t('results.ai.missingScanId') });
          return;
        }
        const stored = await getAiAnalysisResult<AiAnalysisResult | null>(scanId);
        if (!live) return;
        setAiStatus((current) => mergeStoredStatus(current, statusFromStored(stored, t)));
      } catch {
        if (live) setAiStatus({ kind: 'unconfigured', message: t('results.ai.readConfigFailed') });
      }
    })();
    return () => {
      live = false;
      stop?.();
    };
    // `t` changes with the interface language, which restarts the card.
  }, [scanId, t]);

  const figures = useMemo(() => resultFigures(categories, selections), [categories, selections]);
  const aiResult = aiStatus.kind === 'ready' ? aiStatus.result : null;
  const merged = useMemo(() => mergedFigures(figures, aiResult), [figures, aiResult]);
  const lists = useMemo(() => diffLists(categories, merged, aiResult), [categories, merged, aiResult]);

  const applyVerdict = (key: string, item: CleanItem, verdict: AiItemAnalysisResult) => {
    if (!mounted.current) return;
    setVerdicts((v) => ({ ...v, [key]: { kind: 'ready', result: verdict } }));
    if (verdictDeselects(verdict, item.id)) deselectRef.current([item.id]);
  };

  const openDialog = (category: Category, item: CleanItem) => {
    const key = itemKey(item);
    setTarget({ categoryId: category.id, key });
    const known = verdictsRef.current[key]?.kind;
    if (scanId && item.id && known !== 'ready' && known !== 'loading') {
      getAiItemAnalysisResult<AiItemAnalysisResult | null>(scanId, item.id)
        .then((verdict) => verdict && applyVerdict(key, item, verdict))
        .catch(() => undefined);
    }
  };

  const askReview = (item: CleanItem) => {
    const key = itemKey(item);
    const setVerdict = (state: VerdictState) => setVerdicts((v) => ({ ...v, [key]: state }));
    if (!scanId) return setVerdict({ kind: 'error', message: t('results.itemAnalysisMissingScanId') });
    if (!item.id) return setVerdict({ kind: 'error', message: t('results.itemAnalysisMissingItemId') });
    setVerdict({ kind: 'loading' });
    analyzeCleanItemWithAi<AiItemAnalysisResult>(scanId, item.id)
      .then((verdict) => applyVerdict(key, item, verdict))
      .catch((err) => mounted.current && setVerdict({ kind: 'error', message: plainErrorText(err) }));
  };

  const sendFeedback = (record: unknown, set: (state: FeedbackState) => void, rating: Rating) => {
    set({ kind: 'saving', rating });
    recordAiFeedback(record)
      .then(() => mounted.current && set({ kind: 'saved', rating }))
      .catch(() => mounted.current && set({ kind: 'error', rating }));
  };

  const exportResult = async () => {
    setExportStatus({ kind: 'exporting' });
    if (!scanId) return setExportStatus({ kind: 'error', message: t('results.exportMissingScanId') });
    try {
      const path = await saveDialog({
        title: t('results.exportDialogTitle'),
        defaultPath: `pellacor-tarnel-scan-${scanId.slice(0, 8)}.json`,
        filters: [{ name: 'JSON', extensions: ['json'] }],
      });
      if (!mounted.current) return;
      if (!path) return setExportStatus({ kind: 'idle' });
      const written = await exportScanResult(scanId, path);
      if (mounted.current) setExportStatus({ kind: 'success', message: t('results.exportSuccess', { path: written }) });
    } catch (err) {
      if (mounted.current) setExportStatus({ kind: 'error', message: plainErrorText(err) });
    }
  };

  const selectAll = async () => {
    if (figures.reviewSize > 0) {
      const ok = await confirmDialog(t('results.confirmSelectAll', { size: formatBytes(figures.reviewSize) }));
      if (!ok || !mounted.current) return;
    }
    props.onSelectAll();
  };

  const targetCategory = target ? categories.find((c) => c.id === target.categoryId) : undefined;
  const targetItem = targetCategory && target ? (targetCategory.items ?? []).find((i) => itemKey(i) === target.key) : undefined;
  const targetLabel = targetCategory ? categoryLabel(targetCategory.id, t, targetCategory.label) : '';
  const targetVerdict = target ? verdicts[target.key] : undefined;

  return (
    <div className="relative h-full" data-testid="view-results">
      <div className="scroll h-full scroll-pb-[104px]">
        <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-[92px]">
          <header className="flex flex-wrap items-center gap-3">
            <h1 className="m-0 text-[24px] leading-tight font-[740] tracking-[-0.02em]">{t('results.done')}</h1>
            <div className="ml-auto flex items-center gap-2">
              <Button variant="ghost" size="sm" disabled={!scanId || exportStatus.kind === 'exporting'} onClick={() => void exportResult()} data-testid="results-export">
                <Icon name="doc" size={13} />
                {exportStatus.kind === 'exporting' ? t('results.exporting') : t('results.export')}
              </Button>
              <span className="ai-pill" data-testid="ai-pill">
                <span className="ai-dot" />
                {t(aiBadgeKey(aiStatus))}
              </span>
            </div>
          </header>

          <div className="-mt-2 flex flex-col gap-1">
            <p className="num m-0 text-[13px] text-ink-2">{t('results.cleanableSummary', { size: formatBytes(figures.cleanableTotal) })}</p>
            {(exportStatus.kind === 'success' || exportStatus.kind === 'error') && (
              <p
                className={`m-0 text-[12px] break-all ${exportStatus.kind === 'success' ? 'text-brand-deep' : 'text-danger'}`}
                data-testid="export-status"
                data-kind={exportStatus.kind}
              >
                {exportStatus.message}
              </p>
            )}
          </div>

          {showsPermissionWarning(permissionDiagnostics) && permissionDiagnostics && (
            <PermissionWarning diagnostics={permissionDiagnostics} />
          )}

          <div className="grid grid-cols-3 gap-3">
            <FigureTile
              testId="figure-cleanable"
              color="var(--state-info)"
              label={t('results.cleanableFound')}
              value={formatBytes(figures.cleanableTotal)}
              detail={t('results.discoveryDetail', { count: formatCount(figures.candidateCount) })}
            />
            <FigureTile
              testId="figure-selected"
              color="var(--brand-deep)"
              label={t('results.selectedMetric')}
              value={formatBytes(figures.selectedSize)}
              detail={t('results.selectedDetail', { count: formatCount(figures.selectedCount) })}
            />
            <FigureTile
              testId="figure-review"
              color="#c88400"
              label={t('results.reviewCandidates')}
              value={formatBytes(figures.reviewSize)}
              detail={t('results.reviewDetail')}
            />
          </div>

          <AiCard
            status={aiStatus}
            figures={figures}
            merged={merged}
            onSelectSafe={props.onSelectSafe}
            onApply={() => (aiStatus.kind === 'ready' ? props.onSelectItemIds(merged.mergedIds) : props.onSelectRecommended())}
            onOpenDiff={() => setDiffOpen(true)}
            onSelectAll={() => void selectAll()}
            feedback={
              <FeedbackBar
                ratings={SCAN_SUMMARY_RATINGS}
                state={summaryFeedback}
                testId="scan-feedback"
                onRate={(rating) => sendFeedback(scanSummaryFeedback({ scanId, rating, mergedSize: merged.mergedSize }), setSummaryFeedback, rating)}
              />
            }
          />

          {categories.length === 0 && (
            <div className="card-soft flex items-center gap-3 px-5 py-5 text-[13px] text-ink-2" data-testid="results-nothing-found">
              <Icon name="info" size={16} color="var(--state-info)" />
              {t('results.nothingFound')}
            </div>
          )}

          <div className="flex flex-col gap-3">
            {categories.map((category) => (
              <CategoryBlock
                key={category.id}
                category={category}
                selections={selections}
                expanded={expanded[category.id] === true}
                onToggleExpanded={() => setExpanded((e) => ({ ...e, [category.id]: !e[category.id] }))}
                onToggleCat={props.onToggleCat}
                onToggleItem={props.onToggleItem}
                onOpenMeta={(item) => openDialog(category, item)}
                onAskAi={(item) => {
                  openDialog(category, item);
                  askReview(item);
                }}
                onOpenCat={props.onOpenCat}
              />
            ))}
          </div>
        </div>
      </div>

      <div className="footer-bar absolute inset-x-0 bottom-0 flex items-center gap-4 px-7 py-3.5" data-testid="results-footer">
        <div className="num min-w-0 text-[12.5px] text-ink-2">
          <span className="mr-2">{t('common.selected')}</span>
          <strong className="mr-1.5 text-[20px] font-semibold text-ink" data-testid="footer-size">
            {formatBytes(figures.selectedSize)}
          </strong>
          {t('results.selectedFooter', { count: formatCount(figures.selectedCount), size: formatBytes(figures.selectedSize) })}
        </div>
        <Button variant="primary" size="lg" className="ml-auto" disabled={figures.selectedSize === 0} onClick={props.onClean} data-testid="results-clean">
          <Icon name="trash" size={15} />
          {t('results.cleanNow', { size: formatBytes(figures.selectedSize) })}
        </Button>
      </div>

      <AiDiffDialog
        open={diffOpen}
        onOpenChange={setDiffOpen}
        lists={lists}
        merged={merged}
        safeSize={figures.safeSize}
        ruleSafeCount={figures.ruleSafeIds.length}
      />

      <ItemDetailsDialog
        subject={targetItem ? { label: targetLabel, name: targetItem.name, path: targetItem.path, size: targetItem.size, meta: targetItem.meta } : null}
        verdict={targetVerdict}
        canReview={!!scanId && !!targetItem?.id}
        onReview={() => targetItem && askReview(targetItem)}
        ratings={SCAN_ITEM_RATINGS}
        feedback={target ? itemFeedback[target.key] : undefined}
        onRate={(rating) => {
          if (!target || !targetItem || !targetCategory || targetVerdict?.kind !== 'ready') return;
          const key = target.key;
          const record = scanItemFeedback({
            scanId,
            itemId: targetItem.id || null,
            itemKey: key,
            categoryId: targetCategory.id,
            categoryLabel: targetLabel,
            appName: targetItem.app ?? null,
            itemName: targetItem.name,
            safety: effectiveSafety(targetItem, targetCategory),
            userRisk: typeof targetItem.userRisk === 'string' ? targetItem.userRisk : null,
            sizeBytes: targetItem.size,
            rating,
            verdict: targetVerdict.result,
          });
          sendFeedback(record, (state) => setItemFeedback((f) => ({ ...f, [key]: state })), rating);
        }}
        onClose={() => setTarget(null)}
      />
    </div>
  );
}

function FigureTile({ testId, color, label, value, detail }: { testId: string; color: string; label: string; value: string; detail: string }) {
  return (
    <div className="card relative overflow-hidden px-4 py-3.5" data-testid={testId}>
      <span className="absolute inset-y-3 left-0 w-[3px] rounded-r-full" style={{ background: color }} />
      <div className="text-[12px] text-ink-2">{label}</div>
      <div className="num mt-0.5 text-[22px] leading-tight font-semibold" data-value>
        {value}
      </div>
      <div className="num mt-0.5 text-[11.5px] text-ink-3">{detail}</div>
    </div>
  );
}

function PermissionWarning({ diagnostics }: { diagnostics: ScanPermissionDiagnostics }) {
  const { t } = useI18n();
  const count = diagnostics.permissionDeniedCount ?? 0;
  const paths = (diagnostics.skippedPaths ?? []).slice(0, 3);
  const text =
    t('results.permissionWarning.prefix') +
    ' ' +
    (count > 0 ? t('results.permissionWarning.skipped', { count: formatCount(count) }) : t('results.permissionWarning.missing')) +
    (paths.length > 0 ? t('results.permissionWarning.example', { paths: paths.join('、') }) : '') +
    '。';
  return (
    <div
      className="flex items-center gap-3 rounded-[var(--radius-card)] border border-[color-mix(in_srgb,var(--state-warning)_30%,transparent)] bg-[color-mix(in_srgb,var(--careful)_12%,transparent)] px-4 py-3"
      data-testid="permission-warning"
    >
      <Icon name="shield" size={17} color="var(--state-warning)" />
      <p className="m-0 min-w-0 flex-1 text-[12.5px] break-words text-warning" data-testid="permission-warning-text">
        {text}
      </p>
      <Button variant="ghost" size="sm" onClick={() => void openSystemSettings('full-disk-access').catch(() => undefined)}>
        {t('scanning.openPermission')}
      </Button>
    </div>
  );
}
