// The optimisation report as the view reads it, and the pure choices made from it:
// the order of the suggestions, the colours and the texts of their labels and buttons.

export type Severity = 'critical' | 'warning' | 'info';

export interface OptimizationSuggestion {
  id: string;
  title: string;
  description: string;
  category: string;
  severity: string;
  evidence: string[];
  actionKind: string;
  target: string | null;
  defaultActionLabel: string | null;
  executable: boolean;
  protected: boolean;
}

export interface SystemOptimizationReport {
  score: number;
  summary: string;
  issueCount: number;
  suggestions: OptimizationSuggestion[];
}

const SEVERITY_RANK: Record<string, number> = { critical: 0, warning: 1 };

const severityRank = (severity: string) => SEVERITY_RANK[severity] ?? 2;

/** Critical first, then warning, then the rest; equal severities keep the report's order. */
export function sortBySeverity(suggestions: readonly OptimizationSuggestion[]): OptimizationSuggestion[] {
  return suggestions
    .map((suggestion, index) => ({ suggestion, index }))
    .sort((a, b) => severityRank(a.suggestion.severity) - severityRank(b.suggestion.severity) || a.index - b.index)
    .map(({ suggestion }) => suggestion);
}

/** Deep brand from 80, amber from 60, rust below. */
export function scoreColor(score: number): string {
  if (score >= 80) return 'var(--brand-deep)';
  if (score >= 60) return 'var(--tone-amber)';
  return 'var(--tone-rust)';
}

export function severityColor(severity: string): string {
  // Text on a light wash: the danger tone, which keeps its contrast in both themes.
  if (severity === 'critical') return 'var(--risk-danger)';
  if (severity === 'warning') return 'var(--tone-amber)';
  return 'var(--brand-deep)';
}

export function severityLabelKey(severity: string): string {
  if (severity === 'critical') return 'system.severity.critical';
  if (severity === 'warning') return 'system.severity.warning';
  return 'system.severity.info';
}

const CATEGORIES = ['performance', 'startup', 'storage', 'permissions', 'developer', 'maintenance'];

/** The label key of one of the six known categories; none for another. */
export function categoryLabelKey(category: string): string | null {
  return CATEGORIES.includes(category) ? `system.category.${category}` : null;
}

/** Only these two kinds lead somewhere; the page never executes a maintenance action. */
export function hasAction(suggestion: OptimizationSuggestion): boolean {
  return suggestion.actionKind === 'route' || suggestion.actionKind === 'system-settings';
}

/** The button's caption: the report's own label, else one by the kind. */
export function actionLabel(suggestion: OptimizationSuggestion, t: (key: string) => string): string {
  if (suggestion.defaultActionLabel) return suggestion.defaultActionLabel;
  if (suggestion.actionKind === 'system-settings') return t('system.action.systemSettings');
  if (suggestion.actionKind === 'route') return t('system.action.view');
  return t('system.action.default');
}
