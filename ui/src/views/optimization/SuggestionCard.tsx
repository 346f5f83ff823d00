// One suggestion: severity tile and pills, description, evidence, and for a route or a
// System Settings pane the button that leads there.
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import {
  actionLabel,
  categoryLabelKey,
  hasAction,
  severityColor,
  severityLabelKey,
  type OptimizationSuggestion,
} from './optimizationModel';

const PILL = 'rounded-full px-2 py-[1px] text-caption font-semibold';

export function SuggestionCard({
  suggestion,
  opening,
  onAction,
}: {
  suggestion: OptimizationSuggestion;
  opening: boolean;
  onAction(suggestion: OptimizationSuggestion): void;
}) {
  const { t } = useI18n();
  const color = severityColor(suggestion.severity);
  const categoryKey = categoryLabelKey(suggestion.category);
  return (
    <div className="card flex items-start gap-3 p-4" data-testid="optimization-suggestion" data-id={suggestion.id} data-severity={suggestion.severity}>
      <div
        className="flex h-[30px] w-[30px] flex-none items-center justify-center rounded-[9px]"
        style={{ color, background: `color-mix(in srgb, ${color} 14%, transparent)` }}
      >
        <Icon name={suggestion.severity === 'critical' ? 'warn' : 'info'} size={15} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="text-subhead font-semibold">{suggestion.title}</span>
          <span className={PILL} style={{ color, background: `color-mix(in srgb, ${color} 14%, transparent)` }}>
            {t(severityLabelKey(suggestion.severity))}
          </span>
          <span className={`${PILL} bg-[var(--wash-brand)] text-ink-2`}>{categoryKey ? t(categoryKey) : ''}</span>
          {suggestion.protected && <span className={`${PILL} bg-[var(--wash-brand)] text-brand-deep`}>{t('system.readOnly')}</span>}
        </div>
        <p className="m-0 mt-1 text-body text-ink-2">{suggestion.description}</p>
        {suggestion.evidence.length > 0 && (
          <ul className="m-0 mt-2 flex list-none flex-col gap-0.5 p-0 text-footnote text-ink-2 tabular-nums">
            {suggestion.evidence.map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ul>
        )}
      </div>
      {hasAction(suggestion) && (
        <Button variant="ghost" size="sm" disabled={opening} onClick={() => onAction(suggestion)} data-testid="optimization-action">
          {opening ? t('system.opening') : actionLabel(suggestion, t)}
          <Icon name="arrow" size={13} />
        </Button>
      )}
    </div>
  );
}
